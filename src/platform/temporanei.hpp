// The temporary files a program is writing, for the handler that removes them
// when the program is told to end. Plain strings in a fixed table of atomic
// places, so that a signal handler (or the thread of a console control
// handler) walks it without taking a lock or allocating. One per platform
// implementation; `Char` is the platform's path character.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

template <class Char>
class registro_temporanei {
 public:
  static constexpr int posti = 64;

  // Enters a copy of `percorso`; nullptr when memory or the table is full.
  Char* registra(std::basic_string_view<Char> percorso) {
    Char* copia = new (std::nothrow) Char[percorso.size() + 1];
    if (copia == nullptr) return nullptr;
    std::copy(percorso.begin(), percorso.end(), copia);
    copia[percorso.size()] = Char{};
    for (auto& posto : posti_) {
      Char* vuoto = nullptr;
      if (posto.compare_exchange_strong(vuoto, copia)) return copia;
    }
    delete[] copia;
    return nullptr;
  }

  // Takes out a copy given by `registra` (nullptr: nothing to do).
  void togli(Char* copia) {
    if (copia == nullptr) return;
    for (auto& posto : posti_) {
      Char* atteso = copia;
      if (posto.compare_exchange_strong(atteso, nullptr)) break;
    }
    delete[] copia;
  }

  // Calls `f` on every path in the table; safe inside a signal handler when
  // `f` is.
  template <class F>
  void per_ognuno(F&& f) const noexcept {
    for (auto& posto : posti_) {
      if (const Char* p = posto.load()) f(p);
    }
  }

 private:
  std::atomic<Char*> posti_[posti] = {};
};

// A path entered in a table for as long as it lives: a file the program
// removes when told to end meanwhile.
template <class Char>
class voce_temporanea final : public blocco_cartella {
 public:
  voce_temporanea(registro_temporanei<Char>& registro, std::basic_string_view<Char> percorso)
      : registro_(registro), registrato_(registro.registra(percorso)) {}
  voce_temporanea(const voce_temporanea&) = delete;
  voce_temporanea& operator=(const voce_temporanea&) = delete;
  ~voce_temporanea() override { registro_.togli(registrato_); }

 private:
  registro_temporanei<Char>& registro_;
  Char* registrato_;
};

// Temporary files are named ".tmp-", the number of the process writing them
// in eight hexadecimal digits, "-" and a suffix of their own: a later run
// tells a leftover of a run that was killed from a file still being written.
constexpr std::string_view prefisso_temporaneo = ".tmp-";

// The process number in a temporary file's name; 0 when `nome` is not one of
// this program's temporary files.
inline std::uint32_t pid_del_temporaneo(std::string_view nome) {
  if (nome.substr(0, prefisso_temporaneo.size()) != prefisso_temporaneo) return 0;
  nome.remove_prefix(prefisso_temporaneo.size());
  if (nome.size() < 10 || nome[8] != '-') return 0;
  std::uint32_t pid = 0;
  for (char c : nome.substr(0, 8)) {
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) return 0;
    pid = pid * 16 + static_cast<std::uint32_t>(v);
  }
  return pid;
}

}  // namespace platform
