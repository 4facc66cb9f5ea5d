// `scenario-tool plot`: a compiled scenario drawn as one SVG picture, the
// plan of the line above and the profile along the route below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "model/stato.hpp"
#include "platform/platform.hpp"

namespace tool {

// On the system's files, or through `fs` (a test's own).
int verbo_plot(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int verbo_plot(std::span<const std::string> args, platform::file_system& fs, std::ostream& out,
               std::ostream& err);

// A place marked on the picture: a diagnostic of the text being edited.
struct segno_anteprima {
  std::int64_t metri = 0;  // from the route origin
  std::size_t riga = 0;    // 0-based line of its row in the text
  int gravita = 1;         // 1 error, 2 warning, 3 note
  std::string testo;       // UTF-8
};

// The picture of a build just made in memory (a check's state), with the
// marks on the profile and, where it reaches them, on the plan. Each mark is
// an element of class "segno" with its line in "data-line".
std::string disegna_anteprima(const model::stato_build& s,
                              const std::vector<segno_anteprima>& segni);

}  // namespace tool
