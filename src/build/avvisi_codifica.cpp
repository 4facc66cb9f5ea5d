// W9: bytes that are not Windows-1252 as written: UTF-8 sequences (a text
// saved in UTF-8, whose "è" the build would store as two characters) and the
// five bytes the code page leaves without a character.
#include <string>

#include "build/avvisi_interno.hpp"

namespace build::avvisi {
namespace {

bool non_assegnato(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// The length of a well-formed UTF-8 sequence of two to four bytes at i, or 0.
std::size_t sequenza_utf8(std::string_view t, std::size_t i) {
  const auto b = static_cast<unsigned char>(t[i]);
  const std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > t.size()) return 0;
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto s = static_cast<unsigned char>(t[i + k]);
    if ((s & 0xC0) != 0x80) return 0;
    c = (c << 6) | (s & 0x3F);
  }
  static constexpr char32_t minimo[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < minimo[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

void avviso_codifica(model::testo_sorgente testo, std::string_view t, std::vector<model::diagnostica>& out) {
  const lettura l(testo, t);
  model::diagnostica d;
  bool trovato = false;
  std::size_t altre = 0, ultima_linea = 0;
  // A byte order mark alone changes nothing the build reads: the texts'
  // first items are found by substring tests.
  const std::size_t da = t.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (std::size_t i = da; i < t.size(); ++i) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b < 0x80) continue;
    const std::size_t n = sequenza_utf8(t, i);
    if (n == 0 && !non_assegnato(b)) continue;
    const std::size_t ln = l.linee.di(i);
    if (trovato) {
      if (ln != ultima_linea) ++altre;
      ultima_linea = ln;
      i += n > 0 ? n - 1 : 0;
      continue;
    }
    trovato = true;
    ultima_linea = ln;
    const model::intervallo riga{l.linee.inizio[ln], l.linee.fine[ln]};
    if (n > 0) {
      d = avviso("W9", l, riga, {i, i + n},
                 "'" + std::string(t.substr(i, n)) + "' is written in UTF-8, as " + std::to_string(n) +
                     " bytes: the build reads texts as Windows-1252 and takes them as " + std::to_string(n) +
                     " characters");
      aiuto(d, "save the file in Windows-1252, for instance: iconv -f UTF-8 -t WINDOWS-1252 in.txt > out.txt");
      i += n - 1;
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      d = avviso("W9", l, riga, {i, i + 1},
                 std::string("byte 0x") + hex[b >> 4] + hex[b & 15] + " has no character in Windows-1252");
      aiuto(d, "save the file in Windows-1252, or remove the byte");
    }
  }
  if (!trovato) return;
  if (altre > 0) nota(d, std::to_string(altre) + " more line" + (altre > 1 ? "s hold" : " holds") + " such bytes");
  out.push_back(std::move(d));
}

}  // namespace build::avvisi
