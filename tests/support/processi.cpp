// Running programs for the tests, on POSIX systems: the tests that run the
// executables as processes are not built for Windows.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/fixture.hpp"

namespace prova {
namespace {

// In a child process: becomes the program.
[[noreturn]] void diventa(const std::string& programma, const std::vector<std::string>& args) {
  // argv holds programma itself, then args, then a terminating null; _exit(127) is reached only
  // when execv fails.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(programma.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(programma.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

int esegui(const std::string& programma, const std::vector<std::string>& args, std::string* out,
           std::string* err, const std::string& cartella) {
  // Output goes through temporary files so that neither pipe can fill up.
  cartella_temporanea tmp;
  // Both files live in tmp, which is removed when esegui returns, after the parent has read them
  // back.
  std::string fo = (tmp.path() / "out").string(), fe = (tmp.path() / "err").string();
  pid_t pid = ::fork();
  if (pid == 0) {
    // Runs in the child only: a folder that cannot be entered ends it with 127, the same status as
    // a failed exec.
    if (!cartella.empty() && ::chdir(cartella.c_str()) != 0) ::_exit(127);
    FILE* o = std::freopen(fo.c_str(), "w", stdout);
    FILE* e = std::freopen(fe.c_str(), "w", stderr);
    // stdin is /dev/null, so a program that reads input sees end of file at once.
    FILE* i = std::freopen("/dev/null", "r", stdin);
    (void)o;
    (void)e;
    (void)i;
    diventa(programma, args);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out) *out = leggi_file(fo);
  if (err) *err = leggi_file(fe);
  // A normal exit gives its code; a signal gives 128 plus its number, e.g. 137 for SIGKILL (9).
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

pid_t avvia(const std::string& programma, const std::vector<std::string>& args,
            const std::string& err) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // In the child, stderr goes to the file err, created or truncated with mode 0644, and stdout
    // and stdin go to /dev/null; the parent returns at once and reaps the pid with aspetta.
    int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int nulla = ::open("/dev/null", O_RDWR);
    if (fd < 0 || nulla < 0) ::_exit(127);
    ::dup2(fd, 2);
    ::dup2(nulla, 1);
    ::dup2(nulla, 0);
    diventa(programma, args);
  }
  return pid;
}

int aspetta(pid_t pid) {
  int status = 0;
  // Retries waitpid until it reports the child.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr const char* setpriv = "/usr/bin/setpriv";

std::optional<std::vector<std::string>> come_utente_normale() {
  // When not running as root the prefix is empty, so the program runs as it is; as root without an
  // executable setpriv the result is nullopt.
  if (::geteuid() != 0) return std::vector<std::string>{};
  if (::access(setpriv, X_OK) != 0) return std::nullopt;
  // Sets uid and gid 65534 and clears supplementary groups; "--" ends setpriv's own options, so
  // the program's arguments reach the program.
  return std::vector<std::string>{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
                                  "--"};
}

int esegui_come_utente(const std::string& programma, const std::vector<std::string>& args,
                       std::string* out, std::string* err) {
  // Both an empty prefix and nullopt run the program directly. As root the call becomes setpriv
  // with the prefix, programma and args, e.g. setpriv --reuid=65534 --regid=65534 --clear-groups
  // -- prog a b.
  std::vector<std::string> parole = come_utente_normale().value_or(std::vector<std::string>{});
  if (parole.empty()) return esegui(programma, args, out, err);
  const std::string primo = parole.front();
  parole.erase(parole.begin());
  parole.push_back(programma);
  parole.insert(parole.end(), args.begin(), args.end());
  return esegui(primo, parole, out, err);
}

void cedi_a_utente(const std::filesystem::path& p) {
  if (::geteuid() != 0) return;
  if (::chown(p.c_str(), 65534, 65534) != 0) return;
  std::error_code ec;
  // lchown changes links themselves rather than their targets; the walk stops at the first entry
  // that cannot be changed.
  for (auto& e : std::filesystem::recursive_directory_iterator(p, ec)) {
    if (::lchown(e.path().c_str(), 65534, 65534) != 0) return;
  }
}

}  // namespace prova
