// The values packed into the cell fields, each packing beside its reading:
// the placement rules pack them, the authors' tools take them apart. The
// names of the kinds of point item live here too, once.
#pragma once

#include <cstdint>

#include "model/arrotonda.hpp"
#include "model/percorso.hpp"

namespace model {

// ---- kinds of point item ------------------------------------------------

// How a kind of point item is called: in a sentence ("a signal"), in a table
// ("signal") and as a JSON key ("signal"). Unknown kinds give nullptr.
struct nome_elemento_cella {
  const char* con_articolo;
  const char* nome;
  const char* chiave;
};
const nome_elemento_cella* nome_elemento(std::uint8_t elemento);

// ---- signals -------------------------------------------------------------

// A digit pair s·10 + d (dato1 to dato3), computed on the low 16 bits.
inline std::int16_t impacca_coppia(std::int64_t s, std::int64_t d) {
  return basso16(basso16(s) * 10 + basso16(d));
}
// The aspect word rapp·10 + sx·3 + dx (dato4).
inline std::int16_t impacca_aspetto(std::int64_t rapp, std::int64_t sx, std::int64_t dx) {
  return basso16(basso16(rapp) * 10 + basso16(sx) * 3 + basso16(dx));
}
struct segnale {
  int s[3], d[3];
  int rapp, sx, dx;
};
segnale spacchetta_segnale(const cella& c);

// ---- speed indicator boards -------------------------------------------------

// R(left × 20 + right / 5) into a 16-bit field; false when it does not fit.
bool impacca_velocita_cartello(std::int64_t sinistra, std::int64_t destra, std::int16_t& out);
struct coppia_cartello {
  int sinistra, destra;
};
inline coppia_cartello spacchetta_velocita_cartello(std::int16_t dato) {
  return {dato / 20, dato % 20 * 5};
}
// Stripes left·10 + right (dato4).
inline std::int16_t impacca_strisce(std::int64_t sinistra, std::int64_t destra) {
  return basso16(basso16(sinistra) * 10 + basso16(destra));
}
inline coppia_cartello spacchetta_strisce(std::int16_t dato4) { return {dato4 / 10, dato4 % 10}; }

// ---- speed limit and gradient -------------------------------------------------

// The speed byte holds the limit in steps of 5 km/h: R(limit / 5), and the
// limit does not fit when that falls outside 0..255.
inline bool impacca_limite(std::int64_t kmh, std::uint8_t& out) {
  std::int64_t v = R(static_cast<double>(kmh) / 5.0);
  if (v < 0 || v > 255) return false;
  out = static_cast<std::uint8_t>(v);
  return true;
}
inline int kmh(const cella& c) { return c.velocita * 5; }
// The gradient byte holds per mille + 100, on its low 8 bits.
inline std::uint8_t impacca_pendenza(std::int64_t per_mille) { return basso8(per_mille + 100); }
inline int pendenza(const cella& c) { return static_cast<int>(c.pendenza) - 100; }

}  // namespace model
