// The two texts given the wrong way round: a line description named as the
// train run and a train run named as the line description. The build would
// compile each as the other and report a heap of faults that all come of the
// swap; one error says what happened instead.
#pragma once

#include "checks/controllo.hpp"

namespace checks {

// When the line description reads as a train run and the train run as a line
// description (most of their rows are the other text's), puts the one error
// that says so in `e` as its only diagnostic, and returns true.
bool testi_scambiati(const testi_autore& t, esito_controllo& e);

}  // namespace checks
