// The train run compiler: the general data, the speed limits and adhesion
// spread over the cells, stations, signals, slowdowns and code reductions,
// and the end step with the kilometric reference check.
#include <cstdint>
#include <limits>
#include <optional>

#include "model/arrotonda.hpp"
#include "model/valori_cella.hpp"
#include "placement/placement.hpp"
#include "reader/compila.hpp"
#include "reader/lettura_testo.hpp"
#include "reader/testo.hpp"

namespace reader {
namespace {

using model::R;

// A value held over a range of cells (speed limit or adhesion) and the first
// cell still to receive it.
struct riempimento {
  std::int64_t tenuto = 0;
  std::int64_t indice = 0;
  std::optional<std::size_t> riga;  // keyword of the row that gave `tenuto`
  std::optional<riga_e_item> dove;  // that row and its value, for a value that does not fit
  // The value held before it, and its row: the check spreads it instead
  // where `tenuto` does not fit the cells.
  std::int64_t tenuto_prima = 0;
  std::optional<std::size_t> riga_prima;
  std::optional<riga_e_item> dove_prima;
  model::registro_diagnostiche::riempimento tipo = {};  // which fill, for the record
  std::uint8_t model::cella::*campo = nullptr;          // the cell field it fills
};

bool in_32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

struct compilatore_treno : lettura_testo {
  riempimento velocita, aderenza;
  std::int64_t stazione = 1;  // slot of the next station
  std::int64_t stazione_prima = 1;
  std::int32_t posto_cartello;

  compilatore_treno(model::stato_build& st, testi_scenario& ts, std::int32_t posto)
      : lettura_testo(st, ts, ts.treno, model::fonte_codice::treno), posto_cartello(posto) {
    velocita.tipo = model::registro_diagnostiche::riempimento::velocita;
    velocita.campo = &model::cella::velocita;
    aderenza.tipo = model::registro_diagnostiche::riempimento::aderenza;
    aderenza.campo = &model::cella::aderenza;
  }

  // A row's fill stops before the last cell; the end step's fill writes any
  // cell of the table. The first cell still to fill is written even where
  // `fino` lies before it. False, with nothing written, when the value held
  // does not fit the cells.
  bool riempi(riempimento& f, std::int64_t fino, bool fino_all_ultima = false) {
    std::int64_t fine = std::max(fino, f.indice + 1);
    if (!fino_all_ultima) fine = std::min(fine, s.celle.D());
    if (fine <= f.indice) return true;
    std::uint8_t valore = 0;
    if (!impacca(f, valore) && s.celle.valida(f.indice)) return false;
    model::riempi_celle(s, f.campo, valore, f.tipo, f.indice, fine, f.riga);
    f.indice = fine;
    return true;
  }
  // The value held, packed for its cell field; false when it does not fit.
  static bool impacca(const riempimento& f, std::uint8_t& out) {
    if (f.tipo == model::registro_diagnostiche::riempimento::velocita)
      return model::impacca_limite(f.tenuto, out);
    out = model::basso8(f.tenuto);
    return true;
  }

  // A value that does not fit its cell field is the fault of the row that
  // gave it. The check records it there and spreads the value before it
  // instead, as if that row had not been written.
  bool riempi_o_riprendi(riempimento& f, std::int64_t fino, bool fino_all_ultima = false) {
    if (riempi(f, fino, fino_all_ultima)) return true;
    if (!s.registro.riprendi) return false;
    registra_lettura(dettagli{2, {}, {}, f.dove});
    s.registro.fermato = true;
    f.tenuto = f.tenuto_prima;
    f.riga = f.riga_prima;
    f.dove = f.dove_prima;
    return riempi(f, fino, fino_all_ultima);
  }

