#include "reader/piano.hpp"

#include <algorithm>
#include <limits>

#include "model/arrotonda.hpp"
#include "model/valori_cella.hpp"
#include "reader/testo.hpp"

namespace reader {
namespace {

constexpr std::int64_t punti_massimi = 1000000;

// Computes the points up to `fino` (never past M − 2, so points M − 1 and
// M stay empty), straight (k = 0) or curved by k. False once a point's index
// reaches `limite`: the point at `limite` is still computed, as the point
// is computed before the index is tested.
bool avanza(model::tracciato& t, stato_piano& p, std::int64_t fino, double k, bool curvo,
            std::int64_t limite) {
  const std::int64_t ultimo = std::min(fino, t.M() - 2);
  const std::int64_t j = p.indice_tracciato;
  if (j > ultimo) return true;
  const std::int64_t fine = std::min(ultimo, std::max(j, limite));
  t.avanza(fine, k, curvo);
  p.indice_tracciato = fine + 1;
  return fine < limite;
}

bool estendi(model::tracciato& t, stato_piano& p, std::int64_t fino, double k, bool curvo) {
  return avanza(t, p, fino, k, curvo, punti_massimi);
}

// Sets the gradient in force in the cells from the first not yet set up to
// `fino` (excluded), and in that first cell even where `fino` lies before it.
void metti_pendenza(model::stato_build& s, stato_piano& p, std::int64_t fino) {
  const std::int64_t fine = std::max(fino, p.indice_pendenza + 1);
  model::riempi_celle(s, &model::cella::pendenza, model::impacca_pendenza(p.pendenza_corrente),
                      model::registro_diagnostiche::riempimento::pendenza, p.indice_pendenza, fine,
                      p.riga_pendenza);
  p.indice_pendenza = fine;
}

}  // namespace

bool curvatura_di(std::string_view parola, double& k) {
  static constexpr struct {
    char cifra;
    double valore;
  } tabella[] = {{'1', 0.0001}, {'2', 0.0002}, {'3', 0.0004},
                 {'4', 0.001},  {'5', 0.002},  {'6', 0.003}};
  for (const auto& v : tabella) {
    if (parola.find(v.cifra) != std::string_view::npos) {
      k = v.valore;
      if (contiene_nc(parola, "s")) k = -k;
      return true;
    }
  }
  return false;
}

void punti_iniziali(model::stato_build& s) { s.piano.punti_iniziali(); }

bool curva(model::stato_build& s, stato_piano& p, std::string_view parola, std::int32_t inizio,
           std::int32_t lunghezza) {
  double k;
  if (!curvatura_di(parola, k)) return false;
  if (!estendi(s.piano, p, inizio, 0.0, false)) return false;
  return estendi(s.piano, p, static_cast<std::int64_t>(inizio) + lunghezza, k, true);
}

void pendenza(model::stato_build& s, stato_piano& p, std::int32_t posizione, std::int32_t valore) {
  std::int64_t c = model::R(posizione / 50.0);
  if (c > 0) metti_pendenza(s, p, c);
  p.pendenza_corrente = valore;
}

void completa_pendenza(model::stato_build& s, stato_piano& p) {
  metti_pendenza(s, p, s.celle.D() - 2);
}

void completa_piano(model::stato_build& s, stato_piano& p) {
  avanza(s.piano, p, s.piano.M() - 2, 0.0, false, std::numeric_limits<std::int64_t>::max());
}

}  // namespace reader
