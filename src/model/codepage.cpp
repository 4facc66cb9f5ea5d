#include "model/codepage.hpp"

#include <cstdint>
#include <cstring>

namespace model {
namespace {

// Characters of bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr char32_t alti[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte for a character, or -1.
int byte_per(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int k = 0; k < 32; ++k) {
    if (alti[k] == c && c != 0) return 0x80 + k;
  }
  // The unassigned bytes travel as the control characters of the same number.
  if (c < 0x100 && non_assegnato(static_cast<unsigned char>(c))) return static_cast<int>(c);
  return -1;
}

// Decodes one UTF-8 character at s[i] and advances i past it. On a
// malformed sequence it skips one byte and returns false.
bool decodifica(std::string_view s, std::size_t& i, char32_t& out) {
  const std::size_t n = lunghezza_utf8(s, i, &out);
  i += n == 0 ? 1 : n;
  return n != 0;
}

void codifica(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Windows-1252 bytes to UTF-8, appended to `out`.
inline void in_utf8(std::string& out, std::string_view byte) {
  for (char ch : byte) {
    auto b = static_cast<unsigned char>(ch);
    char32_t c = b;
    if (b >= 0x80 && b < 0xA0 && alti[b - 0x80] != 0) c = alti[b - 0x80];
    codifica(c, out);
  }
}

}  // namespace

bool non_assegnato(unsigned char b) {
  return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

std::size_t lunghezza_utf8(std::string_view s, std::size_t i, char32_t* carattere) {
  if (i >= s.size()) return 0;
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    if (carattere) *carattere = b;
    return 1;
  }
  const std::size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
  if (n == 0 || s.size() - i < n) return 0;
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  static constexpr char32_t minimo[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < minimo[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  if (carattere) *carattere = c;
  return n;
}

bool utf8_valido(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = lunghezza_utf8(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_a_cp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c;
    int b = decodifica(utf8, i, c) ? byte_per(c) : -1;
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string cp1252_a_utf8(std::string_view byte) {
  std::string out;
  out.reserve(byte.size());
  in_utf8(out, byte);
  return out;
}

void cp1252_a_utf8_in(std::string& out, std::string_view byte) { in_utf8(out, byte); }

unsigned char minuscola(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

bool controllo_c1(std::string_view s, std::size_t k) {
  return k + 1 < s.size() && static_cast<unsigned char>(s[k]) == 0xC2 &&
         static_cast<unsigned char>(s[k + 1]) >= 0x80 &&
         static_cast<unsigned char>(s[k + 1]) <= 0x9F;
}

std::size_t fine_stampabile(std::string_view s, std::size_t da) {
  // Eight bytes at a time while all of them are printable. A word holds a
  // byte of 0x80 or above when one of its top bits is set; with none of
  // them, a byte below 0x20 borrows into its top bit when 0x20 is taken from
  // each byte, and a 0x7F sets its top bit when 1 is added to each.
  constexpr std::uint64_t uni = 0x0101010101010101, alti_bit = 0x8080808080808080;
  while (da + 8 <= s.size()) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + da, 8);
    if ((((w - 0x20 * uni) & ~w) | (w + uni) | w) & alti_bit) break;
    da += 8;
  }
  while (da < s.size() && static_cast<unsigned char>(s[da]) - 0x20u < 0x5Fu) ++da;
  return da;
}

std::string per_terminale(std::string_view testo) {
  std::string out;
  out.reserve(testo.size());
  per_terminale_in(out, testo);
  return out;
}

void per_terminale_in(std::string& out, std::string_view testo) {
  static constexpr char cifre[] = "0123456789abcdef";
  const auto esadecimale = [&](const char* prima, unsigned char c) {
    out += prima;
    out += cifre[c >> 4];
    out += cifre[c & 0xF];
  };
  for (std::size_t k = 0; k < testo.size();) {
    // Printable ASCII stands for itself: taken a run at a time.
    const std::size_t j = fine_stampabile(testo, k);
    out.append(testo.data() + k, j - k);
    if (j == testo.size()) break;
    k = j;
    const auto c = static_cast<unsigned char>(testo[k]);
    if (c < 0x20 || c == 0x7F) {
      esadecimale("\\x", c);
      ++k;
    } else if (controllo_c1(testo, k)) {
      esadecimale("\\u00", static_cast<unsigned char>(testo[k + 1]));
      k += 2;
    } else if (std::size_t n = lunghezza_utf8(testo, k); n == 0) {
      esadecimale("\\x", c);
      ++k;
    } else {
      out.append(testo.data() + k, n);
      k += n;
    }
  }
}

}  // namespace model
