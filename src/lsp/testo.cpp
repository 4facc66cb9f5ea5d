/*
 * Keeps a scenario text as Windows-1252 bytes, with the indexes that turn byte offsets into editor
 * columns and back, plus helpers for file: URIs. Each byte stands for one editor character.
 * `larghi` lists, in increasing order, the bytes whose character takes more than one unit, and
 * `somme` keeps their running total of extra units, so one binary search gives the extra units
 * before any offset. da_utf8 and da_byte build these indexes, sostituisci rebuilds them around an
 * edit, and a_posizione and a_offset read them. The data sit behind a shared pointer to const, so
 * copies share them and every change swaps in a new block.
 */
#include "lsp/testo.hpp"

#include <algorithm>
#include <cctype>

#include "model/codepage.hpp"

namespace tool::lsp {

testo_documento::testo_documento() {
  // One text of no bytes, shared by every empty document.
  static const std::shared_ptr<const dati> vuoto = std::make_shared<const dati>();
  d_ = vuoto;
}

testo_documento::testo_documento(dati d) : d_(std::make_shared<const dati>(std::move(d))) {}

// A byte that starts no well-formed character is carried over as one byte of one unit. A
// multi-byte character becomes its code-page byte, or "?" with an entry in `persi`.
testo_documento testo_documento::da_utf8(std::string_view utf8, codifica c) {
  dati t;
  t.cod = c;
  t.byte.reserve(utf8.size());
  // One character at a time, so that each byte is known to stand for it.
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    std::size_t n = model::lunghezza_utf8(utf8, i, &cp);
    if (n == 0) {
      n = 1;
      cp = 0xFFFD;
    }
    const std::size_t offset = t.byte.size();
    if (n == 1) {
      t.byte += utf8[i];
    } else {
      const std::string b = model::utf8_a_cp1252(utf8.substr(i, n));
      t.byte += b.size() == 1 ? b[0] : '?';
      if (b.size() != 1 || b[0] == '?') t.persi.push_back({offset, cp});
    }
    // In UTF-8 mode a character takes its byte length: "€" takes 3. In UTF-16 mode only characters
    // above U+FFFF take 2, as a surrogate pair.
    const std::size_t unita = c == codifica::utf8 ? n : (cp > 0xFFFF ? 2 : 1);
    if (unita > 1) aggiungi_largo(t, offset, unita);
    i += n;
  }
  t.linee = reader::linee_testo(t.byte);
  return testo_documento(std::move(t));
}

// Nothing is lost here, so `persi` stays empty.
testo_documento testo_documento::da_byte(std::string byte, codifica c) {
  dati t;
  t.cod = c;
  t.byte = std::move(byte);
  // Every character of the code page is in the Basic Multilingual Plane:
  // one UTF-16 unit each, two or three UTF-8 bytes above ASCII.
  if (c == codifica::utf8) {
    for (std::size_t i = 0; i < t.byte.size(); ++i) {
      const auto b = static_cast<unsigned char>(t.byte[i]);
      // Each width is the byte's own UTF-8 length: 0x80 ("€") gives 3, so 2 extra units.
      if (b >= 0x80)
        aggiungi_largo(t, i, model::cp1252_a_utf8(std::string_view(&t.byte[i], 1)).size());
    }
  }
  t.linee = reader::linee_testo(t.byte);
  return testo_documento(std::move(t));
}

// Offsets must arrive in increasing order, because extra_prima searches `larghi` with lower_bound.
// Example: "aé€b" in UTF-8 mode gives larghi [1, 2] and somme [1, 3].
void testo_documento::aggiungi_largo(dati& d, std::size_t offset, std::size_t unita) {
  d.larghi.push_back(offset);
  d.somme.push_back((d.somme.empty() ? 0 : d.somme.back()) + unita - 1);
}

