// The reading a text's two compilers share, out of line: the record of what
// is read, the diagnostics of a code at the row being read, and the check's
// undoing of a row that stops the text.
#include "reader/lettura_testo.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace reader {

lettura_testo::lettura_testo(model::stato_build& st, testi_scenario& ts, testo_scenario& p,
                             model::fonte_codice f)
    : s(st), t(ts), proprio(p), fonte(f), r(p.byte) {
  // The record's offsets are 32-bit: a text of 4 GiB or more is not recorded.
  if (s.registro.attivo && p.byte.size() < model::lettura_registrata::massimo) {
    letta = &s.registro.lettura(sorgente());
    *letta = {};
    letta->letta = true;
    // Room reserved up front, from the text's size and up to a bound, so
    // that the tables are not copied as they grow: a large block's pages
    // are only taken from the system as they are written.
    const std::size_t n = p.byte.size();
    letta->item.reserve(std::min<std::size_t>(n / 4, std::size_t{1} << 20));
    letta->righe.reserve(std::min<std::size_t>(n / 16, std::size_t{1} << 18));
    letta->esaminati.reserve(std::min<std::size_t>(n / 16, std::size_t{1} << 18));
  }
}

void lettura_testo::registra_esame(model::intervallo dove, sezione sez, bool trattino) {
  auto& v = letta->esaminati;
  v.push_back(
      {static_cast<std::uint32_t>(dove.inizio),
       static_cast<std::uint32_t>(std::min<std::size_t>(dove.fine - dove.inizio, UINT32_MAX - 1)),
       static_cast<std::uint32_t>(letta->righe.size()), 0, static_cast<std::uint8_t>(sez),
       trattino});
}

void lettura_testo::chiudi_riga_letta(genere g, std::size_t primo) {
  const std::string_view letture = descrivi(g).letture;
  std::size_t dopo = r.posizione();
  bool tronca = false;
  if (letta->item.size() - primo < letture.size()) {
    lettore resto = r;
    for (std::size_t k = letta->item.size() - primo; k < letture.size(); ++k) {
      if (resto.fine()) {
        tronca = true;
        break;
      }
      leggi_campo(resto, letture[k]);
    }
    dopo = resto.posizione();
  }
  r.traccia(nullptr);
  letta->fino = std::max(letta->fino, dopo);
  ++letta->esaminati.back().righe;
  letta->righe.push_back({static_cast<std::uint32_t>(dopo), static_cast<std::uint32_t>(primo),
                          static_cast<std::uint32_t>(letta->esaminati.size() - 1),
                          static_cast<std::uint8_t>(g), tronca});
}

void lettura_testo::leggi_campo(lettore& x, char w) {
  if (w == 'T') {
    std::string_view v;
    x.leggi_stringa(v);
    return;
  }
  std::int64_t v = 0;
  if (w == 'S') {
    x.leggi_numero(std::numeric_limits<std::int16_t>::min(),
                   std::numeric_limits<std::int16_t>::max(), v);
  } else if (w == 'B') {
    x.leggi_numero(0, 255, v);
  } else {
    x.leggi_numero(std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), v);
  }
}

model::diagnostica& lettura_testo::registra(model::codice c, const dettagli& d, parole p) {
  model::diagnostica& x = model::registra(s, c);
  if (!s.registro.attivo) return x;
  const std::string_view b = proprio.byte;
  x.testo = sorgente();
  if (d.altra_riga) {
    x.riga = d.altra_riga->riga;
    x.item = d.altra_riga->item;
  } else if (d.item == ultimo_item) {
    // A row cut short by the end of the text: the row's keyword is shown.
    x.item = r.inizio_ultimo() < b.size() ? r.ultimo() : item_della_riga(b, inizio_parola, 0);
    x.riga = estensione_riga(b, inizio_riga, std::max(r.posizione(), r.fine_ultimo()));
  } else {
    x.item = item_della_riga(b, inizio_parola, d.item);
    x.riga =
        estensione_riga(b, inizio_riga, std::max({r.posizione(), r.fine_ultimo(), x.item.fine}));
  }
  x.posizione = d.posizione;
  if (d.cella) model::occupante(x, s, *d.cella);
  x.ferma_testo = true;
  x.messaggio = std::move(p.messaggio);
  if (!p.aiuto.empty()) x.note.push_back({true, std::move(p.aiuto), {}, {}});
  return x;
}

bool lettura_testo::leggi_item() {
  inizio_riga = r.posizione();
  bool ok = r.leggi_stringa(item);
  // The row starts where its first item does, past any blanks.
  while (inizio_riga < proprio.byte.size() && proprio.byte[inizio_riga] == ' ') ++inizio_riga;
  inizio_parola = inizio_riga;
  s.registro.riga_corrente = {sorgente(), {inizio_riga, inizio_riga}, {}};
  return ok;
}

void lettura_testo::inizia_riga(int slot) {
  prima.celle.clear();
  s.celle.annota_in(&prima.celle);
  s.registro.segno();
  prima.slot = slot;
  if (slot >= 0) prima.voce = s.tabella[slot];
  prima.codice = s.codice_errore;
  prima.posizione = s.posizione_errore;
  prima.origine = s.origine;
  prima.voci = s.registro.voci.size();
}

bool lettura_testo::riprendi_dopo(passo p) {
  chiudi_riga();
  auto& reg = s.registro;
  if (reg.voci.size() == prima.voci) return false;
  const model::diagnostica& d = reg.voci.back();
  if (senza_seguito(d.codice)) return false;
  s.celle.ripristina(prima.celle);
  reg.annulla();
  if (prima.slot >= 0) s.tabella[prima.slot] = prima.voce;
  s.codice_errore = prima.codice;
  s.posizione_errore = prima.posizione;
  s.origine = prima.origine;
  t.linea.cancellato = t.treno.cancellato = false;
  // Code 15 ends this text's rows; any other fault ends the compilation.
  if (p == passo::fine_testo) {
    (fonte == model::fonte_codice::linea ? reg.linea_oltre : reg.treno_oltre) = true;
  } else {
    reg.fermato = true;
  }
  r.avanza_a(d.testo == sorgente() ? d.riga.fine : r.posizione());
  return true;
}

bool lettura_testo::posizione_valida(std::int32_t p, double margine) {
  if ((static_cast<double>(p) + margine) / 50.0 > static_cast<double>(s.celle.D())) {
    s.posizione_errore = p;
    const std::int64_t fino = s.celle.D() * 50 - 100;
    segna(model::c_oltre_tabella, {1, p},
          {"row " + placement::a_metri(p) + " lies beyond the cell table (positions up to " +
               std::to_string(fino) + " m for this route length; stations up to " +
               std::to_string(fino - 700) + " m)",
           "move the row within the route, or lengthen the route"});
    return false;
  }
  return true;
}

bool lettura_testo::salta_trattini(bool& fallita) {
  fallita = false;
  for (int k = 0; k < trattini_corpo && contiene(item, "-"); ++k) {
    trattino_passato(fonte == model::fonte_codice::linea ? sezione::corpo : sezione::treno);
    if (!r.leggi_stringa(item)) {
      fallita = true;
      return false;
    }
    if (r.fine()) return false;
  }
  return true;
}

}  // namespace reader
