#include "reader/testo.hpp"

#include <array>
#include <cstring>
#include <limits>

#include "model/codepage.hpp"

namespace reader {
namespace {

// Items are mostly this short: below it a search is cheaper byte by byte
// than by the library's calls.
constexpr std::size_t item_breve = 64;

}  // namespace

std::string componi_righe(std::span<const std::string_view> righe) {
  std::string out;
  std::size_t n = std::min(righe.size(), capienza_tabella);
  for (std::size_t i = 0; i < n; ++i) {
    if (righe[i] == fine_tabella) break;
    out += model::utf8_a_cp1252(righe[i]);
    out += "\r\n";
  }
  return out;
}

// The first of ',', CR or LF from `da`, or the text's end. Items are short,
// so the first bytes are looked at one by one; beyond them each of the three
// bytes is found with memchr, and where it was found is kept: the reading
// only goes forward, so a long item, or a long line of short ones, is
// searched through once for each byte, not once for each item.
std::size_t lettore::fine_item(std::size_t da) {
  const std::string_view t = testo_;
  const std::size_t breve = std::min(t.size(), da + item_breve);
  for (; da < breve; ++da) {
    const char c = t[da];
    if (c == ',' || c == '\r' || c == '\n') return da;
  }
  static constexpr char fini[3] = {',', '\n', '\r'};
  std::size_t fine = t.size();
  for (std::size_t k = 0; k < 3; ++k) {
    std::size_t& p = prossimo_[k];
    if (p < da || p == 0) {
      const void* q = da < t.size() ? std::memchr(t.data() + da, fini[k], t.size() - da) : nullptr;
      p = q ? static_cast<std::size_t>(static_cast<const char*>(q) - t.data()) : t.size();
    }
    fine = std::min(fine, p);
  }
  return fine;
}

void lettore::salta_blank() {
  while (pos_ < testo_.size() && testo_[pos_] == ' ') ++pos_;
}

// One line end: CR LF, a lone LF or a lone CR.
void lettore::consuma_a_capo() {
  if (testo_[pos_] == '\r' && pos_ + 1 < testo_.size() && testo_[pos_ + 1] == '\n') {
    pos_ += 2;
  } else {
    pos_ += 1;
  }
}

bool lettore::leggi_stringa(std::string& item) {
  std::string_view v;
  if (!leggi_stringa(v)) return false;
  item.assign(v);
  return true;
}

bool lettore::leggi_stringa(std::string_view& item) {
  if (fine()) return inizio_ultimo_ = fine_ultimo_ = testo_.size(), false;
  salta_blank();
  std::size_t inizio = pos_;
  pos_ = fine_item(pos_);
  std::size_t fine = pos_;
  while (fine > inizio && testo_[fine - 1] == ' ') --fine;
  inizio_ultimo_ = inizio;
  fine_ultimo_ = fine;
  item = testo_.substr(inizio, fine - inizio);
  if (traccia_) traccia_->push_back(model::item_registrato::di(inizio, fine, 0, false, false));
  if (pos_ < testo_.size()) {
    if (testo_[pos_] == ',') {
      ++pos_;
    } else {
      consuma_a_capo();
    }
  }
  return true;
}

namespace {

// The run of decimal digits of `t` from `da`, and its value; `troppe` is set
// when the value passes 64 bits on the way (the digits after that are still
// passed over, not added). Returns where the run ends.
std::size_t cifre(std::string_view t, std::size_t da, std::uint64_t& v, bool& troppe) {
  constexpr std::uint64_t soglia = (std::numeric_limits<std::uint64_t>::max() - 9) / 10;
  v = 0;
  troppe = false;
  // Eighteen digits stay below 10^18, within the threshold: they are added
  // without asking it.
  for (const std::size_t sicure = std::min(t.size(), da + 18); da < sicure; ++da) {
    const unsigned d = static_cast<unsigned char>(t[da]) - unsigned{'0'};
    if (d > 9) return da;
    v = v * 10 + d;
  }
  for (; da < t.size(); ++da) {
    const unsigned d = static_cast<unsigned char>(t[da]) - unsigned{'0'};
    if (d > 9) break;
    if (v > soglia) {
      troppe = true;
    } else {
      v = v * 10 + d;
    }
  }
  return da;
}

// The signed value of a run of digits; `fuori` when it is too large for 64 bits.
std::int64_t con_segno(bool negativo, std::uint64_t v, bool troppe, bool& fuori) {
  constexpr auto limite = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  fuori = troppe || v > limite;
  if (fuori) return 0;
  const auto s = static_cast<std::int64_t>(v);
  return negativo ? -s : s;
}

// The bytes that end a number item.
bool fine_numero(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }

}  // namespace

std::int64_t valore_numero(std::string_view t, bool& fuori) {
  fuori = false;
  const bool negativo = !t.empty() && t[0] == '-';
  const std::size_t da = negativo ? 1 : 0;
  std::uint64_t v;
  bool troppe;
  const std::size_t fine = cifre(t, da, v, troppe);
  if (fine == da || fine != t.size()) return 0;
  return con_segno(negativo, v, troppe, fuori);
}

// The end of a number item whose digits are not followed at once by its
// comma: any other bytes up to its end (then it is no number), and after it
// its blanks and the comma or line end that closes it. Returns where the
// item ends.
std::size_t lettore::fine_lungo(std::size_t i, bool& numero) {
  const std::string_view t = testo_;
  if (i < t.size() && !fine_numero(t[i])) {
    numero = false;
    while (i < t.size() && !fine_numero(t[i])) ++i;
  }
  const std::size_t fine = i;
  while (i < t.size() && t[i] == ' ') ++i;
  pos_ = i;
  if (pos_ < t.size()) {
    if (t[pos_] == ',') {
      ++pos_;
    } else if (a_capo(pos_)) {
      consuma_a_capo();
    }
  }
  return fine;
}

// The item's bytes are looked at once: its digits are added up as its end is
// searched for, and only an item that holds another byte is walked on to its
// end (its value is 0).
bool lettore::leggi_numero(std::int64_t minimo, std::int64_t massimo, std::int64_t& valore) {
  const std::string_view t = testo_;
  std::size_t i = pos_;
  if (i >= t.size()) return inizio_ultimo_ = fine_ultimo_ = t.size(), false;
  while (i < t.size() && t[i] == ' ') ++i;
  const std::size_t inizio = i;
  const bool negativo = i < t.size() && t[i] == '-';
  const std::size_t da = negativo ? i + 1 : i;
  std::uint64_t u;
  bool troppe;
  i = cifre(t, da, u, troppe);
  bool numero = i > da;
  std::size_t fine = i;
  if (i < t.size() && t[i] == ',') {
    // Most numbers: the digits, then at once the comma that closes them.
    pos_ = i + 1;
  } else {
    fine = fine_lungo(i, numero);
  }
  inizio_ultimo_ = inizio;
  fine_ultimo_ = fine;
  bool fuori = false;
  const std::int64_t v = numero ? con_segno(negativo, u, troppe, fuori) : 0;
  fuori = fuori || v < minimo || v > massimo;
  if (traccia_)
    traccia_->push_back(model::item_registrato::di(inizio, fine, fuori ? 0 : v, true, fuori));
  if (fuori) return false;
  valore = v;
  return true;
}

bool contiene(std::string_view item, std::string_view parte) {
  return item.find(parte) != std::string_view::npos;
}

namespace {

// Lower case of every byte, from the code page's rule, and for each lower
// case the other byte that has it (its capital; itself when none).
struct casi_lettere {
  std::array<unsigned char, 256> minuscola, altra;
};
const casi_lettere& lettere() {
  static const casi_lettere t = [] {
    casi_lettere l{};
    for (std::size_t c = 0; c < 256; ++c) {
      l.minuscola[c] = model::minuscola(static_cast<unsigned char>(c));
      l.altra[c] = static_cast<unsigned char>(c);
    }
    for (std::size_t c = 0; c < 256; ++c) {
      if (l.minuscola[c] != c) l.altra[l.minuscola[c]] = static_cast<unsigned char>(c);
    }
    return l;
  }();
  return t;
}

}  // namespace

// A short item is tried byte by byte. In a long one, the places where the
// first byte of `parte` can be, in either case, are found with memchr, and
// the rest compared there: a long item costs a few fast passes, not a
// lower-casing of every byte of it for every test.
bool contiene_nc(std::string_view item, std::string_view parte) {
  if (parte.empty()) return true;
  if (item.size() < parte.size()) return false;
  const casi_lettere& l = lettere();
  const auto& m = l.minuscola;
  const unsigned char primo = m[static_cast<unsigned char>(parte[0])];
  const std::size_t ultimo = item.size() - parte.size();  // the last place it can start
  auto resto_uguale = [&](std::size_t i) {
    for (std::size_t k = 1; k < parte.size(); ++k) {
      if (m[static_cast<unsigned char>(item[i + k])] != m[static_cast<unsigned char>(parte[k])])
        return false;
    }
    return true;
  };
  if (item.size() <= item_breve) {
    for (std::size_t i = 0; i <= ultimo; ++i) {
      if (m[static_cast<unsigned char>(item[i])] == primo && resto_uguale(i)) return true;
    }
    return false;
  }
  // The bytes whose lower case is `primo`: itself and its capital, if any.
  const unsigned char forme[2] = {primo, l.altra[primo]};
  const std::size_t n = forme[1] == primo ? 1 : 2;
  for (std::size_t f = 0; f < n; ++f) {
    std::size_t da = 0;
    while (da <= ultimo) {
      const void* p = std::memchr(item.data() + da, forme[f], ultimo + 1 - da);
      if (p == nullptr) break;
      const auto i = static_cast<std::size_t>(static_cast<const char*>(p) - item.data());
      if (resto_uguale(i)) return true;
      da = i + 1;
    }
  }
  return false;
}

bool chiude_generale(std::string_view item) {
  std::size_t k = item.find_first_not_of(' ');
  bool trattino = k != std::string_view::npos && item[k] == '-';
  return !trattino && contiene(item, "[") && contiene(item, "]");
}

}  // namespace reader