  passo riga_intervallo(riempimento& f) {
    std::int32_t p, v;
    if (!r.leggi(p) || !r.leggi(v)) return lettura_fallita();
    const model::intervallo valore = r.ultimo();
    if (!posizione_valida(p)) return passo::fine_testo;
    std::int64_t n = R(p / 50.0);
    if (n > 0 && !riempi_o_riprendi(f, n)) return lettura_fallita(dettagli{2, {}, {}, f.dove});
    f.tenuto_prima = f.tenuto;
    f.riga_prima = f.riga;
    f.dove_prima = f.dove;
    f.tenuto = v;
    f.riga = inizio_parola;
    if (s.registro.attivo)
      f.dove = riga_e_item{estensione_riga(proprio.byte, inizio_parola, valore.fine), valore};
    return passo::avanti;
  }

  passo riga_segnale() {
    std::int32_t v[11];
    model::intervallo primo;
    if (!leggi_valori(r, v, primo)) return lettura_fallita();
    if (!posizione_valida(v[0])) return passo::fine_testo;
    nomina_riga(primo);
    return dopo_riga(placement::memo_segnale(s, {.posizione = v[0],
                                                 .sx = v[1],
                                                 .s1 = v[2],
                                                 .s2 = v[3],
                                                 .s3 = v[4],
                                                 .rapp = v[5],
                                                 .dx = v[6],
                                                 .d1 = v[7],
                                                 .d2 = v[8],
                                                 .d3 = v[9],
                                                 .tempo = v[10]}),
                     v[0]);
  }

  passo riga_rallentamento() {
    std::int32_t v[6];
    model::intervallo primo;
    if (!leggi_valori(r, v, primo)) return lettura_fallita();
    if (!posizione_valida(v[0])) return passo::fine_testo;
    nomina_riga(primo);
    return dopo_riga(
        placement::memo_rallentamento(
            s, {.x = v[0], .v = v[1], .l = v[2], .f_tt = v[3], .f_ta = v[4], .d_v = v[5]}),
        v[0]);
  }

  // After a signal or a slowdown: its own code ends the phase, and so does
  // any code an earlier row left in the word (its origin is then kept: it is
  // the cause). The check, which reads on past the line description's code
  // 15, marks the row where the build stops; the row itself is read as the
  // build reads it.
  passo dopo_riga(const placement::esito_posa& e, std::int32_t posizione) {
    passo p = passo::avanti;
    if (!e.riuscita()) {
      p = chiudi_con(e, posizione);
    } else if (s.codice_errore > 0) {
      t.treno.cancellato = true;
      s.posizione_errore = posizione;
      ferma_qui(posizione);
      return passo::fine;
    }
    const auto& reg = s.registro;
    if (reg.riprendi && reg.linea_oltre && !reg.fermato && !reg.treno_fermato) ferma_qui(posizione);
    return p;
  }
  void ferma_qui(std::int32_t posizione) {
    s.registro.treno_fermato = inizio_riga;
    s.registro.posizione_fermato = posizione;
  }

  passo riga_abbattimento() {
    std::int32_t v[2];
    model::intervallo primo;
    if (!leggi_valori(r, v, primo)) return lettura_fallita();
    if (!posizione_valida(v[0])) return passo::fine_testo;
    nomina_riga(primo);
    const placement::esito_posa e = placement::memo_abbattimento(s, v[0], v[1]);
    return e.riuscita() ? passo::avanti : chiudi_con(e, v[0]);
  }

  passo riga_stazione();
  passo campi_stazione(model::voce_stazione& v);
  passo area_stazione(model::voce_stazione& v, std::int32_t p, std::int32_t lunghezza,
                      std::int64_t j);
  passo fermata_stazione(const model::voce_stazione& v, std::int32_t p, model::intervallo primo,
                         std::int64_t j, const std::string& a);

