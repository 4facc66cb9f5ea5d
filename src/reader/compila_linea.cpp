// The line description compiler: the general section, the ordering of the
// kilometric references, then the body rows (curves, gradients, mountain
// sections, speed indicator boards, indicator signs) and the end fills.
#include <cstdint>
#include <limits>

#include "model/arrotonda.hpp"
#include "placement/placement.hpp"
#include "reader/compila.hpp"
#include "reader/lettura_testo.hpp"
#include "reader/piano.hpp"
#include "reader/progressive.hpp"
#include "reader/testo.hpp"

namespace reader {
namespace {

using model::R;

constexpr std::int32_t lunghezza_massima = 1000000;

struct compilatore_linea : lettura_testo {
  bool tabelle_create = false;
  // Reading state of the body.
  stato_piano piano;
  placement::stato_montagne montagne;
  std::int32_t posto_cartello = model::primo_cartello;
  model::registro_diagnostiche::riga_progressiva progressive_lette[3];

  compilatore_linea(model::stato_build& st, testi_scenario& ts)
      : lettura_testo(st, ts, ts.linea, model::fonte_codice::linea) {}

  // --- general section -------------------------------------------------

  passo lunghezza() {
    std::int32_t l;
    if (!r.leggi(l)) return lettura_fallita();
    s.tabella[model::voce_treno].valore2 = l;
    // A negative length would leave no cell 1 and no plan point 1.
    if (l > lunghezza_massima || l < 0) {
      return chiudi_con(model::c_lunghezza_fuori, dettagli{1},
                        {"route length " + std::to_string(l) + " m" +
                             (l < 0 ? " is negative" : " is above the maximum of 1000000 m"),
                         "write a route length between 0 and 1000000 m"});
    }
    s.celle.crea(model::ultima_cella_per(l));
    s.registro.dimensiona(model::ultima_cella_per(l));
    if (s.flag_tracciato != 0) s.piano.crea(static_cast<std::int64_t>(l) + 7000, s.uscita_piano);
    tabelle_create = true;
    return passo::avanti;
  }

  template <int slot>
  passo terna() {
    model::voce_stazione& v = s.tabella[slot];
    if (!r.leggi(v.valore1)) return lettura_fallita();
    const model::intervallo posizione = r.ultimo();
    if (!r.leggi(v.valore2)) return lettura_fallita();
    const model::intervallo valore = r.ultimo();
    if (!r.leggi(v.valore3)) return lettura_fallita();
    // The row that gave the slot its values, for code 2 at the end.
    auto& riga = progressive_lette[slot - model::voce_progressiva_tre];
    riga = {true,
            estensione_riga(proprio.byte, inizio_parola, std::max(r.posizione(), r.fine_ultimo())),
            posizione, valore};
    return passo::avanti;
  }

  // A background value, into its field of the scenario slot.
  template <std::int32_t model::voce_stazione::*campo>
  passo sfondo() {
    if (!r.leggi(s.tabella[model::voce_scenario].*campo)) return lettura_fallita();
    return passo::avanti;
  }

  passo ripetizione() {
    model::voce_stazione& v = s.tabella[model::voce_segnalamento];
    if (!r.leggi(v.valore1) || !r.leggi(v.valore2)) return lettura_fallita();
    const std::string aiuto = "round the position to a multiple of 50 m";
    if (v.valore1 % 50 != 0) {
      return chiudi_con(
          model::c_ripetizione_uno, dettagli{1},
          {"first signal repetition position " + scritto(1) + " m is not a multiple of 50 m",
           aiuto_multiplo(aiuto, v.valore1, 50)});
    }
    if (v.valore2 % 50 != 0) {
      return chiudi_con(
          model::c_ripetizione_due, dettagli{2},
          {"second signal repetition position " + scritto(2) + " m is not a multiple of 50 m",
           aiuto_multiplo(aiuto, v.valore2, 50)});
    }
    if (contiene(item, "4")) {
      v.valore3 = 4;
    } else if (contiene(item, "9")) {
      v.valore3 = 9;
    } else {
      return chiudi_con(model::c_ripetizione_codici, {},
                        {"signal repetition keyword \"" + scritto(0) +
                             "\" holds neither \"4\" nor \"9\" (the number of codes)",
                         "write \"4\" or \"9\" in the keyword, for 4 or 9 codes"});
    }
    if (v.valore2 == 0) v.valore3 = 0;
    return passo::avanti;
  }

  // The record slot each kind writes before it can stop, undone by the check.
  int voce_di(genere g) const {
    switch (g) {
      case genere::progressiva_tre:
        return model::voce_progressiva_tre;
      case genere::progressiva_due:
        return model::voce_progressiva_due;
      case genere::progressiva_uno:
        return model::voce_progressiva_uno;
      case genere::sfondo_uno:
      case genere::sfondo_due:
      case genere::sfondo_tre:
        return model::voce_scenario;
      case genere::ripetizione:
        return model::voce_segnalamento;
      case genere::lunghezza:
        return model::voce_treno;
      default:
        return -1;
    }
  }

