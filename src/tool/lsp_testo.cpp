/*
 * Turns editor text (UTF-8) or file bytes into a testo_documento: the code-page bytes, an index of
 * where each line starts, and the offsets of bytes worth two UTF-16 code units. a_posizione and
 * a_offset use these to map between editor positions and byte offsets. Helpers convert file: URIs
 * to paths and back, using percent-encoding.
 */
#include "tool/lsp_testo.hpp"

#include <algorithm>
#include <cctype>

#include "model/codepage.hpp"

namespace tool::lsp {

testo_documento testo_documento::da_utf8(std::string_view utf8) {
  testo_documento t;
  t.byte_ = model::utf8_a_cp1252(utf8);
  // A four-byte sequence is a character outside the plane: it becomes one
  // byte. The conversion gives one byte per character, so the n-th
  // character's byte is byte n.
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // Continuation bytes are skipped so that n counts characters, not bytes.
    if ((c & 0xC0) == 0x80) continue;
    // Lead bytes from 0xF0 upward start four-byte sequences. Because the conversion gives one byte
    // per character, n is also that byte's offset.
    if (c >= 0xF0) t.doppi_.push_back(n);
    ++n;
  }
  t.indicizza();
  return t;
}

testo_documento testo_documento::da_byte(std::string byte) {
  testo_documento t;
  t.byte_ = std::move(byte);
  t.indicizza();
  return t;
}

void testo_documento::indicizza() {
  inizi_.assign(1, 0);
  for (std::size_t i = 0; i < byte_.size(); ++i) {
    // A CR LF pair ends one line, not two. "a\r\nb\nc" gives the line starts {0, 3, 5}, and a text
    // ending in a line break has an empty last line.
    if (byte_[i] == '\r' && i + 1 < byte_.size() && byte_[i + 1] == '\n') ++i;
    if (byte_[i] == '\r' || byte_[i] == '\n') inizi_.push_back(i + 1);
  }
}

std::string_view testo_documento::riga(std::size_t r) const {
  if (r >= inizi_.size()) return {};
  std::size_t a = inizi_[r];
  std::size_t b = a;
  while (b < byte_.size() && byte_[b] != '\r' && byte_[b] != '\n') ++b;
  return std::string_view(byte_).substr(a, b - a);
}

posizione testo_documento::a_posizione(std::size_t offset) const {
  offset = std::min(offset, byte_.size());
  auto it = std::upper_bound(inizi_.begin(), inizi_.end(), offset);
  // upper_bound finds the first line start past the offset, so the line is the one before it.
  // inizi_ always begins with 0, so this never underflows.
  std::size_t r = static_cast<std::size_t>(it - inizi_.begin()) - 1;
  std::size_t a = inizi_[r];
  // Inside a CR LF pair the column is the line end's.
  std::size_t fine = a + riga(r).size();
  offset = std::min(offset, fine);
  auto da = std::lower_bound(doppi_.begin(), doppi_.end(), a);
  auto a_ = std::lower_bound(doppi_.begin(), doppi_.end(), offset);
  // The column is the byte count plus one for each two-unit byte before the offset. For a line
  // starting at 10 with such a byte at 12, offset 14 gives column 5.
  return {r, offset - a + static_cast<std::size_t>(a_ - da)};
}

std::size_t testo_documento::a_offset(posizione p) const {
  if (p.riga >= inizi_.size()) return byte_.size();
  std::size_t a = inizi_[p.riga];
  std::size_t fine = a + riga(p.riga).size();
  std::size_t unita = 0;
  std::size_t i = a;
  auto d = std::lower_bound(doppi_.begin(), doppi_.end(), a);
  while (i < fine) {
    std::size_t w = (d != doppi_.end() && *d == i) ? 2 : 1;
    // A column that falls inside a surrogate pair stops before that byte. A column past the line's
    // end stops at the line end.
    if (unita + w > p.carattere) break;
    unita += w;
    if (w == 2) ++d;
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
    // Exactly two hex digits are needed. A short or invalid escape such as "%4" or "%zz" is copied
    // literally.
    if (s[i] == '%' && i + 2 < s.size()) {
      int a = cifra_esa(s[i + 1]), b = cifra_esa(s[i + 2]);
      if (a >= 0 && b >= 0) {
        // A decoded byte can be any value, including '/' or NUL, and it goes straight into the
        // path.
        out += static_cast<char>(a * 16 + b);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string codifica_percento(std::string_view s) {
  static constexpr char esa[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    // Only unreserved characters are kept as they are. Everything else, including '/' and bytes
    // 0x80 and up, becomes uppercase %XX, so a space becomes "%20".
    bool libero = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.' || c == '_' || c == '~';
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
  if (uri.substr(0, schema.size()) != schema) return {};
  std::string_view resto = uri.substr(schema.size());
  std::size_t barra = resto.find('/');
  if (barra == std::string_view::npos) return {};
  std::string host(resto.substr(0, barra));
  std::string p = decodifica_percento(resto.substr(barra));
  // "/c:/Treni/..." names a drive: the slash before the letter is no part
  // of the path.
  if (p.size() >= 3 && p[0] == '/' && p[2] == ':' && std::isalpha(static_cast<unsigned char>(p[1]))) p.erase(0, 1);
  if (!host.empty() && host != "localhost") p = "//" + host + p;
  return p;
}

std::string uri_accanto(std::string_view uri, std::string_view nome_file) {
  std::size_t barra = uri.rfind('/');
  // Everything up to and including the last '/' is kept, and the new name replaces the rest. A URI
  // without a '/' gives just the encoded name.
  std::string u(uri.substr(0, barra == std::string_view::npos ? 0 : barra + 1));
  return u + codifica_percento(nome_file);
}

std::string nome_in(std::string_view s) {
  std::size_t barra = s.find_last_of("/\\");
  std::string_view nome = barra == std::string_view::npos ? s : s.substr(barra + 1);
  // Both separators count, so this works on Windows paths as well as URIs.
  return decodifica_percento(nome);
}

std::string_view senza_blank(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace tool::lsp
