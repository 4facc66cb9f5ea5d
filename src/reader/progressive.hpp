// Puts the three kilometric references (slots 81 to 83) in their fixed order.
#pragma once

#include <array>

#include "model/stazioni.hpp"

namespace reader {

// `origine`, when given, receives for each of slots 81 to 83 the slot (0, 1, 2 for
// 81, 82, 83) its reference came from, or -1 where it was emptied.
void progressive_ordina(model::tabella_stazioni& t, std::array<int, 3>* origine = nullptr);

}  // namespace reader
