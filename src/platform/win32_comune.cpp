// Text between UTF-8 and UTF-16, and the system's wording of errors, for the
// Windows files and window.
#include "platform/win32_comune.hpp"

#include <climits>

namespace platform {

bool a_utf16(std::string_view s, std::wstring& w) {
  w.clear();
  if (s.empty()) return true;
  // MultiByteToWideChar takes an int length, so longer input is refused, setting the same error
  // code that an invalid sequence leaves.
  if (s.size() > static_cast<std::size_t>(INT_MAX)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  const int len = static_cast<int>(s.size());
  // A null buffer makes this call return only the number of UTF-16 units needed.
  // MB_ERR_INVALID_CHARS makes invalid UTF-8 return 0 instead of replacement marks.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), len, nullptr, 0);
  if (n <= 0) return false;
  w.resize(static_cast<std::size_t>(n));
  n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), len, w.data(), n);
  if (n <= 0) return false;
  w.resize(static_cast<std::size_t>(n));
  return true;
}

std::string a_utf8(std::wstring_view w) {
  std::string s;
  // Empty, oversized and unconvertible input all give an empty string, so the caller cannot tell
  // failure from empty text.
  if (w.empty() || w.size() > static_cast<std::size_t>(INT_MAX)) return s;
  const int len = static_cast<int>(w.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return s;
  s.resize(static_cast<std::size_t>(n));
  n = WideCharToMultiByte(CP_UTF8, 0, w.data(), len, s.data(), n, nullptr, nullptr);
  s.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return s;
}

std::string motivo_di_sistema(DWORD codice) {
  wchar_t* buf = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, codice, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::wstring testo;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates buf, which must go back through
  // LocalFree. n counts the characters without the terminator.
  if (n > 0 && buf != nullptr) testo.assign(buf, n);
  if (buf != nullptr) LocalFree(buf);
  // Trailing CR, LF and spaces are trimmed so the reason fits on one line.
  while (!testo.empty() &&
         (testo.back() == L'\r' || testo.back() == L'\n' || testo.back() == L' ')) {
    testo.pop_back();
  }
  // For example, code 1234 with no system text gives "errore di sistema 1234".
  if (testo.empty()) return "errore di sistema " + std::to_string(codice);
  return a_utf8(testo);
}

errore_file errore_di_sistema(const std::string& file, DWORD codice) {
  return {file, motivo_di_sistema(codice)};
}

bool percorso_nativo(const std::string& percorso, std::wstring& w) {
  if (!a_utf16(percorso, w)) return false;
  // Paths shorter than 240 units, and those already prefixed, are returned unchanged.
  if (w.size() < 240 || w.rfind(L"\\\\?\\", 0) == 0) return true;
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  // When the full path cannot be had, the path is kept unprefixed rather than refused.
  if (n == 0) return true;
  std::wstring pieno(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, pieno.data(), nullptr);
  if (n == 0 || n >= pieno.size()) return true;
  pieno.resize(n);
  if (pieno.rfind(L"\\\\", 0) == 0) {
    // "\\server\share" becomes "\\?\UNC\server\share", dropping the two leading backslashes.
    w = L"\\\\?\\UNC\\" + pieno.substr(2);
  } else {
    w = L"\\\\?\\" + pieno;
  }
  return true;
}

std::wstring testo_utf16(std::string_view s) {
  std::wstring w;
  if (s.empty() || s.size() > static_cast<std::size_t>(INT_MAX)) return w;
  const int len = static_cast<int>(s.size());
  // Flags 0: invalid bytes become replacement marks rather than failing.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), len, nullptr, 0);
  if (n <= 0) return w;
  w.resize(static_cast<std::size_t>(n));
  n = MultiByteToWideChar(CP_UTF8, 0, s.data(), len, w.data(), n);
  w.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return w;
}

}  // namespace platform
