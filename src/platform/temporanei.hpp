// The temporary files a program is writing, for the handler that removes them
// when the program is told to end. Plain strings in a fixed table of atomic
// places, so that a signal handler (or the thread of a console control
// handler) walks it without taking a lock or allocating. One per platform
// implementation; `Char` is the platform's path character.
#pragma once

#include <algorithm>
#include <atomic>
#include <new>
#include <string_view>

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

}  // namespace platform
