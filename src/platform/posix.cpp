// POSIX implementation: the waiting window is the line "Attendere" on stdout,
// the message box is the message on stderr, waited for with Enter only when
// someone is at the terminal.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "platform/cartelle.hpp"
#include "platform/platform.hpp"
#include "platform/temporanei.hpp"

namespace platform {
namespace {

std::string motivo_da_errno(int e) { return std::strerror(e); }

// ---------------------------------------------------------------------------
// The temporary files being written, for the signal handler: when the
// program is told to end (Ctrl+C, a termination request, a closed terminal)
// it removes them before it goes.

registro_temporanei<char> temporanei;

void togli_temporanei() noexcept {
  temporanei.per_ognuno([](const char* p) { ::unlink(p); });
}

extern "C" void al_segnale(int sig) {
  const int salvato = errno;
  togli_temporanei();
  // Then the signal's own effect: the program ends as it would have.
  struct sigaction predefinita {};
  predefinita.sa_handler = SIG_DFL;
  sigemptyset(&predefinita.sa_mask);
  ::sigaction(sig, &predefinita, nullptr);
  ::raise(sig);  // delivered as soon as the handler returns
  errno = salvato;
}

constexpr int segnali_di_fine[] = {SIGINT, SIGTERM, SIGHUP};

void prepara_segnali() {
  static std::once_flag una_volta;
  std::call_once(una_volta, [] {
    // A write beyond the file-size limit fails (EFBIG), like a full disk,
    // instead of killing the program half-way.
    struct sigaction prima {};
    if (::sigaction(SIGXFSZ, nullptr, &prima) == 0 && prima.sa_handler == SIG_DFL)
      ::signal(SIGXFSZ, SIG_IGN);
    for (int sig : segnali_di_fine) {
      // A signal the program's starter chose to ignore (nohup) stays ignored,
      // and a handler of the program's own stays in place.
      if (::sigaction(sig, nullptr, &prima) != 0 || prima.sa_handler != SIG_DFL ||
          (prima.sa_flags & SA_SIGINFO) != 0)
        continue;
      struct sigaction sa {};
      sa.sa_handler = al_segnale;
      sigemptyset(&sa.sa_mask);
      for (int altro : segnali_di_fine) sigaddset(&sa.sa_mask, altro);
      ::sigaction(sig, &sa, nullptr);
    }
  });
}

// Holds back the signals of the end while a temporary file is being made and
// entered in the table, so none can come between the two.
class segnali_trattenuti {
 public:
  segnali_trattenuti() {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : segnali_di_fine) sigaddset(&s, sig);
    ::pthread_sigmask(SIG_BLOCK, &s, &prima_);
  }
  ~segnali_trattenuti() { ::pthread_sigmask(SIG_SETMASK, &prima_, nullptr); }
  segnali_trattenuti(const segnali_trattenuti&) = delete;
  segnali_trattenuti& operator=(const segnali_trattenuti&) = delete;

 private:
  sigset_t prima_;
};

std::string pid_esadecimale() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(::getpid()) & 0xFFFFFFFFul);
  return buf;
}

// The folder part of a file name, separator included ("" for a bare name).
std::string prefisso_cartella(const std::string& percorso) {
  const auto k = percorso.rfind('/');
  return k == std::string::npos ? std::string() : percorso.substr(0, k + 1);
}

class file_posix final : public file_in_scrittura {
 public:
  file_posix(std::string destinazione, std::string temporaneo, char* registrato, int fd)
      : destinazione_(std::move(destinazione)),
        temporaneo_(std::move(temporaneo)),
        registrato_(registrato),
        fd_(fd) {}
  file_posix(const file_posix&) = delete;
  file_posix& operator=(const file_posix&) = delete;
  ~file_posix() override {
    if (fd_ >= 0) ::close(fd_);
    if (!sostituito_) ::unlink(temporaneo_.c_str());
    temporanei.togli(registrato_);
  }

