// The write floor of a build, as a program of its own: it writes files of
// the given sizes the conventional way (a temporary file beside the target,
// the bytes, fsync, rename over the target) and deletes files, in the order
// given, from bytes it already holds in memory: one buffer of 1 MB, written
// again and again. It does not ask the system to start writing a file out
// while more of it is written, as the build does: on a disk that makes the
// same files cost less (bench/README.md has the figures).
//
//   sb_pavimento FOLDER +NAME:SIZE… -NAME…
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char buf[1 << 20];

int fallito(const std::string& cosa) {
  std::fprintf(stderr, "sb_pavimento: %s: %s\n", cosa.c_str(), std::strerror(errno));
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sb_pavimento FOLDER +NAME:SIZE... -NAME...\n");
    return 64;
  }
  std::memset(buf, 'x', sizeof buf);
  const std::string cartella = argv[1];
  for (int k = 2; k < argc; ++k) {
    const std::string op = argv[k];
    if (op.size() < 2) return 64;
    if (op[0] == '-') {
      const std::string f = cartella + "/" + op.substr(1);
      if (::unlink(f.c_str()) != 0) return fallito(f);
      continue;
    }
    const auto due_punti = op.rfind(':');
    if (op[0] != '+' || due_punti == std::string::npos) return 64;
    const std::string f = cartella + "/" + op.substr(1, due_punti - 1);
    unsigned long long resto = std::strtoull(op.c_str() + due_punti + 1, nullptr, 10);
    std::string tmp = f + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fallito(tmp);
    while (resto > 0) {
      const std::size_t n = resto < sizeof buf ? static_cast<std::size_t>(resto) : sizeof buf;
      ssize_t w = ::write(fd, buf, n);
      if (w <= 0) return fallito(tmp);
      resto -= static_cast<unsigned long long>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) return fallito(tmp);
    if (::rename(tmp.c_str(), f.c_str()) != 0) return fallito(f);
  }
  return 0;
}
