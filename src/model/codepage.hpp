// Windows-1252, the scenario texts' 8-bit code page, in both directions and
// on every platform, independent of the host's locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace model {

// UTF-8 text to Windows-1252 bytes; a character the code page lacks, or a
// malformed sequence, becomes "?".
std::string utf8_a_cp1252(std::string_view utf8);
// Windows-1252 bytes to UTF-8. The five unassigned bytes map to the control
// characters of the same number, so nothing is lost.
std::string cp1252_a_utf8(std::string_view byte);
// The same, appended to `out`.
void cp1252_a_utf8_in(std::string& out, std::string_view byte);
// The five bytes the code page leaves without a character (0x81, 0x8D,
// 0x8F, 0x90, 0x9D).
bool non_assegnato(unsigned char b);
// The length of the well-formed UTF-8 character at `s[i]`: 1 for an ASCII
// byte, 2 to 4 for a sequence, 0 when the bytes there are not one (a stray
// or overlong sequence, a surrogate, beyond U+10FFFF, cut short by the end).
// Its character goes to `carattere` when given.
std::size_t lunghezza_utf8(std::string_view s, std::size_t i, char32_t* carattere = nullptr);
// Every byte of `s` belongs to a well-formed UTF-8 character.
bool utf8_valido(std::string_view s);
// A C1 control character (U+0080 to U+009F) written in UTF-8 at `s[k]`.
bool controllo_c1(std::string_view s, std::size_t k);
// Where the run of printable ASCII bytes (0x20 to 0x7E) of `s` that starts
// at `da` ends: `da` itself when there is none, `s.size()` when it reaches
// the end.
std::size_t fine_stampabile(std::string_view s, std::size_t da);
// `testo` fit to be shown on a terminal or written to a log: control
// characters (NUL included) and bytes that are not UTF-8 written as \xNN
// (\u00NN for the C1 controls), the rest as it is. Nothing in it can move
// the cursor, clear the screen or cut the line short.
std::string per_terminale(std::string_view testo);
// The same, appended to `out`.
void per_terminale_in(std::string& out, std::string_view testo);
// Lower case of one Windows-1252 byte.
unsigned char minuscola(unsigned char c);

}  // namespace model
