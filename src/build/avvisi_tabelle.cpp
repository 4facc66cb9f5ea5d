// W8: what the compiled cells hold that nobody means: stretches of the route
// with speed limit 0 or adhesion 0. The cells are read off the build's own
// tables; the row responsible is found by spreading the rows again as the
// train run compiler spreads them.
#include "build/avvisi_interno.hpp"
#include "model/arrotonda.hpp"
#include "model/codici.hpp"

namespace build::avvisi {
namespace {

// For every cell, the row whose value it holds (-1: none, the value held
// before the first row).
struct diffusione {
  std::int64_t indice = 0;
  std::int64_t tenuto = -1;
  std::vector<std::int64_t> valore_di;
  explicit diffusione(std::int64_t celle) : valore_di(static_cast<std::size_t>(celle), -1) {}
  void scrivi() {
    if (indice >= 0 && indice < static_cast<std::int64_t>(valore_di.size()))
      valore_di[static_cast<std::size_t>(indice)] = tenuto;
    ++indice;
  }
};

std::string km(std::int64_t m) {
  std::string resto = std::to_string(m % 1000);
  return std::to_string(m / 1000) + "." + std::string(3 - resto.size(), '0') + resto;
}

}  // namespace

void avvisi_tabelle(const lettura& t, const model::stato_build& s, std::vector<model::diagnostica>& out) {
  // Only a train run the build reads to its end step has its fills to the
  // end: not one it stops in, nor one it does not compile.
  const bool finito = s.registro.treno_finito;
  if (!t.generale || !s.celle.esiste() || !finito) return;
  const std::int64_t D = s.celle.D();

  diffusione vel(D + 1), ade(D + 1);
  std::int64_t prima_vel = -1, prima_ade = -1;
  for (std::size_t ri = 0; ri < t.righe.size(); ++ri) {
    const riga_letta& r = t.righe[ri];
    const bool intervallo = r.g == genere::velocita || r.g == genere::aderenza;
    const bool posto = intervallo || r.g == genere::segnale || r.g == genere::rallentamento ||
                       r.g == genere::abbattimento || r.g == genere::stazione;
    if (!posto) continue;
    if (r.item.empty()) break;
    const double margine = r.g == genere::stazione ? 800.0 : 100.0;
    // The position check: the build reads no further.
    if ((static_cast<double>(r.item[0].valore) + margine) / 50.0 > static_cast<double>(D)) break;
    if (!intervallo) continue;
    if (r.item.size() < 2) break;
    diffusione& f = r.g == genere::velocita ? vel : ade;
    std::int64_t& primo = r.g == genere::velocita ? prima_vel : prima_ade;
    if (primo == -1) primo = static_cast<std::int64_t>(ri);
    const std::int64_t n = model::R(static_cast<double>(r.item[0].valore) / 50.0);
    if (n > 0) {
      do {
        if (f.indice >= D) break;
        f.scrivi();
      } while (f.indice < n);
    }
    f.tenuto = static_cast<std::int64_t>(ri);
  }
  for (diffusione* f : {&vel, &ade}) {
    do {
      f->scrivi();
    } while (f->indice < D - 2);
  }

  const auto& celle = s.celle.celle();
  for (int quale = 0; quale < 2; ++quale) {
    const bool v = quale == 0;
    const diffusione& f = v ? vel : ade;
    const std::string parola = v ? "velocita" : "aderenza";
    const std::string cosa = v ? "speed limit" : "adhesion";
    std::int64_t a = 0;
    while (a <= D - 3) {
      auto zero = [&](std::int64_t i) {
        const model::cella& c = celle[static_cast<std::size_t>(i)];
        return (v ? c.velocita : c.aderenza) == 0;
      };
      if (!zero(a)) {
        ++a;
        continue;
      }
      const std::int64_t chi = f.valore_di[static_cast<std::size_t>(a)];
      std::int64_t b = a;
      while (b + 1 <= D - 3 && zero(b + 1) && f.valore_di[static_cast<std::size_t>(b + 1)] == chi) ++b;
      const std::string tratto = cosa + " 0 from km " + km(a * 50) + " to km " + km((b + 1) * 50) + " (cells " +
                                 std::to_string(a) + " to " + std::to_string(b) + ")";
      model::diagnostica d;
      if (chi >= 0) {
        const riga_letta& r = t.righe[static_cast<std::size_t>(chi)];
        const model::intervallo chiave = t.esaminati[r.esame].dove;
        const model::intervallo it = r.item[1].dove;
        // A value taken from the next line is shown at the row's own keyword.
        const bool altrove = t.linee.di(it.inizio) != t.linee.di(chiave.inizio);
        d = avviso("W8", t, riga_da(t, chiave.inizio), altrove || it.vuoto() ? chiave : it,
                   tratto + ": this row's " + cosa + " " + cita(t.byte.substr(it.inizio, it.fine - it.inizio)) +
                       (altrove ? ", taken from line " + std::to_string(linea_num(t, it.inizio)) + "," : "") +
                       (v ? " is 0 in steps of 5 km/h" : " is 0 in its byte"));
      } else if (const std::int64_t primo = v ? prima_vel : prima_ade; primo >= 0) {
        const riga_letta& r = t.righe[static_cast<std::size_t>(primo)];
        d = avviso("W8", t, riga_da(t, t.esaminati[r.esame].dove.inizio), r.item[0].dove,
                   tratto + ": the first '" + parola + "' row is at " + std::to_string(r.item[0].valore) +
                       " m, and the cells before it keep 0");
        aiuto(d, "begin with a row at position 0: '" + parola + ", 0, …'");
      } else {
        d = avviso("W8", t, riga_da(t, t.item_generale.inizio), t.item_generale,
                   tratto + ": the train run has no '" + parola + "' row");
        aiuto(d, "add '" + parola + "' rows, the first at position 0");
      }
      d.posizione = a * 50;
      d.cella = a;
      out.push_back(std::move(d));
      a = b + 1;
    }
  }
}

}  // namespace build::avvisi
