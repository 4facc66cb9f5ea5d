// Placing the line's and the run's point items and ranges into the track
// cells, the validation pass that completes them, and the competition codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/stato.hpp"

namespace placement {

// What a placement gives back: success, or the code it failed with, the cell
// concerned, and the diagnostic's message and help line, written here from
// the position, the cell and what held it.
struct esito_posa {
  model::codice codice = model::nessun_codice;
  std::int64_t cella = -1;
  std::string messaggio;
  std::string aiuto;
  bool riuscita() const { return codice == model::nessun_codice; }
};

// Mountain sections so far: only the previous section's end is needed.
struct stato_montagne {
  std::int64_t numero = 0;
  std::int32_t fine_precedente = 0;
};

// The values of each kind of row, named as the row gives them (a value not
// given is 0, as an empty item reads).
struct montagna {
  std::int32_t inizio = 0, fine = 0, tipo = 0;
};
struct indicatori_v_max {
  std::int32_t posizione = 0, vas = 0, vbs = 0, vcs = 0, strisces = 0, vad = 0, vbd = 0, vcd = 0,
               strisced = 0;
};
struct segnale {
  std::int32_t posizione = 0, sx = 0, s1 = 0, s2 = 0, s3 = 0, rapp = 0, dx = 0, d1 = 0, d2 = 0,
               d3 = 0, tempo = 0;
};
struct rallentamento {
  std::int32_t x = 0, v = 0, l = 0, f_tt = 0, f_ta = 0, d_v = 0;
};

// Marks one mountain section. It cannot fail.
esito_posa memo_montagna(model::stato_build& s, stato_montagne& m, const montagna& r);

// Places one speed indicator board: code 21 when its cell is taken, 25 when
// a speed value does not fit 16 bits (a read failure of the row's position).
esito_posa memo_indicatori_v_max(model::stato_build& s, const indicatori_v_max& r);

// Places one indicator sign with its text in slot `posto_cartello`, which it
// counts down; code 6 when the cell is taken or no slot is left.
esito_posa memo_cartello(model::stato_build& s, std::int32_t p, std::string_view testo,
                         std::int32_t& posto_cartello);

// Places one signal and its four approach marks; code 16 when its cell is taken.
esito_posa memo_segnale(model::stato_build& s, const segnale& r);

// Places one slowdown; codes 17 to 20.
esito_posa memo_rallentamento(model::stato_build& s, const rallentamento& r);

// Places one code reduction read from the train run; code 7 when its cell is
// taken or outside the table.
esito_posa memo_abbattimento(model::stato_build& s, std::int32_t p, std::int32_t c);

// The validation pass: automatic code reductions around slowdowns; codes 11
// to 13 are recorded and the pass goes on.
void validazione(model::stato_build& s);

// The competition codes of the code text built from the scenario code and name.
std::int32_t codice_gara_og(const model::stato_build& s);
std::int32_t codice_gara_st(const model::stato_build& s);

// Checks the reserved places and stores the fixed values and both codes.
// Returns 0, or 1250 / 1251 when a reserved place was taken (nothing stored then
// beyond what the steps before the check stored).
std::int32_t memorizza_codici(model::stato_build& s);

// "a signal", "a station stop", ...: what a cell holds, in a sentence.
std::string tipo_di(std::uint8_t elemento);
// "at 900 m": where a row's position puts it, in a message.
std::string a_metri(std::int64_t p);

}  // namespace placement