  // The general rows, in the order they are tested. Only the route length
  // is recognised in any case; the others match case-sensitively.
  using tipo = tipo_riga<compilatore_linea>;
  static const std::array<tipo, 8> righe_generali;

  // --- body ---------------------------------------------------------------

  passo riga_pendenza() {
    std::int32_t p, g;
    if (!r.leggi(p) || !r.leggi(g)) return lettura_fallita();
    if (!posizione_valida(p)) return passo::fine_testo;
    pendenza(s, piano, p, g);
    piano.riga_pendenza = inizio_parola;
    return passo::avanti;
  }

  // Without the plan a curve row is no row: its keyword is passed over as
  // if it had not matched, and the next kinds are tested on it.
  passo riga_curva() {
    if (s.flag_tracciato == 0) return passo::avanti;
    std::int32_t inizio, lunghezza;
    if (!r.leggi(inizio) || !r.leggi(lunghezza)) return lettura_fallita();
    if (!posizione_valida(inizio)) return passo::fine_testo;
    if (!curva(s, piano, item, inizio, lunghezza)) {
      // Of the code's two causes, the one of this row: a keyword with a
      // kind is read, so the plan ran out of points.
      double k;
      if (curvatura_di(item, k)) {
        return chiudi_con(model::c_curva_storta, {},
                          {"curve row: the plan passes point 1000000 (one a metre) here, at " +
                               scritto(1) + " m and its length " + scritto(2) + " m",
                           "the plan holds 1000000 metres: end the curve rows before it"});
      }
      return chiudi_con(model::c_curva_storta, {},
                        {"curve row: its keyword \"" + scritto(0) +
                             "\" holds none of the digits 1 to 6, the curve's kind",
                         "write the curve's kind, a digit 1 to 6, in its keyword"});
    }
    return passo::avanti;
  }

  passo riga_montagna() {
    std::int32_t inizio, fine, tipo;
    if (!r.leggi(inizio) || !r.leggi(fine) || !r.leggi(tipo)) return lettura_fallita();
    if (!posizione_valida(inizio)) return passo::fine_testo;
    return dopo_posa(
        placement::memo_montagna(s, montagne, {.inizio = inizio, .fine = fine, .tipo = tipo}),
        inizio);
  }

  passo riga_indicatori() {
    std::int32_t v[9];
    model::intervallo primo;
    if (!leggi_valori(r, v, primo)) return lettura_fallita();
    if (!posizione_valida(v[0])) return passo::fine_testo;
    nomina_riga(primo);
    const placement::esito_posa e = placement::memo_indicatori_v_max(s, {.posizione = v[0],
                                                                         .vas = v[1],
                                                                         .vbs = v[2],
                                                                         .vcs = v[3],
                                                                         .strisces = v[4],
                                                                         .vad = v[5],
                                                                         .vbd = v[6],
                                                                         .vcd = v[7],
                                                                         .strisced = v[8]});
    if (e.codice == model::c_lettura_fallita) return lettura_fallita(dettagli{1});
    return dopo_posa(e, v[0]);
  }

  // After a mountain section or a board: a code ends the compilation.
  passo dopo_posa(const placement::esito_posa& e, std::int32_t posizione) {
    return e.riuscita() ? passo::avanti : chiudi_con(e, posizione);
  }

  passo riga_cartello() {
    std::int32_t p;
    if (!r.leggi(p)) return lettura_fallita();
    const model::intervallo primo = r.ultimo();
    if (!r.leggi_stringa(item)) return lettura_fallita();
    if (!posizione_valida(p)) return passo::fine_testo;
    nomina_riga(primo);
    const placement::esito_posa e = placement::memo_cartello(s, p, item, posto_cartello);
    return e.riuscita() ? passo::avanti : chiudi_con(e, p);
  }

  // The body rows, in the order they are tested, in any case. Curves are
  // read only while the plan is built.
  static const std::array<tipo, 5> righe_corpo;

  // --- the whole text -----------------------------------------------------

  // Reads items up to the one that opens the general section. False, with
  // its code, when the text ends or cannot be read before it.
  bool cerca_generale() {
    for (;;) {
      if (!leggi_item()) {
        lettura_fallita();
        return false;
      }
      if (r.fine()) {
        chiudi_con(model::c_senza_generale, {},
                   {"no \"[generale]\" item: the general section was not found",
                    "begin the general section with a row \"[generale]\""});
        return false;
      }
      if (contiene_nc(item, "[generale]")) return true;
    }
  }