  bool scrivi(const void* dati, std::size_t n, errore_file& err) override {
    if (fd_ < 0) return fallito(EBADF, err);
    if (!tutto(dati, n, err, [&](const char* p, std::size_t k) { return ::write(fd_, p, k); }))
      return false;
    avvia_sul_disco(n);
    return true;
  }

  bool scrivi_a(std::uint64_t offset, const void* dati, std::size_t n, errore_file& err) override {
    if (fd_ < 0) return fallito(EBADF, err);
    const bool ok = tutto(dati, n, err, [&](const char* p, std::size_t k) {
      ssize_t w = ::pwrite(fd_, p, k, static_cast<off_t>(offset));
      if (w > 0) offset += static_cast<std::uint64_t>(w);
      return w;
    });
    if (!ok) return false;
    avvia_sul_disco(n);
    return true;
  }

  bool completa(errore_file& err) override {
    if (fd_ < 0) return fallito(EBADF, err);
    if (::fsync(fd_) != 0 && errno != EINVAL) return fallito(errno, err);
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) return fallito(errno, err);
    completato_ = true;
    return true;
  }

  bool sostituisci(errore_file& err) override {
    if (!completato_ || sostituito_) return fallito(EBADF, err);
    if (::rename(temporaneo_.c_str(), destinazione_.c_str()) != 0) return fallito(errno, err);
    sostituito_ = true;
    temporanei.togli(registrato_);
    registrato_ = nullptr;
    return true;
  }

 private:
  bool fallito(int e, errore_file& err) const {
    err = {destinazione_, motivo_da_errno(e)};
    return false;
  }

  // Writes all `n` bytes, one call of `una` after another.
  template <class Scrivi>
  bool tutto(const void* dati, std::size_t n, errore_file& err, Scrivi&& una) {
    const char* p = static_cast<const char*>(dati);
    while (n > 0) {
      ssize_t w = una(p, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return fallito(errno, err);
      }
      p += w;
      n -= static_cast<std::size_t>(w);
    }
    return true;
  }

  // After each megabyte written, the system is asked to start putting the
  // file on the disk: the device works while the build computes the rest of
  // it (the plan is written as it is computed), and the flush at the end
  // waits only for what is left. A hint: nothing depends on whether it is
  // taken, and the flush still puts every byte on the disk.
  void avvia_sul_disco(std::size_t n) {
#ifdef __linux__
    constexpr std::size_t passo = std::size_t{1} << 20;
    scritti_dall_avvio_ += n;
    if (scritti_dall_avvio_ < passo) return;
    scritti_dall_avvio_ = 0;
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)n;
#endif
  }

  std::string destinazione_;
  std::string temporaneo_;
  char* registrato_;
  int fd_;
  [[maybe_unused]] std::size_t scritti_dall_avvio_ = 0;  // read only where the hint exists
  bool completato_ = false;
  bool sostituito_ = false;
};

// The signals of the end held back while it lives.
class FineTrattenuta final : public blocco_cartella {
 private:
  segnali_trattenuti trattenuti_;
};

class blocco_posix final : public blocco_cartella {
 public:
  explicit blocco_posix(int fd) : fd_(fd) {}
  blocco_posix(const blocco_posix&) = delete;
  blocco_posix& operator=(const blocco_posix&) = delete;
  ~blocco_posix() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

// Opens a regular file for reading and gives its status; -1 (and `err`)
// otherwise. Opened without waiting, so that a pipe with no writer is refused
// here instead of holding the program for ever; reads then wait as usual.
int apri_regolare(const std::string& percorso, struct stat& st, errore_file& err) {
  const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    err = {percorso, motivo_da_errno(errno), errno == ENOENT};
    return -1;
  }
  std::string motivo;
  if (::fstat(fd, &st) != 0) {
    motivo = motivo_da_errno(errno);
  } else if (S_ISDIR(st.st_mode)) {
    motivo = motivo_da_errno(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    motivo = "not a regular file (a device, a pipe or a socket)";
  }
  if (!motivo.empty()) {
    err = {percorso, std::move(motivo)};
    ::close(fd);
    return -1;
  }
  const int flag = ::fcntl(fd, F_GETFL);
  if (flag >= 0) ::fcntl(fd, F_SETFL, flag & ~O_NONBLOCK);
  return fd;
}

class file_lettura_posix final : public file_in_lettura {
 public:
  file_lettura_posix(std::string percorso, int fd, std::uint64_t dimensione)
      : percorso_(std::move(percorso)), fd_(fd), dimensione_(dimensione) {}
  file_lettura_posix(const file_lettura_posix&) = delete;
  file_lettura_posix& operator=(const file_lettura_posix&) = delete;
  ~file_lettura_posix() override { ::close(fd_); }

