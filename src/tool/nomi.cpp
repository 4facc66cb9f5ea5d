#include "tool/nomi.hpp"

#include <cstdio>

namespace tool {
namespace {

std::string esadecimale(const char* formato, unsigned v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, formato, v);
  return buf;
}

// The length of the UTF-8 sequence at `s[k]`, 0 when there is none.
std::size_t lunghezza_utf8(std::string_view s, std::size_t k) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned c = b(k);
  std::size_t n = 0;
  unsigned minimo = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2, minimo = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, minimo = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, minimo = 0x10000;
  else return 0;
  if (k + n > s.size()) return 0;
  unsigned v = c & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(k + i) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(k + i) & 0x3F);
  }
  if (v < minimo || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  return n;
}

bool controllo_c1(std::string_view s, std::size_t k) {
  return static_cast<unsigned char>(s[k]) == 0xC2 && k + 1 < s.size() &&
         static_cast<unsigned char>(s[k + 1]) >= 0x80 && static_cast<unsigned char>(s[k + 1]) <= 0x9F;
}

}  // namespace

std::optional<std::string> difetto_nome(std::string_view nome) {
  for (std::size_t k = 0; k < nome.size(); ++k) {
    const auto c = static_cast<unsigned char>(nome[k]);
    if (c == '/' || c == '\\') return std::string("it holds a path separator ('") + nome[k] + "')";
    if (c < 0x20 || c == 0x7F || controllo_c1(nome, k)) return std::string("it holds a control character");
    for (char vietato : {'<', '>', ':', '"', '|', '?', '*'}) {
      if (nome[k] == vietato) return std::string("it holds '") + vietato + "', which no Windows file name may hold";
    }
  }
  if (nome.find("..") != std::string_view::npos) return std::string("it holds '..'");
  return std::nullopt;
}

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
    } else if (std::size_t n = lunghezza_utf8(testo, k); n == 0) {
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
