// Windows implementation of the file operations, the executable's folder and
// standard input and output (the window is in win32_finestra.cpp). Every
// file operation uses the wide-character (UTF-16) calls, so that folders and
// file names with letters such as "è" work whatever the system's 8-bit code
// page is. Paths arrive and errors leave as UTF-8, as everywhere else in the
// program.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cartelle.hpp"
#include "platform/platform.hpp"
#include "platform/temporanei.hpp"
#include "platform/win32_comune.hpp"

namespace platform {
namespace {

// ---------------------------------------------------------------------------
// The temporary files being written, for the console's control handler: when
// the program is told to end (Ctrl+C, Ctrl+Break, its console closed, the
// user logging off) it removes them before it goes. The handler runs in a
// thread of its own: once the program is ending no new temporary file is kept.

registro_temporanei<wchar_t> temporanei;
std::atomic<bool> in_chiusura{false};

// Holds on the end (steps that must be done whole once begun): the handler
// waits for them to be dropped, up to a few seconds (the system gives a
// closed console five before it ends the program anyway).
std::atomic<int> trattenute{0};

BOOL WINAPI al_controllo(DWORD evento) {
  (void)evento;
  in_chiusura.store(true);
  for (int attesa = 0; trattenute.load() > 0 && attesa < 4000; attesa += 5) Sleep(5);
  // Opened for deletion by anyone (FILE_SHARE_DELETE): a file still being
  // written goes as soon as the program's handle to it is closed.
  temporanei.per_ognuno([](const wchar_t* p) { DeleteFileW(p); });
  return FALSE;  // then the system's own handling: the program ends
}

void prepara_controllo() {
  static std::once_flag una_volta;
  std::call_once(una_volta, [] { SetConsoleCtrlHandler(al_controllo, TRUE); });
}

// The folder part of a native path, separator included ("" for a bare name).
std::wstring prefisso_cartella(const std::wstring& w) {
  const auto k = w.find_last_of(L"\\/:");
  return k == std::wstring::npos ? std::wstring() : w.substr(0, k + 1);
}

class FineTrattenuta final : public blocco_cartella {
 public:
  FineTrattenuta() { ++trattenute; }
  FineTrattenuta(const FineTrattenuta&) = delete;
  FineTrattenuta& operator=(const FineTrattenuta&) = delete;
  ~FineTrattenuta() override { --trattenute; }
};

// ---------------------------------------------------------------------------
// Files.

class file_win32 final : public file_in_scrittura {
 public:
  file_win32(std::string destinazione, std::wstring destinazione_w, std::wstring temporaneo,
             wchar_t* registrato, HANDLE h)
      : destinazione_(std::move(destinazione)),
        destinazione_w_(std::move(destinazione_w)),
        temporaneo_(std::move(temporaneo)),
        registrato_(registrato),
        h_(h) {}
  file_win32(const file_win32&) = delete;
  file_win32& operator=(const file_win32&) = delete;
  ~file_win32() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    if (!sostituito_) DeleteFileW(temporaneo_.c_str());
    temporanei.togli(registrato_);
  }

  bool scrivi(const void* dati, std::size_t n, errore_file& err) override {
    return scrivi_da(nullptr, dati, n, err);
  }

  bool scrivi_a(std::uint64_t offset, const void* dati, std::size_t n, errore_file& err) override {
    return scrivi_da(&offset, dati, n, err);
  }

  bool completa(errore_file& err) override {
    if (h_ == INVALID_HANDLE_VALUE) {
      err = errore_di_sistema(destinazione_, ERROR_INVALID_HANDLE);
      return false;
    }
    if (!FlushFileBuffers(h_)) {
      err = errore_di_sistema(destinazione_, GetLastError());
      return false;
    }
    const BOOL chiuso = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    if (!chiuso) {
      err = errore_di_sistema(destinazione_, GetLastError());
      return false;
    }
    completato_ = true;
    return true;
  }