  std::uint64_t dimensione() const override { return dimensione_; }

  bool leggi_a(std::uint64_t offset, void* dati, std::size_t n, std::size_t& letti,
               errore_file& err) override {
    char* p = static_cast<char*>(dati);
    constexpr auto oltre = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    letti = 0;
    while (letti < n && offset + letti < oltre) {
      const std::size_t voluti =
          static_cast<std::size_t>(std::min<std::uint64_t>(n - letti, oltre - offset - letti));
      const ssize_t r = ::pread(fd_, p + letti, voluti, static_cast<off_t>(offset + letti));
      if (r < 0) {
        if (errno == EINTR) continue;
        err = {percorso_, motivo_da_errno(errno)};
        return false;
      }
      if (r == 0) break;
      letti += static_cast<std::size_t>(r);
    }
    return true;
  }

 private:
  std::string percorso_;
  int fd_;
  std::uint64_t dimensione_;
};

// Room for a large file's bytes, made ready in one go: a text of tens of
// megabytes would otherwise take a page fault for every 4 KiB the read first
// touches. The pages are asked for large where the system gives them on
// request, and put in place with one call. Hints: where either is refused
// the read touches the pages itself, as for a small file. False, and
// nothing done, for a file under some megabytes.
bool prepara_memoria(std::string& byte, std::size_t n) {
  constexpr std::size_t da = std::size_t{4} << 20;
  if (n < da) return false;
  byte.reserve(n);
#if defined(MADV_HUGEPAGE) || defined(MADV_POPULATE_WRITE)
  const auto pagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto inizio =
      (reinterpret_cast<std::uintptr_t>(byte.data()) + pagina - 1) / pagina * pagina;
  const auto fine =
      (reinterpret_cast<std::uintptr_t>(byte.data()) + byte.capacity()) / pagina * pagina;
  if (fine <= inizio) return true;
  void* p = reinterpret_cast<void*>(inizio);
  const std::size_t lunghezza = fine - inizio;
#ifdef MADV_HUGEPAGE
  ::madvise(p, lunghezza, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  ::madvise(p, lunghezza, MADV_POPULATE_WRITE);
#endif
#endif
  return true;
}

// Who holds the lock on the folder open at `fd`, as far as the system says
// (Linux lists the locks with their process in /proc/locks): "process N
// (NAME)", or "" when it does not say.
std::string chi_tiene(int fd) {
#ifdef __linux__
  struct stat st;
  if (::fstat(fd, &st) != 0) return {};
  char chiave[64];
  std::snprintf(chiave, sizeof chiave, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::FILE* f = std::fopen("/proc/locks", "re");
  if (f == nullptr) return {};
  std::string chi;
  char riga[256];
  // A bounded read: a machine with a great many locks is not walked to its end.
  for (int n = 0; n < 100000 && chi.empty() && std::fgets(riga, sizeof riga, f) != nullptr; ++n) {
    char tipo[16], modo[16], accesso[16], dove[64];
    long pid = 0;
    if (std::sscanf(riga, "%*s %15s %15s %15s %ld %63s", tipo, modo, accesso, &pid, dove) != 5)
      continue;
    if (std::strcmp(tipo, "FLOCK") != 0 || std::strcmp(dove, chiave) != 0 || pid <= 0 ||
        pid == ::getpid())
      continue;
    chi = "process " + std::to_string(pid);
    char percorso[64];
    std::snprintf(percorso, sizeof percorso, "/proc/%ld/comm", pid);
    if (std::FILE* c = std::fopen(percorso, "re")) {
      char nome[64] = {};
      if (std::fgets(nome, sizeof nome, c) != nullptr) {
        std::string n = nome;
        while (!n.empty() && (n.back() == '\n' || n.back() == '\r')) n.pop_back();
        std::string pulito;
        for (char ch : n) pulito += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f ? '?' : ch;
        if (!pulito.empty()) chi += " (" + pulito + ")";
      }
      std::fclose(c);
    }
  }
  std::fclose(f);
  return chi;
#else
  (void)fd;
  return {};
#endif
}

class file_system_posix final : public file_system {
 public:
  bool esiste(const std::string& percorso) override {
    struct stat st;
    return ::stat(percorso.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool leggi(const std::string& percorso, std::string& byte, errore_file& err) override {
    struct stat st;
    const int fd = apri_regolare(percorso, st, err);
    if (fd < 0) {
      byte = std::string();
      return false;
    }
    auto fallito = [&](std::string motivo) {
      err = {percorso, std::move(motivo)};
      ::close(fd);
      byte = std::string();
      return false;
    };
    const auto troppo = [&](std::uint64_t n) {
      return fallito("too large: " + std::to_string(n) + " bytes, more than the " +
                     std::to_string(limite_lettura >> 20) + " MiB an input file may have");
    };
    if (static_cast<std::uint64_t>(st.st_size) > limite_lettura)
      return troppo(static_cast<std::uint64_t>(st.st_size));
    // Read straight into the string, sized once from the file's size (one
    // byte more, to see the end); a file that grows meanwhile is still read
    // to its end, and held to the same limit. A large file comes instead a
    // piece at a time through a buffer that stays in the cache: sizing the
    // string first would write every byte of its room twice, zeroed and
    // then read over.
    std::size_t letti = 0;
    try {
      const std::size_t capienza =
          st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
      byte.clear();
      const bool a_pezzi = prepara_memoria(byte, capienza);
      constexpr std::size_t pezzo = std::size_t{256} << 10;
      // Left uninitialised: every byte is read into before it is used.
      const std::unique_ptr<char[]> buffer(a_pezzi ? new char[pezzo] : nullptr);
      for (;;) {
        if (!a_pezzi && byte.size() == letti) byte.resize(std::max(capienza, 2 * byte.size()));
        char* const dove = a_pezzi ? buffer.get() : byte.data() + letti;
        ssize_t r = ::read(fd, dove, a_pezzi ? pezzo : byte.size() - letti);
        if (r < 0) {
          if (errno == EINTR) continue;
          return fallito(motivo_da_errno(errno));
        }
        if (r == 0) break;
        if (a_pezzi) byte.append(dove, static_cast<std::size_t>(r));
        letti += static_cast<std::size_t>(r);
        if (letti > limite_lettura) return troppo(letti);
      }
    } catch (const std::bad_alloc&) {
      return fallito(motivo_da_errno(ENOMEM));
    }
    byte.resize(letti);
    ::close(fd);
    return true;
  }

  std::unique_ptr<file_in_scrittura> crea(const std::string& percorso, errore_file& err) override {
    prepara_segnali();
    // The target as it is, not what a symbolic link there points to: the
    // link is replaced by the new file.
    struct stat st;
    if (::lstat(percorso.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        err = {percorso, motivo_da_errno(EISDIR)};
        return nullptr;
      }
      // Only a file (or a link, replaced) is replaced: a device, a pipe or a
      // socket at the name is the system's or another program's, never ours.
      if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        err = {percorso, "not a regular file (a device, a pipe or a socket): not replaced"};
        return nullptr;
      }
      // A file marked read-only (no write permission for anyone) is not
      // replaced, as on Windows, whoever runs the build: root included.
      if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        err = {percorso, "read-only file: " + motivo_da_errno(EACCES)};
        return nullptr;
      }
    }
    // A short name of its own beside the target, whatever the target's
    // length, with the number of the process that writes it.
    std::string modello = prefisso_cartella(percorso) + std::string(prefisso_temporaneo) +
                          pid_esadecimale() + "-XXXXXX";
    segnali_trattenuti trattenuti;
    int fd = ::mkostemp(modello.data(), O_CLOEXEC);
    if (fd < 0) {
      err = {percorso, motivo_da_errno(errno)};
      return nullptr;
    }
    char* registrato = temporanei.registra(modello);
    if (registrato == nullptr) {
      ::close(fd);
      ::unlink(modello.c_str());
      err = {percorso, "too many files being written at once"};
      return nullptr;
    }
    // mkostemp makes the file private; give it the usual permissions.
    mode_t maschera = ::umask(0);
    ::umask(maschera);
    ::fchmod(fd, 0666 & ~maschera);
    return std::make_unique<file_posix>(percorso, std::move(modello), registrato, fd);
  }

  bool rendi_eseguibile(const std::string& percorso, errore_file& err) override {
    mode_t maschera = ::umask(0);
    ::umask(maschera);
    if (::chmod(percorso.c_str(), 0777 & ~maschera) != 0) {
      err = {percorso, motivo_da_errno(errno)};
      return false;
    }
    return true;
  }

  bool cancella(const std::string& percorso, errore_file& err) override {
    if (::unlink(percorso.c_str()) != 0) {
      err = {percorso, motivo_da_errno(errno)};
      return false;
    }
    return true;
  }

  bool di_altro_utente(const std::string& percorso) override {
    struct stat st;
    return ::lstat(percorso.c_str(), &st) == 0 && st.st_uid != ::geteuid();
  }

  bool sposta(const std::string& da, const std::string& a, errore_file& err) override {
    if (::rename(da.c_str(), a.c_str()) != 0) {
      err = {da, motivo_da_errno(errno), errno == ENOENT};
      return false;
    }
    return true;
  }

  bool sincronizza_cartella(const std::string& cartella, errore_file& err) override {
    const int fd =
        ::open(cartella.empty() ? "." : cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      err = {cartella, motivo_da_errno(errno)};
      return false;
    }
    // Some file systems cannot sync a folder: nothing more can be done there.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == EBADF;
    if (!ok) err = {cartella, motivo_da_errno(errno)};
    ::close(fd);
    return ok;
  }

  bool temporaneo_orfano(std::string_view nome) override {
    const std::uint32_t pid = pid_del_temporaneo(nome);
    if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max()) ||
        static_cast<pid_t>(pid) == ::getpid())
      return false;
    // No such process: its writer is gone. A process of another user is
    // alive (EPERM); a number used again since is taken as alive too.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  }

  std::unique_ptr<blocco_cartella> trattieni_fine() override {
    prepara_segnali();
    return std::make_unique<FineTrattenuta>();
  }

  std::unique_ptr<blocco_cartella> togli_se_interrotto(const std::string& percorso) override {
    prepara_segnali();
    return std::make_unique<voce_temporanea<char>>(temporanei, percorso);
  }

  std::unique_ptr<file_in_lettura> apri(const std::string& percorso, errore_file& err) override {
    struct stat st;
    const int fd = apri_regolare(percorso, st, err);
    if (fd < 0) return nullptr;
    return std::make_unique<file_lettura_posix>(percorso, fd,
                                                static_cast<std::uint64_t>(st.st_size));
  }

  bool crea_cartella(const std::string& cartella, errore_file& err) override {
    return crea_cartelle(
        cartella,
        [](const std::string& c) -> livello_cartella {
          if (::mkdir(c.c_str(), 0777) == 0) return {livello_cartella::esito::fatta, {}};
          const int e = errno;
          struct stat st;
          if (::stat(c.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return {livello_cartella::esito::fatta, {}};
            return {livello_cartella::esito::rifiutata, motivo_da_errno(e == EEXIST ? ENOTDIR : e)};
          }
          return {e == ENOENT ? livello_cartella::esito::manca_sopra
                              : livello_cartella::esito::rifiutata,
                  motivo_da_errno(e)};
        },
        err);
  }

  bool elenca(const std::string& cartella, std::vector<std::string>& nomi,
              errore_file& err) override {
    nomi.clear();
    DIR* d = ::opendir(cartella.empty() ? "." : cartella.c_str());
    if (d == nullptr) {
      err = {cartella, motivo_da_errno(errno)};
      return false;
    }
    for (;;) {
      errno = 0;
      const dirent* e = ::readdir(d);
      if (e == nullptr) break;
      const std::string_view n = e->d_name;
      if (n != "." && n != "..") nomi.emplace_back(n);
    }
    const int e = errno;
    ::closedir(d);
    if (e != 0) {
      err = {cartella, motivo_da_errno(e)};
      return false;
    }
    return true;
  }

  std::unique_ptr<blocco_cartella> blocca_cartella(
      const std::string& cartella, presa modo, std::chrono::milliseconds attesa,
      const std::function<void(const std::string&)>& in_attesa, errore_file& err) override {
    // An advisory lock on the folder itself: the system gives it back when
    // the program ends however it ends, and the folder gets no lock file.
    // Opened for reading only, so a reader needs no more than to see the
    // folder; whoever can read it can also hold it, hence the bounded wait.
    const std::string nome = cartella.empty() ? "." : cartella;
    int fd = ::open(nome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      err = {cartella, motivo_da_errno(errno)};
      return nullptr;
    }
    const int tipo = modo == presa::esclusiva ? LOCK_EX : LOCK_SH;
    if (::flock(fd, tipo | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        if (in_attesa) in_attesa(chi_tiene(fd));
        // Asked again every few milliseconds until the time is up: flock
        // itself has no time limit.
        const auto fine = std::chrono::steady_clock::now() + attesa;
        int rc;
        for (;;) {
          rc = ::flock(fd, tipo | LOCK_NB);
          if (rc == 0 || (errno != EWOULDBLOCK && errno != EINTR)) break;
          if (std::chrono::steady_clock::now() >= fine) break;
          ::usleep(20000);
        }
        if (rc != 0) {
          const int e = errno;
          if (e == EWOULDBLOCK) {
            const std::string chi = chi_tiene(fd);
            err = {cartella,
                   "held by another run" + (chi.empty() ? std::string() : " (" + chi + ")") +
                       " for more than " +
                       std::to_string(
                           std::chrono::duration_cast<std::chrono::seconds>(attesa).count()) +
                       " s (--wait SECONDS waits longer)"};
            err.occupata = true;
          } else {
            err = {cartella, motivo_da_errno(e)};
          }
          ::close(fd);
          return nullptr;
        }
      } else if (errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS) {
        err = {cartella, motivo_da_errno(errno)};
        ::close(fd);
        return nullptr;
      }
      // A file system without locks (some network shares): the run goes on.
    }
    return std::make_unique<blocco_posix>(fd);
  }
};

class finestra_posix final : public finestra_sistema {
 public:
  void mostra_attesa(std::string_view) override { std::cout << "Attendere" << std::endl; }
  void messaggio(std::string_view titolo, std::string_view testo) override {
    std::cerr << titolo << ":" << testo << std::endl;
    if (::isatty(STDIN_FILENO)) {
      std::cerr << "[OK: premere Invio]" << std::flush;
      std::string riga;
      std::getline(std::cin, riga);
    }
  }
  void chiudi() override {}
};

}  // namespace

std::unique_ptr<file_system> file_system_nativo() { return std::make_unique<file_system_posix>(); }
std::unique_ptr<finestra_sistema> finestra_nativa() { return std::make_unique<finestra_posix>(); }

std::string percorso_eseguibile() {
  std::string buf(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

bool scrivi_uscita(std::string_view testo) {
  return std::fwrite(testo.data(), 1, testo.size(), stdout) == testo.size() &&
         std::fflush(stdout) == 0;
}

std::string cartella_eseguibile() {
  const std::string buf = percorso_eseguibile();
  if (buf.empty()) return ".";
  auto pos = buf.rfind('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return buf.substr(0, pos);
}

void stdio_binario() {}

void scritture_su_pipe_chiusa_falliscono() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
