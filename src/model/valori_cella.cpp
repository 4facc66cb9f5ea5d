/*
 * Gives each kind of point item its names, splits a signal cell's packed fields back into digits,
 * and packs a speed board value, the range checked before the narrowing to 16 bits.
 */
#include "model/valori_cella.hpp"

namespace model {

// A switch picks a row of the static table, so the pointer stays valid for the whole run. Both
// code reduction kinds share the sentence name "a code reduction".
const nome_elemento_cella* nome_elemento(std::uint8_t e) {
  static constexpr nome_elemento_cella nomi[] = {
      {"nothing", "none", "none"},
      {"a signal", "signal", "signal"},
      {"the end of a slowdown", "slowdown end", "slowdown_end"},
      {"the start of a slowdown", "slowdown start", "slowdown_start"},
      {"a slowdown warning", "slowdown warning", "slowdown_warning"},
      {"a slowdown warning zone", "warning zone", "warning_zone"},
      {"a speed indicator board", "speed indicator board", "speed_board"},
      {"a station stop", "station stop", "station_stop"},
      {"a mountain marker", "mountain marker", "mountain_marker"},
      {"a code reduction", "code reduction", "code_reduction"},
      {"a code reduction", "code reduction <= 0", "code_reduction_zero"},
      {"an indicator sign", "indicator sign", "indicator_sign"},
  };
  switch (e) {
    case el_nessuno:
      return &nomi[0];
    case el_segnale:
      return &nomi[1];
    case el_fine_rallentamento:
      return &nomi[2];
    case el_inizio_rallentamento:
      return &nomi[3];
    case el_avviso_rallentamento:
      return &nomi[4];
    case el_zona_avviso:
      return &nomi[5];
    case el_indicatore_vmax:
      return &nomi[6];
    case el_fermata:
      return &nomi[7];
    case el_montagna:
      return &nomi[8];
    case el_abbattimento:
      return &nomi[9];
    case el_abbattimento_nullo:
      return &nomi[10];
    case el_cartello:
      return &nomi[11];
    default:
      return nullptr;
  }
}

// Integer division undoes the packing. For example, dato4 = 47 gives rapp 4, then sx = 7 / 3 = 2
// and dx = 7 % 3 = 1.
segnale spacchetta_segnale(const cella& c) {
  segnale g{};
  const std::int16_t coppie[3] = {c.dato1, c.dato2, c.dato3};
  for (int k = 0; k < 3; ++k) {
    g.s[k] = coppie[k] / 10;
    g.d[k] = coppie[k] % 10;
  }
  g.rapp = c.dato4 / 10;
  g.sx = c.dato4 % 10 / 3;
  g.dx = c.dato4 % 10 % 3;
  return g;
}

bool impacca_velocita_cartello(std::int64_t sinistra, std::int64_t destra, std::int16_t& out) {
  // For example, left 3 and right 50 give 60 + 10 = 70, which unpacks as 70 / 20 = 3 and 70 % 20 ×
  // 5 = 50. On false, `out` keeps its old value.
  std::int64_t v = R(static_cast<double>(sinistra * 20) + static_cast<double>(destra) / 5.0);
  if (v < INT16_MIN || v > INT16_MAX) return false;
  out = static_cast<std::int16_t>(v);
  return true;
}

}  // namespace model