  // Code 2, found at the end, at the kilometric reference row that gave the
  // slot its values: its position, or else its kilometric value.
  void registra_progressiva(const model::voce_stazione& v,
                            const model::registro_diagnostiche::riga_progressiva& r) {
    model::diagnostica& x = model::registra(s, model::c_progressiva_non_multipla);
    x.testo = model::testo_sorgente::linea;
    x.posizione = v.valore1;
    x.oltre = s.registro.riprendi && !s.registro.fine_raggiunta();
    if (r.letta) {
      x.riga = r.riga;
      x.item = v.valore1 % 50 != 0 ? r.posizione : r.valore;
    } else {
      x.riga = x.item = {};
    }
    const std::string scritto =
        model::scritto(s.registro.testo(model::testo_sorgente::linea), x.item);
    x.messaggio =
        "kilometric reference: " + (scritto.empty() ? std::string("a value") : scritto + " m") +
        " is not a multiple of 50 m (position and kilometric value must be)";
    x.note.push_back(
        {true, "round the position and the kilometric value to a multiple of 50 m", {}, {}});
  }

  // The general data: one or three numbers into the train's and the
  // signalling slot's fields.
  passo leggi_in(auto& campo) { return r.leggi(campo) ? passo::avanti : lettura_fallita(); }
  passo riga_frenata() { return leggi_in(s.tabella[model::voce_treno].valore1); }
  passo riga_vetture() { return leggi_in(s.tabella[model::voce_treno].valore3); }
  passo riga_sabbia() { return leggi_in(s.tabella[model::voce_segnalamento].intero1); }
  passo riga_orologio() {
    model::voce_stazione& segn = s.tabella[model::voce_segnalamento];
    passo q = leggi_in(segn.intero3);
    if (q == passo::avanti) q = leggi_in(segn.intero4);
    if (q == passo::avanti) q = leggi_in(segn.intero5);
    return q;
  }
  passo riga_velocita() { return riga_intervallo(velocita); }
  passo riga_aderenza() { return riga_intervallo(aderenza); }

  // The record slot each kind writes before it can stop, and the station
  // count, undone by the check.
  int voce_di(genere g) const {
    switch (g) {
      case genere::massa:
      case genere::vetture:
        return model::voce_treno;
      case genere::orologio:
      case genere::sabbia:
        return model::voce_segnalamento;
      case genere::stazione:
        return model::tabella_stazioni::valida(stazione) ? static_cast<int>(stazione) : -1;
      default:
        return -1;
    }
  }
  void salva_proprio() { stazione_prima = stazione; }
  void annulla_proprio() { stazione = stazione_prima; }

  // The rows of the train run, in the order they are tested, in any case.
  using tipo = tipo_riga<compilatore_treno>;
  static const std::array<tipo, 10> righe;

  void passo_finale() {
    t.treno.cancellato = true;
    const std::int64_t limite = s.celle.D() - 2;
    if (!riempi_o_riprendi(velocita, limite, true))
      return void(lettura_fallita(dettagli{2, {}, {}, velocita.dove}));
    riempi(aderenza, limite, true);
    s.registro.treno_finito = s.registro.fine_raggiunta();
    for (int slot :
         {model::voce_progressiva_tre, model::voce_progressiva_due, model::voce_progressiva_uno}) {
      const model::voce_stazione& v = s.tabella[slot];
      if (v.valore1 % 50 != 0 || v.valore2 % 50 != 0) {
        s.codice_errore = model::c_progressiva_non_multipla;
        s.origine = {};
        registra_progressiva(v, s.registro.progressive[slot - model::voce_progressiva_tre]);
      }
    }
  }

