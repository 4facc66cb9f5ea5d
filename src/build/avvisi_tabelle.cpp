// W8: what the compiled cells hold that nobody means: stretches of the route
// with speed limit 0 or adhesion 0. The cells are read off the build's own
// tables, and the row responsible off the build's record of which row gave
// each cell its value.
#include <unordered_map>

#include "build/avvisi_interno.hpp"
#include "model/arrotonda.hpp"
#include "model/codici.hpp"

namespace build::avvisi {
namespace {

std::string km(std::int64_t m) {
  std::string resto = std::to_string(m % 1000);
  return std::to_string(m / 1000) + "." + std::string(3 - resto.size(), '0') + resto;
}

using riempimento = model::registro_diagnostiche::riempimento;

// The row whose value each cell holds, as the build recorded it while it
// spread the values; the rows read here by where their keywords start.
struct chi_riempie {
  const model::stato_build& s;
  // (One keyword item may start a speed limit row and an adhesion row.)
  std::unordered_map<std::size_t, std::int64_t> riga_a[2];

  chi_riempie(const lettura& t, const model::stato_build& stato) : s(stato) {
    for (std::size_t ri = 0; ri < t.righe.size(); ++ri) {
      const riga_letta& r = t.righe[ri];
      if (r.g == genere::velocita || r.g == genere::aderenza)
        riga_a[r.g == genere::velocita ? 0 : 1].emplace(t.esaminati[r.esame].dove.inizio, static_cast<std::int64_t>(ri));
    }
  }

  // The row read here that gave cell i its value in fill q; -1 for none.
  std::int64_t di(riempimento q, std::int64_t i) const {
    const auto o = s.registro.riempita_da(q, i);
    if (!o) return -1;
    const auto& m = riga_a[q == riempimento::velocita ? 0 : 1];
    const auto it = m.find(*o);
    return it == m.end() ? -1 : it->second;
  }

  // The first row of each fill the build read: the first cell it gave its value.
  std::int64_t prima(riempimento q, std::int64_t D) const {
    for (std::int64_t i = 0; i <= D; ++i) {
      if (const std::int64_t c = di(q, i); c >= 0) return c;
    }
    return -1;
  }
};

// The warning for cells a to b at 0 in the speed limit (v) or adhesion fill:
// at the row `chi` that gave them their value; without one, at the fill's
// first row `primo` when the cells lie before it, else at the general section.
model::diagnostica avviso_tratto(const lettura& t, bool v, std::int64_t chi, std::int64_t primo, std::int64_t a,
                                 std::int64_t b) {
  const std::string parola = v ? "velocita" : "aderenza";
  const std::string cosa = v ? "speed limit" : "adhesion";
  const std::string tratto = cosa + " 0 from km " + km(a * 50) + " to km " + km((b + 1) * 50) + " (cells " +
                             std::to_string(a) + " to " + std::to_string(b) + ")";
  model::diagnostica d;
  if (chi >= 0) {
    const riga_letta& r = t.righe[static_cast<std::size_t>(chi)];
    const model::intervallo chiave = t.esaminati[r.esame].dove;
    const model::intervallo it = r.item[1].dove;
    // A value taken from the next line is shown at the row's own keyword.
    const bool altrove = t.linee.di(it.inizio) != t.linee.di(chiave.inizio);
    d = avviso(model::w_tratto_a_zero, t, riga_da(t, chiave.inizio), altrove || it.vuoto() ? chiave : it,
               tratto + ": this row's " + cosa + " " + cita(t.byte.substr(it.inizio, it.fine - it.inizio)) +
                   (altrove ? ", taken from line " + std::to_string(linea_num(t, it.inizio)) + "," : "") +
                   (v ? " is 0 in steps of 5 km/h" : " is 0 in its byte"));
  } else if (primo >= 0) {
    const riga_letta& r = t.righe[static_cast<std::size_t>(primo)];
    d = avviso(model::w_tratto_a_zero, t, riga_da(t, t.esaminati[r.esame].dove.inizio), r.item[0].dove,
               tratto + ": the first '" + parola + "' row is at " + std::to_string(r.item[0].valore) +
                   " m, and the cells before it keep 0");
    aiuto(d, "begin with a row at position 0: '" + parola + ", 0, …'");
  } else {
    d = avviso(model::w_tratto_a_zero, t, riga_da(t, t.item_generale.inizio), t.item_generale,
               tratto + ": the train run has no '" + parola + "' row");
    aiuto(d, "add '" + parola + "' rows, the first at position 0");
  }
  d.posizione = a * 50;
  d.cella = a;
  return d;
}

}  // namespace

void avvisi_tabelle(const lettura& t, const model::stato_build& s, std::vector<model::diagnostica>& out) {
  // Only a train run the build reads to its end step has its fills to the
  // end: not one it stops in, nor one it does not compile.
  const bool finito = s.registro.treno_finito;
  if (!t.generale || !s.celle.esiste() || !finito) return;
  const std::int64_t D = s.celle.D();
  const chi_riempie chi_di(t, s);
  const std::int64_t prima_vel = chi_di.prima(riempimento::velocita, D);
  const std::int64_t prima_ade = chi_di.prima(riempimento::aderenza, D);

  const auto& celle = s.celle.celle();
  for (int quale = 0; quale < 2; ++quale) {
    const bool v = quale == 0;
    const riempimento q = v ? riempimento::velocita : riempimento::aderenza;
    auto zero = [&](std::int64_t i) {
      const model::cella& c = celle[static_cast<std::size_t>(i)];
      return (v ? c.velocita : c.aderenza) == 0;
    };
    // Each stretch of cells at 0 that one row gave its value, one warning.
    std::int64_t a = 0;
    while (a <= D - 3) {
      if (!zero(a)) {
        ++a;
        continue;
      }
      const std::int64_t chi = chi_di.di(q, a);
      std::int64_t b = a;
      while (b + 1 <= D - 3 && zero(b + 1) && chi_di.di(q, b + 1) == chi) ++b;
      out.push_back(avviso_tratto(t, v, chi, v ? prima_vel : prima_ade, a, b));
      a = b + 1;
    }
  }
}

}  // namespace build::avvisi
