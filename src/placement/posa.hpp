// What the placements share to say why a point item was not placed.
#pragma once

#include <cstdint>
#include <string>

#include "placement/placement.hpp"

namespace placement {

// An item whose cell is not free: `chi` names it ("signal at 900 m",
// "slowdown at 900 m: its warning cell"); the message goes on with the cell
// and what holds it, or says that the cell lies outside the table.
esito_posa cella_presa(const model::stato_build& s, model::codice c, std::int64_t cella,
                       const std::string& chi, std::string aiuto);

}  // namespace placement
