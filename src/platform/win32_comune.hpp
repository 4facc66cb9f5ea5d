// What the Windows files and window share: the system's headers with the
// program's settings (wide-character calls, no min/max macros), text between
// the program's UTF-8 and the system's UTF-16, the system's wording of an
// error, and paths in the form the wide-character calls take.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

// Strict: a path that is not valid UTF-8 is refused rather than silently
// turned into another name.
bool a_utf16(std::string_view s, std::wstring& w);
// Lenient: for texts shown on screen, where a replacement mark is better than
// nothing.
std::wstring testo_utf16(std::string_view s);
std::string a_utf8(std::wstring_view w);
// The system's own wording for an error code, in the user's language.
std::string motivo_di_sistema(DWORD codice);
errore_file errore_di_sistema(const std::string& file, DWORD codice);
// A path in the form the wide-character calls take. Paths near or beyond the
// classic 260-character limit get the extended-length prefix, which needs a
// full path with backslashes only.
bool percorso_nativo(const std::string& percorso, std::wstring& w);

}  // namespace platform
