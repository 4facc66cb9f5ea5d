// What the GoogleTest suite (tests/platform_win32_test.cpp, run under Wine)
// cannot check of the Windows platform layer, run by scripts/windows-test.sh:
//
//   platform-check.exe folder  the executable's own folder, named with "è" by
//                              the script, as UTF-8 (SB_CARTELLA_ATTESA holds
//                              what it must be);
//   platform-check.exe message shows the message box and reports when the
//                              user has closed it.
#include "platform/win32_comune.hpp"

#include <cstdio>
#include <string>

#include "platform/platform.hpp"

namespace {

// Each check is a test line in TAP; the plan ends them (a TAP harness,
// prove in scripts/windows-test.sh, counts them).
int numero = 0;
int falliti = 0;

void verifica(bool ok, const char* cosa, const std::string& dettaglio = {}) {
  ++numero;
  if (!ok) ++falliti;
  std::printf("%s %d - %s%s%s\n", ok ? "ok" : "not ok", numero, cosa, dettaglio.empty() || ok ? "" : ": ",
              ok ? "" : dettaglio.c_str());
  std::fflush(stdout);
}

std::wstring w16(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

int controllo_cartella() {
  const std::string cartella = platform::cartella_eseguibile();
  wchar_t attesa[32768];
  DWORD n = GetEnvironmentVariableW(L"SB_CARTELLA_ATTESA", attesa, 32768);
  verifica(n > 0 && n < 32768 && w16(cartella) == std::wstring(attesa, n),
           "the executable's folder, with its non-ASCII letters, as UTF-8", cartella);
  verifica(cartella.find("\xC3\xA8") != std::string::npos,
           "the folder name holds the UTF-8 letter e-grave", cartella);

  std::printf("1..%d\n", numero);
  return falliti == 0 ? 0 : 1;
}

int controllo_messaggio() {
  auto finestra = platform::finestra_nativa();
  finestra->mostra_attesa("R47093 prova");
  finestra->messaggio("R47093 prova", " Errore n. 1250");
  // Only reached once the box has been closed.
  std::printf("message closed\n");
  std::fflush(stdout);
  finestra->chiudi();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string modo = argc > 1 ? argv[1] : "";
  if (modo == "folder") return controllo_cartella();
  if (modo == "message") return controllo_messaggio();
  std::fprintf(stderr, "use: platform-check.exe folder|message\n");
  return 2;
}
