// The codes table and the table of row kinds as Markdown pages
// (docs/codes.md, docs/rows.md), for authors who read the guide rather than
// ask `scenario-tool explain`.
#pragma once

#include <string>

namespace tool {

std::string codici_in_markdown();
std::string righe_in_markdown();
// What a letter of a row kind's `letture` reads, for authors ("a whole
// number, stored in 8 bits (0 to 255)").
std::string letto_come(char w);

}  // namespace tool