  bool sostituisci(errore_file& err) override {
    if (!completato_ || sostituito_) {
      err = errore_di_sistema(destinazione_, ERROR_INVALID_HANDLE);
      return false;
    }
    if (!MoveFileExW(temporaneo_.c_str(), destinazione_w_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      err = errore_di_sistema(destinazione_, GetLastError());
      return false;
    }
    sostituito_ = true;
    temporanei.togli(registrato_);
    registrato_ = nullptr;
    return true;
  }

 private:
  // Writes all `n` bytes at the file's position, or from `*offset` when
  // given: on a handle opened for synchronous access the offset in
  // OVERLAPPED says where the write goes, and the call returns when done.
  bool scrivi_da(std::uint64_t* offset, const void* dati, std::size_t n, errore_file& err) {
    if (h_ == INVALID_HANDLE_VALUE) {
      err = errore_di_sistema(destinazione_, ERROR_INVALID_HANDLE);
      return false;
    }
    const char* p = static_cast<const char*>(dati);
    while (n > 0) {
      const DWORD parte = n > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(n);
      OVERLAPPED dove{};
      if (offset != nullptr) {
        dove.Offset = static_cast<DWORD>(*offset & 0xFFFFFFFFu);
        dove.OffsetHigh = static_cast<DWORD>(*offset >> 32);
      }
      DWORD scritti = 0;
      if (!WriteFile(h_, p, parte, &scritti, offset != nullptr ? &dove : nullptr)) {
        err = errore_di_sistema(destinazione_, GetLastError());
        return false;
      }
      if (scritti == 0) {
        err = errore_di_sistema(destinazione_, ERROR_WRITE_FAULT);
        return false;
      }
      p += scritti;
      n -= scritti;
      if (offset != nullptr) *offset += scritti;
    }
    return true;
  }

  std::string destinazione_;
  std::wstring destinazione_w_;
  std::wstring temporaneo_;
  wchar_t* registrato_;
  HANDLE h_;
  bool completato_ = false;
  bool sostituito_ = false;
};

std::wstring esadecimale(std::uint32_t v) {
  static constexpr wchar_t cifre[] = L"0123456789abcdef";
  std::wstring s(8, L'0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = cifre[v & 0xF];
  return s;
}

// A folder held through a named mutex, whose name comes from the folder's
// full path: the system gives it back when the program ends in any way.
class blocco_win32 final : public blocco_cartella {
 public:
  explicit blocco_win32(HANDLE h) : h_(h) {}
  blocco_win32(const blocco_win32&) = delete;
  blocco_win32& operator=(const blocco_win32&) = delete;
  ~blocco_win32() override {
    ReleaseMutex(h_);
    CloseHandle(h_);
  }

 private:
  HANDLE h_;
};

// The name of a folder's mutex: its full path, as the system resolves it
// (links and letter case included where it can), hashed.
std::wstring nome_mutex(const std::wstring& cartella) {
  std::wstring pieno = cartella;
  HANDLE h =
      CreateFileW(cartella.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    DWORD n = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED);
    if (n > 0) {
      std::wstring finale(n, L'\0');
      n = GetFinalPathNameByHandleW(h, finale.data(), n, FILE_NAME_NORMALIZED);
      if (n > 0 && n < finale.size()) pieno = finale.substr(0, n);
    }
    CloseHandle(h);
  } else {
    DWORD n = GetFullPathNameW(cartella.c_str(), 0, nullptr, nullptr);
    if (n > 0) {
      std::wstring p(n, L'\0');
      n = GetFullPathNameW(cartella.c_str(), n, p.data(), nullptr);
      if (n > 0 && n < p.size()) pieno = p.substr(0, n);
    }
  }
  while (pieno.size() > 1 && (pieno.back() == L'\\' || pieno.back() == L'/')) pieno.pop_back();
  if (!pieno.empty()) CharUpperBuffW(pieno.data(), static_cast<DWORD>(pieno.size()));
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : pieno) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  return L"Local\\scenario-builder-cartella-" +
         esadecimale(static_cast<std::uint32_t>(hash >> 32)) +
         esadecimale(static_cast<std::uint32_t>(hash));
}

// True when a folder is at the native path `w`.
bool e_cartella(const std::wstring& w) {
  const DWORD attr = GetFileAttributesW(w.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens a regular file for reading and gives its size; INVALID_HANDLE_VALUE
// (and `err`) otherwise: a folder, a device (NUL, CON, a port) or a pipe is
// not a file to read.
HANDLE apri_regolare(const std::string& percorso, DWORD condivisione, DWORD modo,
                     std::uint64_t& dimensione, errore_file& err) {
  std::wstring w;
  if (!percorso_nativo(percorso, w)) {
    err = errore_di_sistema(percorso, GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  if (e_cartella(w)) {
    err = {percorso, "is a folder, not a file"};
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, condivisione, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | modo, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    err = errore_di_sistema(percorso, e);
    err.mancante = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  std::string motivo;
  LARGE_INTEGER n;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    motivo = "not a regular file (a device or a pipe)";
  } else if (!GetFileSizeEx(h, &n)) {
    motivo = motivo_di_sistema(GetLastError());
  }
  if (!motivo.empty()) {
    err = {percorso, std::move(motivo)};
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  dimensione = static_cast<std::uint64_t>(n.QuadPart);
  return h;
}

// True when what is at `w` (the native form of `percorso`) may be replaced
// by a new file: nothing, a file or a link; otherwise false and `err`.
bool sostituibile(const std::string& percorso, const std::wstring& w, errore_file& err) {
  const DWORD attr = GetFileAttributesW(w.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // A folder cannot be replaced by a file: what the system answers when
    // one tries to open a folder as a file.
    err = errore_di_sistema(percorso, ERROR_ACCESS_DENIED);
    return false;
  }
  // Only a file (or a link, replaced) is replaced: a device (NUL, CON, a
  // port) or a pipe at the name is the system's or another program's.
  HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    const bool disco = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!disco) {
      err = {percorso, "not a regular file (a device or a pipe): not replaced"};
      return false;
    }
  }
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY) != 0) {
    // A file marked read-only is not replaced: refused before anything is
    // written, as the move at the end would be.
    err = errore_di_sistema(percorso, ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

class file_lettura_win32 final : public file_in_lettura {
 public:
  file_lettura_win32(std::string percorso, HANDLE h, std::uint64_t dimensione)
      : percorso_(std::move(percorso)), h_(h), dimensione_(dimensione) {}
  file_lettura_win32(const file_lettura_win32&) = delete;
  file_lettura_win32& operator=(const file_lettura_win32&) = delete;
  ~file_lettura_win32() override { CloseHandle(h_); }

  std::uint64_t dimensione() const override { return dimensione_; }

  // On a handle opened for synchronous access the offset in OVERLAPPED says
  // where the read starts, and the call returns when done.
  bool leggi_a(std::uint64_t offset, void* dati, std::size_t n, std::size_t& letti,
               errore_file& err) override {
    char* p = static_cast<char*>(dati);
    letti = 0;
    while (letti < n) {
      const std::size_t resto = n - letti;
      const DWORD parte = resto > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(resto);
      const std::uint64_t da = offset + letti;
      OVERLAPPED dove{};
      dove.Offset = static_cast<DWORD>(da & 0xFFFFFFFFu);
      dove.OffsetHigh = static_cast<DWORD>(da >> 32);
      DWORD avuti = 0;
      if (!ReadFile(h_, p + letti, parte, &avuti, &dove)) {
        const DWORD e = GetLastError();
        if (e == ERROR_HANDLE_EOF) break;
        err = errore_di_sistema(percorso_, e);
        return false;
      }
      if (avuti == 0) break;
      letti += avuti;
    }
    return true;
  }

 private:
  std::string percorso_;
  HANDLE h_;
  std::uint64_t dimensione_;
};

class file_system_win32 final : public file_system {
 public:
  bool esiste(const std::string& percorso) override {
    std::wstring w;
    if (!percorso_nativo(percorso, w)) return false;
    const DWORD attr = GetFileAttributesW(w.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool leggi(const std::string& percorso, std::string& byte, errore_file& err) override {
    std::uint64_t dimensione = 0;
    HANDLE h = apri_regolare(percorso, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN, dimensione, err);
    if (h == INVALID_HANDLE_VALUE) return false;
    auto fallito = [&](std::string motivo) {
      err = {percorso, std::move(motivo)};
      CloseHandle(h);
      return false;
    };
    const auto troppo = [&](std::uint64_t n) {
      return fallito("too large: " + std::to_string(n) + " bytes, more than the " +
                     std::to_string(limite_lettura >> 20) + " MiB an input file may have");
    };
    if (dimensione > limite_lettura) return troppo(dimensione);
    try {
      byte.clear();
      byte.reserve(static_cast<std::size_t>(dimensione));
      char buf[65536];
      for (;;) {
        DWORD letti = 0;
        if (!ReadFile(h, buf, sizeof buf, &letti, nullptr))
          return fallito(motivo_di_sistema(GetLastError()));
        if (letti == 0) break;
        byte.append(buf, letti);
        if (byte.size() > limite_lettura) return troppo(byte.size());
      }
    } catch (const std::bad_alloc&) {
      byte = std::string();
      return fallito(motivo_di_sistema(ERROR_NOT_ENOUGH_MEMORY));
    }
    CloseHandle(h);
    return true;
  }

  std::unique_ptr<file_in_scrittura> crea(const std::string& percorso, errore_file& err) override {
    prepara_controllo();
    std::wstring w;
    if (!percorso_nativo(percorso, w)) {
      err = errore_di_sistema(percorso, GetLastError());
      return nullptr;
    }
    if (!sostituibile(percorso, w, err)) return nullptr;
    // The temporary file sits beside the target, so the final move stays in
    // one volume and replaces the target in one step; its name is short and
    // of its own, whatever the target's length.
    const std::wstring cartella = prefisso_cartella(w);
    const std::wstring processo = esadecimale(GetCurrentProcessId());
    for (int tentativo = 0; tentativo < 64; ++tentativo) {
      const std::uint32_t sale =
          static_cast<std::uint32_t>(GetTickCount()) * 2654435761u + ++contatore_;
      // The name pid_del_temporaneo reads.
      std::wstring temporaneo =
          cartella + std::wstring(prefisso_temporaneo.begin(), prefisso_temporaneo.end()) +
          processo + L"-" + esadecimale(sale);
      HANDLE h = CreateFileW(temporaneo.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        wchar_t* registrato = temporanei.registra(temporaneo);
        if (registrato == nullptr || in_chiusura.load()) {
          // The table is full, or the program is ending: nothing is kept.
          CloseHandle(h);
          DeleteFileW(temporaneo.c_str());
          temporanei.togli(registrato);
          err = {percorso, registrato == nullptr ? "too many files being written at once"
                                                 : motivo_di_sistema(ERROR_OPERATION_ABORTED)};
          return nullptr;
        }
        return std::make_unique<file_win32>(percorso, w, std::move(temporaneo), registrato, h);
      }
      const DWORD e = GetLastError();
      if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) {
        err = errore_di_sistema(percorso, e);
        return nullptr;
      }
    }
    err = errore_di_sistema(percorso, ERROR_FILE_EXISTS);
    return nullptr;
  }

  bool cancella(const std::string& percorso, errore_file& err) override {
    std::wstring w;
    if (!percorso_nativo(percorso, w) || !DeleteFileW(w.c_str())) {
      err = errore_di_sistema(percorso, GetLastError());
      return false;
    }
    return true;
  }

  // The owner of a file is in its security descriptor, which only advapi32
  // gives, and the executables import nothing beyond kernel32, user32, gdi32
  // and msvcrt: a folder on Windows is kept from other users by its
  // permissions, and every file in it is taken as the user's own.
  bool di_altro_utente(const std::string&) override { return false; }

  bool sposta(const std::string& da, const std::string& a, errore_file& err) override {
    std::wstring wda, wa;
    if (!percorso_nativo(da, wda) || !percorso_nativo(a, wa) ||
        !MoveFileExW(wda.c_str(), wa.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD e = GetLastError();
      err = errore_di_sistema(da, e);
      err.mancante = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
      return false;
    }
    return true;
  }

  bool temporaneo_orfano(std::string_view nome) override {
    const DWORD pid = pid_del_temporaneo(nome);
    if (pid == 0 || pid == GetCurrentProcessId()) return false;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const bool finito = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    CloseHandle(h);
    return finito;
  }

  std::unique_ptr<blocco_cartella> trattieni_fine() override {
    prepara_controllo();
    return std::make_unique<FineTrattenuta>();
  }

  std::unique_ptr<blocco_cartella> togli_se_interrotto(const std::string& percorso) override {
    prepara_controllo();
    std::wstring w;
    if (!percorso_nativo(percorso, w)) return std::make_unique<blocco_cartella>();
    return std::make_unique<voce_temporanea<wchar_t>>(temporanei, w);
  }

  std::unique_ptr<file_in_lettura> apri(const std::string& percorso, errore_file& err) override {
    // Shared for deletion too: a build may replace the file meanwhile.
    std::uint64_t dimensione = 0;
    HANDLE h = apri_regolare(percorso, FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_FLAG_RANDOM_ACCESS,
                             dimensione, err);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<file_lettura_win32>(percorso, h, dimensione);
  }

  bool crea_cartella(const std::string& cartella, errore_file& err) override {
    return crea_cartelle(
        cartella,
        [](const std::string& c) -> livello_cartella {
          std::wstring w;
          if (!percorso_nativo(c, w))
            return {livello_cartella::esito::rifiutata, motivo_di_sistema(GetLastError())};
          // A drive's root is there already, and the system may refuse to make it.
          if (e_cartella(w) || CreateDirectoryW(w.c_str(), nullptr))
            return {livello_cartella::esito::fatta, {}};
          const DWORD e = GetLastError();
          if (e_cartella(w))
            return {livello_cartella::esito::fatta, {}};  // made meanwhile by another run
          return {e == ERROR_PATH_NOT_FOUND ? livello_cartella::esito::manca_sopra
                                            : livello_cartella::esito::rifiutata,
                  motivo_di_sistema(e)};
        },
        err);
  }

  bool elenca(const std::string& cartella, std::vector<std::string>& nomi,
              errore_file& err) override {
    nomi.clear();
    std::wstring w;
    if (!percorso_nativo(cartella.empty() ? std::string(".") : cartella, w)) {
      err = errore_di_sistema(cartella, GetLastError());
      return false;
    }
    if (!w.empty() && w.back() != L'\\' && w.back() != L'/') w += L'\\';
    w += L'*';
    WIN32_FIND_DATAW voce;
    HANDLE h =
        FindFirstFileExW(w.c_str(), FindExInfoBasic, &voce, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (e == ERROR_FILE_NOT_FOUND) return true;  // nothing in it (the root of an empty drive)
      err = errore_di_sistema(cartella, e);
      return false;
    }
    do {
      const std::wstring_view n = voce.cFileName;
      if (n != L"." && n != L"..") nomi.push_back(a_utf8(n));
    } while (FindNextFileW(h, &voce));
    const DWORD e = GetLastError();
    FindClose(h);
    if (e != ERROR_NO_MORE_FILES) {
      err = errore_di_sistema(cartella, e);
      return false;
    }
    return true;
  }

  // A named mutex derived from the folder's path. Readers take it as writers
  // do (a mutex has no shared form): they never see a package being
  // replaced, and wait for one another only for the moment a read takes.
  std::unique_ptr<blocco_cartella> blocca_cartella(
      const std::string& cartella, presa, std::chrono::milliseconds attesa,
      const std::function<void(const std::string&)>& in_attesa, errore_file& err) override {
    std::wstring w;
    if (!percorso_nativo(cartella.empty() ? std::string(".") : cartella, w)) {
      err = errore_di_sistema(cartella, GetLastError());
      return nullptr;
    }
    HANDLE h = CreateMutexW(nullptr, FALSE, nome_mutex(w).c_str());
    if (h == nullptr) {
      err = errore_di_sistema(cartella, GetLastError());
      return nullptr;
    }
    DWORD esito = WaitForSingleObject(h, 0);
    if (esito == WAIT_TIMEOUT) {
      if (in_attesa) in_attesa(std::string());  // the system does not say who holds a mutex
      const auto ms = std::min<std::chrono::milliseconds::rep>(attesa.count(), INFINITE - 1);
      esito = WaitForSingleObject(h, static_cast<DWORD>(ms < 0 ? 0 : ms));
      if (esito == WAIT_TIMEOUT) {
        CloseHandle(h);
        err = {cartella, "held by another run for more than " +
                             std::to_string(
                                 std::chrono::duration_cast<std::chrono::seconds>(attesa).count()) +
                             " s (--wait SECONDS waits longer)"};
        err.occupata = true;
        return nullptr;
      }
    }
    // WAIT_ABANDONED: the run that held it ended without giving it back (it
    // crashed); the folder is this run's now.
    if (esito != WAIT_OBJECT_0 && esito != WAIT_ABANDONED) {
      const DWORD e = GetLastError();
      CloseHandle(h);
      err = errore_di_sistema(cartella, e);
      return nullptr;
    }
    return std::make_unique<blocco_win32>(h);
  }

  // Each rename is written through (MOVEFILE_WRITE_THROUGH): the folder has
  // nothing more to put on the disk.
  bool sincronizza_cartella(const std::string&, errore_file&) override { return true; }

  // A file needs nothing to be run on Windows.
  bool rendi_eseguibile(const std::string&, errore_file&) override { return true; }

 private:
  std::uint32_t contatore_ = 0;
};

}  // namespace

std::unique_ptr<file_system> file_system_nativo() { return std::make_unique<file_system_win32>(); }

namespace {

std::wstring modulo() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    // Truncated: try again with more room, up to the longest path there is.
    if (buf.size() >= 32768) return {};
    buf.resize(buf.size() * 2);
  }
}

bool scrivi_handle(HANDLE h, std::string_view testo) {
  DWORD scritti = 0;
  return WriteFile(h, testo.data(), static_cast<DWORD>(testo.size()), &scritti, nullptr) &&
         scritti == testo.size();
}

}  // namespace

std::string percorso_eseguibile() {
  const std::wstring buf = modulo();
  return buf.empty() ? std::string() : a_utf8(buf);
}

bool scrivi_uscita(std::string_view testo) {
  // Standard output redirected to a file or a pipe is there even for a
  // program without a console; otherwise the console of the parent, if any.
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  if (h != nullptr && h != INVALID_HANDLE_VALUE) return scrivi_handle(h, testo);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  HANDLE c = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (c == INVALID_HANDLE_VALUE) return false;
  const bool ok = scrivi_handle(c, testo);
  CloseHandle(c);
  return ok;
}

std::string cartella_eseguibile() {
  const std::wstring buf = modulo();
  if (buf.empty()) return ".";
  const auto pos = buf.find_last_of(L"\\/");
  if (pos == std::wstring::npos) return ".";
  std::wstring cartella = buf.substr(0, pos);
  // An executable at the root of a drive: the folder is "C:\", not "C:".
  if (cartella.size() == 2 && cartella[1] == L':') cartella += L'\\';
  return a_utf8(cartella);
}

// Windows has no signal for it: a write to a closed pipe already fails.
void scritture_su_pipe_chiusa_falliscono() {}

void stdio_binario() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