  // The rows of the general section, up to the item that closes it or the
  // end of the text. False when a code ends the compilation.
  bool leggi_generale() {
    for (;;) {
      if (r.fine()) return true;
      if (!leggi_item()) return lettura_fallita(), false;
      if (r.fine()) return true;
      for (int k = 0; k < trattini_generale; ++k) {
        if (!contiene(item, "-")) continue;
        trattino_passato(sezione::generale);
        if (!r.leggi_stringa(item)) return lettura_fallita(), false;
      }
      parola_letta();
      if (smista_riga(*this, righe_generali) == passo::fine) return false;
      if (chiude_generale(item)) return true;
    }
  }

  // The kilometric references in order; each slot keeps the row that gave
  // its values, wherever the ordering moved them.
  void ordina_progressive() {
    std::array<int, 3> origine{};
    progressive_ordina(s.tabella, &origine);
    for (std::size_t k = 0; k < 3; ++k) {
      if (origine[k] >= 0)
        s.registro.progressive[k] = progressive_lette[static_cast<std::size_t>(origine[k])];
    }
  }

  // The body rows, up to the end of the text or the row that ends it early.
  // False when a code ends the compilation.
  bool leggi_corpo() {
    passo p = passo::avanti;
    while (p == passo::avanti) {
      if (r.fine()) break;
      if (!leggi_item()) return lettura_fallita(), false;
      if (r.fine()) break;
      bool fallita;
      if (!salta_trattini(fallita)) {
        if (fallita) return lettura_fallita(), false;
        break;
      }
      parola_letta();
      p = smista_riga(*this, righe_corpo);
      if (p == passo::fine) return false;
    }
    return true;
  }

  bool esegui() {
    if (!t.linea.presente) {
      segna(model::c_linea_mancante, {}, {"the line description does not exist", {}});
      return false;
    }
    if (!t.linea.leggibile) {
      lettura_fallita();
      return false;
    }
    if (!cerca_generale()) return false;
    generale_trovato();
    if (!leggi_generale()) return false;
    if (!tabelle_create) {
      // Without a route length there is no table to compile into.
      chiudi_con(model::c_senza_lunghezza, {},
                 {"the general section has no route length row (\"lunghezza percorso, L\")",
                  "add a row \"lunghezza percorso, L\" to the general section"});
      return false;
    }
    ordina_progressive();
    if (s.flag_tracciato != 0) punti_iniziali(s);
    if (!leggi_corpo()) return false;
    // End-of-text step, also after code 15.
    t.linea.cancellato = true;
    completa_pendenza(s, piano);
    if (s.flag_tracciato != 0) completa_piano(s, piano);
    return true;
  }
};

constexpr std::array<compilatore_linea::tipo, 8> compilatore_linea::righe_generali{{
    {genere::lunghezza, &compilatore_linea::lunghezza},
    {genere::progressiva_tre, &compilatore_linea::terna<model::voce_progressiva_tre>},
    {genere::progressiva_due, &compilatore_linea::terna<model::voce_progressiva_due>},
    {genere::progressiva_uno, &compilatore_linea::terna<model::voce_progressiva_uno>},
    {genere::sfondo_uno, &compilatore_linea::sfondo<&model::voce_stazione::valore1>},
    {genere::sfondo_due, &compilatore_linea::sfondo<&model::voce_stazione::valore3>},
    {genere::sfondo_tre, &compilatore_linea::sfondo<&model::voce_stazione::valore2>},
    {genere::ripetizione, &compilatore_linea::ripetizione},
}};
static_assert(in_ordine(compilatore_linea::righe_generali));

constexpr std::array<compilatore_linea::tipo, 5> compilatore_linea::righe_corpo{{
    {genere::pendenza, &compilatore_linea::riga_pendenza},
    {genere::curva, &compilatore_linea::riga_curva},
    {genere::montagna, &compilatore_linea::riga_montagna},
    {genere::indicatori, &compilatore_linea::riga_indicatori},
    {genere::cartello, &compilatore_linea::riga_cartello},
}};
static_assert(in_ordine(compilatore_linea::righe_corpo));

}  // namespace

bool compila_linea(model::stato_build& s, testi_scenario& t, std::int32_t& posto_cartello) {
  compilatore_linea c(s, t);
  bool avanti = c.esegui();
  posto_cartello = c.posto_cartello;
  return avanti;
}

void memorizza_dati(model::stato_build& s, testi_scenario& t) {
  s.tabella[model::voce_scenario].testo = s.nome_scenario;
  s.tabella[model::voce_segnalamento].testo = s.codice_scenario;
  s.registro.linea = t.linea.byte;
  s.registro.treno = t.treno.byte;
  s.registro.riserva(t.linea.byte.size() + t.treno.byte.size());
  std::int32_t posto_cartello = model::primo_cartello;
  if (compila_linea(s, t, posto_cartello)) compila_treno(s, t, posto_cartello);
  // The plan is as far as it got: what is left of its file goes out now.
  s.piano.completa();
}

}  // namespace reader
