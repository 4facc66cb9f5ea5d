/*
 * Counts the heap bytes in use and their peak by replacing the global operator new and delete.
 * Each block is counted at malloc's usable size, so a free subtracts exactly what its allocation
 * added. Callers reset both peaks before a measured step and read them after it.
 */
#include "memoria_heap.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {

std::atomic<std::int64_t> in_uso{0};
std::atomic<std::int64_t> picco{0};

}  // namespace

namespace banco {

std::int64_t heap_in_uso() { return in_uso.load(); }
std::int64_t heap_picco() { return picco.load(); }
// The peak restarts from what is in use now, so a later peak minus the in-use reading taken before
// the step is what the step added.
void azzera_picco_heap() { picco = in_uso.load(); }

long stato_kb(std::string_view campo) {
  std::ifstream f("/proc/self/status");
  std::string l;
  while (std::getline(f, l)) {
    // The name must be followed by ':', so "VmHWM" never matches a longer field that starts with
    // it; stol skips the spaces and stops at " kB".
    if (l.compare(0, campo.size(), campo) == 0 && l.size() > campo.size() && l[campo.size()] == ':')
      return std::stol(l.substr(campo.size() + 1));
  }
  return -1;
}

void azzera_picco_residente() {
  std::ofstream f("/proc/self/clear_refs");
  // On Linux, writing "5" resets VmHWM to the current VmRSS.
  f << "5";
}

}  // namespace banco

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  const auto k = static_cast<std::int64_t>(malloc_usable_size(p));
  const std::int64_t v = in_uso.fetch_add(k) + k;
  std::int64_t m = picco.load();
  // On failure, compare_exchange_weak reloads m, and the loop retries until the peak is at least
  // v.
  while (v > m && !picco.compare_exchange_weak(m, v)) {
  }
  return p;
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  in_uso.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
