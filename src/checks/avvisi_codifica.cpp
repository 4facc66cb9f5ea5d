// W9: bytes that are not Windows-1252 as written: UTF-8 sequences (a text
// saved in UTF-8, whose "è" the build would store as two characters) and the
// five bytes the code page leaves without a character.
#include <cstdint>
#include <cstring>
#include <string>

#include "checks/avvisi_interno.hpp"
#include "model/codepage.hpp"

namespace checks::avvisi {
namespace {

// Whether the 64 bytes from `p` are all ASCII: their high bits, or-ed
// together word by word, are all clear.
bool blocco_ascii(const char* p) {
  std::uint64_t o = 0;
  for (std::size_t k = 0; k < 64; k += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + k, 8);
    o |= w;
  }
  return (o & 0x8080808080808080ull) == 0;
}

}  // namespace

void avviso_codifica(model::testo_sorgente testo, std::string_view t, const linee_testo& linee,
                     std::vector<model::diagnostica>& out) {
  const lettura l(testo, t, linee);
  model::diagnostica d;
  bool trovato = false;
  std::size_t altre = 0, ultima_linea = 0;
  // A byte order mark alone changes nothing the build reads: the texts'
  // first items are found by substring tests.
  const std::size_t da = t.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (std::size_t i = da; i < t.size(); ++i) {
    // Sixty-four ASCII bytes at a time, then eight: most of a text is ASCII.
    while (i + 64 <= t.size() && blocco_ascii(t.data() + i)) i += 64;
    while (i + 8 <= t.size()) {
      std::uint64_t w;
      std::memcpy(&w, t.data() + i, 8);
      if ((w & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    if (i >= t.size()) break;
    const auto b = static_cast<unsigned char>(t[i]);
    if (b < 0x80) continue;
    const std::size_t n = model::lunghezza_utf8(t, i);
    if (n == 0 && !model::non_assegnato(b)) continue;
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
      d = avviso(model::w_codifica, l, riga, {i, i + n},
                 "'" + std::string(t.substr(i, n)) + "' is written in UTF-8, as " +
                     std::to_string(n) +
                     " bytes: the build reads texts as Windows-1252 and takes them as " +
                     std::to_string(n) + " characters");
      aiuto(d,
            "save the file in Windows-1252, for instance: iconv -f UTF-8 -t WINDOWS-1252 in.txt > "
            "out.txt");
      i += n - 1;
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      d = avviso(
          model::w_codifica, l, riga, {i, i + 1},
          std::string("byte 0x") + hex[b >> 4] + hex[b & 15] + " has no character in Windows-1252");
      aiuto(d, "save the file in Windows-1252, or remove the byte");
    }
  }
  if (!trovato) return;
  if (altre > 0)
    nota(d,
         std::to_string(altre) + " more line" + (altre > 1 ? "s hold" : " holds") + " such bytes");
  out.push_back(std::move(d));
}

}  // namespace checks::avvisi