std::size_t testo_documento::extra_prima(std::size_t offset) const {
  // The count of wide bytes strictly before `offset`. With larghi [1, 2] and somme [1, 3], offset
  // 3 gives k = 2, so there are 3 extra units.
  auto it = std::lower_bound(d_->larghi.begin(), d_->larghi.end(), offset);
  const auto k = static_cast<std::size_t>(it - d_->larghi.begin());
  return k == 0 ? 0 : d_->somme[k - 1];
}

// `a` and `b` are clamped so that 0 ≤ a ≤ b ≤ size. The old block is left untouched for the copies
// that still share it.
void testo_documento::sostituisci(std::size_t a, std::size_t b, const testo_documento& nuovo) {
  a = std::min(a, d_->byte.size());
  b = std::clamp(b, a, d_->byte.size());
  dati t;
  t.cod = d_->cod;
  t.byte.reserve(d_->byte.size() - (b - a) + nuovo.d_->byte.size());
  t.byte.append(d_->byte, 0, a);
  t.byte += nuovo.d_->byte;
  t.byte.append(d_->byte, b, std::string::npos);
  // The new offset of the old byte `b`. Replacing [2, 5) with one byte moves an old wide byte at 7
  // to 7 - 5 + 3 = 5.
  const std::size_t spostamento = a + nuovo.d_->byte.size();
  // The wide bytes and the lost characters before, inside (the new ones) and after.
  auto unita_di = [](const dati& d, std::size_t k) {
    // The units of entry k, taken back from the prefix sums.
    return d.somme[k] - (k == 0 ? 0 : d.somme[k - 1]) + 1;
  };
  // The three passes keep `larghi` sorted: first the old entries before `a`, then the inserted
  // text's entries shifted by `a`, then the old entries from `b` on. Old entries inside [a, b) are
  // dropped.
  for (std::size_t k = 0; k < d_->larghi.size() && d_->larghi[k] < a; ++k)
    aggiungi_largo(t, d_->larghi[k], unita_di(*d_, k));
  for (std::size_t k = 0; k < nuovo.d_->larghi.size(); ++k)
    aggiungi_largo(t, nuovo.d_->larghi[k] + a, unita_di(*nuovo.d_, k));
  for (std::size_t k = 0; k < d_->larghi.size(); ++k) {
    if (d_->larghi[k] >= b) aggiungi_largo(t, d_->larghi[k] - b + spostamento, unita_di(*d_, k));
  }
  for (const carattere_perso& p : d_->persi) {
    if (p.offset < a) t.persi.push_back(p);
  }
  for (carattere_perso p : nuovo.d_->persi) {
    p.offset += a;
    t.persi.push_back(p);
  }
  for (carattere_perso p : d_->persi) {
    if (p.offset < b) continue;
    p.offset = p.offset - b + spostamento;
    t.persi.push_back(p);
  }
  // Line bounds are recomputed over the whole text, since the edit can add or remove line ends.
  t.linee = reader::linee_testo(t.byte);
  d_ = std::make_shared<const dati>(std::move(t));
}

std::string_view testo_documento::riga(std::size_t r) const {
  // A line past the last one gives an empty view.
  if (r >= d_->linee.numero()) return {};
  return std::string_view(d_->byte).substr(d_->linee.inizio[r],
                                           d_->linee.fine[r] - d_->linee.inizio[r]);
}

posizione testo_documento::a_posizione(std::size_t offset) const {
  offset = std::min(offset, d_->byte.size());
  const std::size_t r = d_->linee.di(offset);
  const std::size_t a = d_->linee.inizio[r];
  // Inside a CR LF pair the column is the line end's.
  offset = std::min(offset, d_->linee.fine[r]);
  // The byte distance plus the extra units between the line start and `offset`. In UTF-8 mode
  // "é€b" at its "b" gives 2 + 3 - 0 = 5.
  return {r, offset - a + extra_prima(offset) - extra_prima(a)};
}

