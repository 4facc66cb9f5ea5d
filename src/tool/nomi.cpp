#include "tool/nomi.hpp"

#include <cstdio>

#include "model/codepage.hpp"

namespace tool {
namespace {

std::string esadecimale(const char* formato, unsigned v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, formato, v);
  return buf;
}

bool controllo_c1(std::string_view s, std::size_t k) {
  return static_cast<unsigned char>(s[k]) == 0xC2 && k + 1 < s.size() &&
         static_cast<unsigned char>(s[k + 1]) >= 0x80 && static_cast<unsigned char>(s[k + 1]) <= 0x9F;
}

}  // namespace

std::optional<std::string> nomi_non_validi(const opzioni& o) {
  for (const char* opzione : {"--name", "--code"}) {
    const auto v = o.valore(opzione);
    if (!v) continue;
    if (auto perche = difetto_nome(*v))
      return std::string(opzione) + " '" + per_terminale(*v) + "' is a name, not a path: " + *perche;
  }
  return std::nullopt;
}

std::string per_terminale(std::string_view testo) {
  std::string out;
  out.reserve(testo.size());
  for (std::size_t k = 0; k < testo.size();) {
    const auto c = static_cast<unsigned char>(testo[k]);
    if (c < 0x20 || c == 0x7F) {
      out += esadecimale("\\x%02x", c);
      ++k;
    } else if (controllo_c1(testo, k)) {
      out += esadecimale("\\u%04x", static_cast<unsigned char>(testo[k + 1]));
      k += 2;
    } else if (std::size_t n = model::lunghezza_utf8(testo, k); n == 0) {
      out += esadecimale("\\x%02x", c);
      ++k;
    } else {
      out.append(testo.substr(k, n));
      k += n;
    }
  }
  return out;
}

}  // namespace tool
