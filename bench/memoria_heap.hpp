// The heap the benchmarks' program holds: this program replaces operator new
// and delete (memoria_heap.cpp) to count the bytes in use and their peak.
#pragma once

#include <cstdint>
#include <string_view>

namespace banco {

std::int64_t heap_in_uso();
// The most in use at once since the last reset.
std::int64_t heap_picco();
void azzera_picco_heap();

// The process's resident memory: a value in kB from /proc/self/status
// ("VmRSS", "VmHWM"; -1 where there is none), and the reset of the
// high-water mark to the current resident size.
long stato_kb(std::string_view campo);
void azzera_picco_residente();

}  // namespace banco
