// The warnings of the authors' tools: keys "W1", "W2", … in order.
#include "model/codici.hpp"

namespace model {

std::span<const voce_codice> codici_avviso() { return {}; }

}  // namespace model