  void esegui() {
    if (!t.treno.presente || !t.treno.leggibile) return void(lettura_fallita());
    // Passes over the free text up to the general section.
    do {
      if (!leggi_item()) return void(lettura_fallita());
    } while (!r.fine() && !contiene_nc(item, "[generale]"));
    if (letta && contiene_nc(item, "[generale]")) generale_trovato();

    for (;;) {
      if (r.fine()) break;
      if (!leggi_item()) return void(lettura_fallita());
      if (r.fine()) break;
      bool fallita;
      if (!salta_trattini(fallita)) {
        if (fallita) return void(lettura_fallita());
        break;
      }
      parola_letta();
      passo p = smista_riga(*this, righe);
      if (p == passo::fine) return;
      if (p == passo::fine_testo) break;
    }
    passo_finale();
  }
};

constexpr std::array<compilatore_treno::tipo, 10> compilatore_treno::righe{{
    {genere::massa, &compilatore_treno::riga_frenata},
    {genere::vetture, &compilatore_treno::riga_vetture},
    {genere::velocita, &compilatore_treno::riga_velocita},
    {genere::aderenza, &compilatore_treno::riga_aderenza},
    {genere::orologio, &compilatore_treno::riga_orologio},
    {genere::sabbia, &compilatore_treno::riga_sabbia},
    {genere::segnale, &compilatore_treno::riga_segnale},
    {genere::rallentamento, &compilatore_treno::riga_rallentamento},
    {genere::abbattimento, &compilatore_treno::riga_abbattimento},
    {genere::stazione, &compilatore_treno::riga_stazione},
}};
static_assert(in_ordine(compilatore_treno::righe));

passo compilatore_treno::riga_stazione() {
  const parole troppe{
      "too many stations: this one would reach the slots of the indicator signs",
      "the stations and the indicator signs share 79 slots: remove stations or signs"};
  model::voce_stazione* rv = s.tabella.voce(stazione);
  if (rv == nullptr) return chiudi_con(model::c_stazioni_troppe, {}, troppe);
  model::voce_stazione& v = *rv;
  const std::int64_t j = stazione;

  if (!r.leggi(v.valore3)) return lettura_fallita();
  const std::int32_t p = v.valore3;
  const model::intervallo primo = r.ultimo();
  if (!posizione_valida(p, 800.0)) return passo::fine_testo;
  const std::string a = "station " + placement::a_metri(p);
  if (p % 50 != 0) {
    return chiudi_con_posizione(
        model::c_stazione_passo, p,
        {a + ": its position is not a multiple of 50 m",
         aiuto_multiplo("round the station's position to a multiple of 50 m", p, 50)});
  }
  std::int32_t lunghezza;
  if (!r.leggi(v.tipo_stazione) || !r.leggi(lunghezza)) return lettura_fallita();
  if (lunghezza % 100 != 0) {
    return chiudi_con_posizione(
        model::c_stazione_lunghezza, p,
        {a + ": its length " + scritto(3) + " m is not a multiple of 100 m",
         aiuto_multiplo("round the station's length to a multiple of 100 m", lunghezza, 100)},
        {3});
  }
  if (const passo q = campi_stazione(v); q != passo::avanti) return q;
  if (const passo q = area_stazione(v, p, lunghezza, j); q != passo::avanti) return q;
  if (v.tipo_stazione < 25) {
    if (const passo q = fermata_stazione(v, p, primo, j, a); q != passo::avanti) return q;
  }
  if (j > 1) {
    const model::voce_stazione& prima = s.tabella[static_cast<int>(j - 1)];
    if (static_cast<std::int64_t>(v.valore1) - 350 < prima.valore2) {
      // The two areas by their metres, so that the author sees by how much.
      const std::int64_t scarto = static_cast<std::int64_t>(v.valore1) - prima.valore2;
      const std::string fine_prima = std::to_string(prima.valore2) + " m";
      return chiudi_con_posizione(
          model::c_stazioni_vicine, p,
          {a + ": its area, from " + std::to_string(v.valore1) + " m, " +
               (scarto < 0 ? "overlaps the previous station's area, which ends at " + fine_prima
                           : "begins " + std::to_string(scarto) +
                                 " m after the previous station's area ends at " + fine_prima) +
               " (at least 350 m after it)",
           "move the station to " + std::to_string(std::int64_t{p} + 350 - scarto) +
               " m or beyond, or shorten one of the two"});
    }
  }
  stazione = j + 1;
  if (stazione >= posto_cartello) return chiudi_con(model::c_stazioni_troppe, {}, troppe);
  return passo::avanti;
}

// The station row's fields after its length, as written, up to its name; the
// time of day as seconds, which must fit 32 bits.
passo compilatore_treno::campi_stazione(model::voce_stazione& v) {
  if (!r.leggi(v.opzione) || !r.leggi(v.byte4) || !r.leggi(v.byte3) || !r.leggi(v.intero1) ||
      !r.leggi(v.intero2) || !r.leggi(v.byte1) || !r.leggi(v.intero3) || !r.leggi(v.intero4) ||
      !r.leggi(v.intero5) || !r.leggi(v.byte2))
    return lettura_fallita();
  std::int32_t ore, minuti, secondi;
  if (!r.leggi(ore) || !r.leggi(minuti) || !r.leggi(secondi)) return lettura_fallita();
  const std::int64_t orario = (static_cast<std::int64_t>(ore) * 60 + minuti) * 60 + secondi;
  if (!in_32(orario)) return lettura_fallita();
  v.orario = static_cast<std::int32_t>(orario);
  if (!r.leggi_stringa(v.testo)) return lettura_fallita();
  return passo::avanti;
}

// Start and end of the station area, by type, each stored as soon as it is
// computed, and then the end extension flag cleared: a value beyond 32 bits
// stops the row with what was stored before it (and the flag as read).
passo compilatore_treno::area_stazione(model::voce_stazione& v, std::int32_t p,
                                       std::int32_t lunghezza, std::int64_t j) {
  const std::uint8_t tipo = v.tipo_stazione;
  const bool estremi_pieni = tipo >= 5 && tipo <= 8;
  const std::int64_t inizio =
      static_cast<std::int64_t>(p) - (estremi_pieni ? lunghezza : lunghezza / 2);
  if (!in_32(inizio)) return lettura_fallita();
  v.valore1 = static_cast<std::int32_t>(inizio);
  std::int64_t fine;
  if (tipo == 5 || tipo == 6) {
    fine = static_cast<std::int64_t>(p) + 150;
  } else if (tipo == 7 || tipo == 8) {
    fine = static_cast<std::int64_t>(p) + lunghezza;
  } else {
    fine = static_cast<std::int64_t>(p) + lunghezza / 2 + (v.byte3 != 0 ? 50 : 0);
  }
  if (!in_32(fine)) return lettura_fallita();
  v.valore2 = static_cast<std::int32_t>(fine);
  if (estremi_pieni) v.byte3 = 0;
  if (lunghezza < 600) v.byte4 = 0;
  if (j == 1) {
    v.byte3 = 0;
    v.byte4 = 0;
  }
  return passo::avanti;
}

// The cells before the area's end: the four warning cells (not for types 5
// and 6) and the stop cell, which must lie on the route.
passo compilatore_treno::fermata_stazione(const model::voce_stazione& v, std::int32_t p,
                                          model::intervallo primo, std::int64_t j,
                                          const std::string& a) {
  const std::int64_t base = static_cast<std::int64_t>(v.valore2) / 50;
  if (v.tipo_stazione != 5 && v.tipo_stazione != 6) {
    for (std::int64_t k = 1; k <= 4; ++k) {
      std::int64_t u = base - k - 1;
      if (u > 1) {
        if (model::cella* c = s.celle.at(u)) c->preavviso = static_cast<std::uint8_t>(80 + k);
      }
    }
  }
  const std::int64_t u = base - 1;
  model::cella* c = u > 1 ? s.celle.at(u) : nullptr;
  if (c == nullptr) {
    s.origine.cella = u;
    return chiudi_con(model::c_fermata_fuori, {1, p, u},
                      {a + ": its stop cell would be cell " + std::to_string(u) +
                           ", which is not between cell 2 and the last cell",
                       "move the station within the route"});
  }
  c->elemento = model::el_fermata;
  nomina_riga(primo);
  s.registro.prendi(u);
  c->dato1 = model::basso16(j);
  return passo::avanti;
}

}  // namespace

void compila_treno(model::stato_build& s, testi_scenario& t, std::int32_t posto_cartello) {
  compilatore_treno c(s, t, posto_cartello);
  c.esegui();
}

}  // namespace reader
