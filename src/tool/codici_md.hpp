// The codes table as a Markdown page (docs/codes.md), for authors who read
// the guide rather than ask `scenario-tool explain`.
#pragma once

#include <string>

namespace tool {

std::string codici_in_markdown();

}  // namespace tool