// A line past the end gives the text's size. A column past the line gives the line's end.
std::size_t testo_documento::a_offset(posizione p) const {
  if (p.riga >= d_->linee.numero()) return d_->byte.size();
  const std::size_t a = d_->linee.inizio[p.riga];
  const std::size_t fine = d_->linee.fine[p.riga];
  std::size_t unita = 0;
  std::size_t i = a;
  auto d = std::lower_bound(d_->larghi.begin(), d_->larghi.end(), a);
  while (i < fine) {
    std::size_t w = 1;
    if (d != d_->larghi.end() && *d == i) {
      const auto k = static_cast<std::size_t>(d - d_->larghi.begin());
      w = d_->somme[k] - (k == 0 ? 0 : d_->somme[k - 1]) + 1;
      ++d;
    }
    // A column that falls inside a wide character stops at that character's byte. For "é€b" in
    // UTF-8 mode, column 3 gives byte 1, the "€".
    if (unita + w > p.carattere) break;
    unita += w;
    ++i;
  }
  return i;
}

namespace {

int cifra_esa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decodifica_percento(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only "%" followed by two hex digits is decoded; otherwise the "%" is kept as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      int a = cifra_esa(s[i + 1]), b = cifra_esa(s[i + 2]);
      if (a >= 0 && b >= 0) {
        out += static_cast<char>(a * 16 + b);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Only letters, digits and "-._~" stay as they are; every other byte becomes uppercase %XX. This
// includes "/", so ":" gives "%3A" and a space gives "%20".
std::string codifica_percento(std::string_view s) {
  static constexpr char esa[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    bool libero = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '.' || c == '_' || c == '~';
    if (libero) {
      out += ch;
    } else {
      out += '%';
      out += esa[c >> 4];
      out += esa[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string uri_a_percorso(std::string_view uri) {
  constexpr std::string_view schema = "file://";
  // An authority without a following "/" also gives "".
  if (uri.substr(0, schema.size()) != schema) return {};
  std::string_view resto = uri.substr(schema.size());
  std::size_t barra = resto.find('/');
  if (barra == std::string_view::npos) return {};
  std::string host(resto.substr(0, barra));
  std::string p = decodifica_percento(resto.substr(barra));
  // "/c:/Treni/..." names a drive: the slash before the letter is no part
  // of the path.
  if (p.size() >= 3 && p[0] == '/' && p[2] == ':' && std::isalpha(static_cast<unsigned char>(p[1])))
    p.erase(0, 1);
  if (!host.empty() && host != "localhost") p = "//" + host + p;
  return p;
}

std::string percorso_a_uri(std::string_view percorso) {
  std::string p(percorso);
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string uri = "file://";
  // "c:/Treni" is "file:///c%3A/Treni"; "//server/share" keeps its host.
  if (p.rfind("//", 0) == 0) {
    const std::size_t barra = p.find('/', 2);
    uri += p.substr(2, barra == std::string::npos ? std::string::npos : barra - 2);
    p = barra == std::string::npos ? std::string() : p.substr(barra);
  } else if (p.empty() || p[0] != '/') {
    p.insert(0, "/");
  }
  // Each part between slashes is encoded on its own, so the slashes survive. "/c:/Treni" gives
  // "/c%3A" and then "/Treni".
  std::size_t a = 0;
  while (a < p.size()) {
    std::size_t b = p.find('/', a + 1);
    if (b == std::string::npos) b = p.size();
    uri += "/" + codifica_percento(std::string_view(p).substr(a + 1, b - a - 1));
    a = b;
  }
  return uri;
}

std::string uri_accanto(std::string_view uri, std::string_view nome_file) {
  std::size_t barra = uri.rfind('/');
  // Everything up to and including the last "/" is kept. With no "/" at all, the result is just
  // the encoded name.
  std::string u(uri.substr(0, barra == std::string_view::npos ? 0 : barra + 1));
  return u + codifica_percento(nome_file);
}

std::string nome_in(std::string_view s) {
  // Either slash ends a directory, so this works on URIs and on Windows paths alike.
  std::size_t barra = s.find_last_of("/\\");
  std::string_view nome = barra == std::string_view::npos ? s : s.substr(barra + 1);
  return decodifica_percento(nome);
}

// Only spaces and tabs are trimmed, not other whitespace.
std::string_view senza_blank(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace tool::lsp
