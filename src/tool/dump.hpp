// `scenario-tool dump`: one of the three binary files of a build, decoded
// into a readable table, or into JSON for other tools.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "platform/platform.hpp"

namespace tool {

// On the system's files, or through `fs` (a test's own).
int verbo_dump(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int verbo_dump(std::span<const std::string> args, platform::file_system& fs, std::ostream& out,
               std::ostream& err);

}  // namespace tool
