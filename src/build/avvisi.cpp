/*
 * Gives aggiungi_avvisi a body that appends nothing to `out`.
 */
#include "build/avvisi.hpp"

namespace build {

void aggiungi_avvisi(std::string_view, std::string_view, const model::stato_build&,
                     std::vector<model::diagnostica>&) {}

}  // namespace build
