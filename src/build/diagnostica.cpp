/*
 * Turns a build's error codes into readable diagnostics. componi_messaggio picks a sentence and a
 * help note per code, quotes the author's item from the text the diagnostic points into, and
 * describes the cell it collided with. It also adds a kilometre post when the diagnostic carries a
 * position. forma_messaggio gives the stock text for the remaining codes, and riga_di counts
 * lines. progressiva_km derives a kilometre post from the station table's reference slots, and
 * campo_di finds which field of a row an unreadable value belongs to.
 */
#include "build/diagnostica.hpp"

#include <cstdlib>
#include <vector>

#include "model/codici.hpp"
#include "model/codepage.hpp"
#include "model/valori_cella.hpp"
#include "reader/generi.hpp"
#include "reader/righe.hpp"

namespace build {
namespace {

std::string metri(std::int64_t m) { return std::to_string(m) + " m"; }

// "a signal", "a station stop", ...: what a cell holds, in a sentence.
std::string tipo_di(std::uint8_t e) {
  // An element without a name entry reads as its number, for example "item 42".
  const model::nome_elemento_cella* n = model::nome_elemento(e);
  return n ? n->con_articolo : "item " + std::to_string(e);
}

// What the author wrote for an item, in UTF-8; a long item is cut (a row
// may be megabytes long).
std::string scritto(std::string_view testo, model::intervallo i) {
  // An item of 50 bytes shows its first 37 bytes plus "...". An empty range, or one ending past
  // the text, gives "".
  constexpr std::size_t massimo = 40;
  if (i.vuoto() || i.fine > testo.size()) return {};
  if (i.fine - i.inizio > massimo) {
    return model::cp1252_a_utf8(testo.substr(i.inizio, massimo - 3)) + "...";
  }
  return model::cp1252_a_utf8(testo.substr(i.inizio, i.fine - i.inizio));
}

// The field an item at fault goes into: its name, and its range when the
// item's own width is what it does not fit.
struct campo_riga {
  std::string nome;
  // Left empty when the value fits its own width, so that a packing refused it.
  std::string limiti;  // "-32768 to 32767"
  bool tabellone = false;  // a speed indicator board: its speeds are packed
};

// Item 0 of the row is its keyword. The kinds of the sections the text may hold are tried in
// order, and the first kind whose test accepts the keyword decides alone. Within it, reading k
// matches when item k + 1 starts where the faulty item starts. If no reading matches, the result
// is empty and no later kind is tried. The reading letter gives the range: 'B' one byte, 'S' 16
// bits, any other letter 32 bits.
std::optional<campo_riga> campo_di(std::string_view testo, const model::diagnostica& d) {
  const model::intervallo parola = reader::item_della_riga(testo, d.riga.inizio, 0);
  if (parola.vuoto()) return std::nullopt;
  const std::string_view chiave = testo.substr(parola.inizio, parola.fine - parola.inizio);
  // The line text holds the general and body sections; the train text holds only the train
  // section.
  const auto sezioni = d.testo == model::testo_sorgente::linea
                           ? std::vector<reader::sezione>{reader::sezione::generale, reader::sezione::corpo}
                           : std::vector<reader::sezione>{reader::sezione::treno};
  for (reader::sezione sz : sezioni) {
    for (reader::genere g : reader::generi_di(sz)) {
      const reader::descrizione_genere& x = reader::descrivi(g);
      if (!x.prova(chiave)) continue;
      for (std::size_t k = 0; k < x.letture.size(); ++k) {
        if (reader::item_della_riga(testo, d.riga.inizio, static_cast<int>(k) + 1).inizio != d.item.inizio) continue;
        const char w = x.letture[k];
        const std::string limiti = w == 'B' ? "0 to 255" : w == 'S' ? "-32768 to 32767" : "-2147483648 to 2147483647";
        const std::string_view v = testo.substr(d.item.inizio, d.item.fine - d.item.inizio);
        // A 32-bit value that fits was refused by a packing, not by its width.
        const bool larghezza = w != 'L' || v.size() > 10 || std::abs(std::atoll(std::string(v).c_str())) > 2147483647LL;
        return campo_riga{std::string(reader::campo(g, k)), larghezza ? limiti : "", g == reader::genere::indicatori};
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The two helpers differ only in the note's first flag: false for a plain note, true for a help
// note. The last two members are left empty.
void nota(model::diagnostica& d, std::string t) { d.note.push_back({false, std::move(t), {}, {}}); }
void aiuto(model::diagnostica& d, std::string t) { d.note.push_back({true, std::move(t), {}, {}}); }

}  // namespace

// Code 0 means no error and gives ""; a code with no entry in the code table gives "unknown code".
std::string_view forma_messaggio(std::int32_t codice) {
  if (codice == 0) return "";
  const model::voce_codice* v = model::voce(static_cast<model::codice>(codice));
  return v ? v->messaggio : "unknown code";
}

int riga_di(std::string_view testo, std::size_t offset) {
  int riga = 1;
  for (std::size_t i = 0; i < offset && i < testo.size(); ++i) {
    if (testo[i] == '\n') {
      ++riga;
    } else if (testo[i] == '\r') {
      ++riga;
      if (i + 1 < testo.size() && testo[i + 1] == '\n') ++i;
    }
  }
  return riga;
}

std::optional<std::string> progressiva_km(const model::tabella_stazioni& t, std::int64_t posizione) {
  // The reference at the greatest position not beyond this one, in slot order.
  const model::voce_stazione* scelta = nullptr;
  // A slot whose three values are all zero is unused. Ties on valore1 keep the earlier slot in the
  // order three, two, one, because only a strictly greater valore1 replaces the choice.
  for (int slot : {model::voce_progressiva_tre, model::voce_progressiva_due, model::voce_progressiva_uno}) {
    const model::voce_stazione& v = t[slot];
    if (v.valore1 == 0 && v.valore2 == 0 && v.valore3 == 0) continue;
    if (v.valore1 <= posizione && (!scelta || v.valore1 > scelta->valore1)) scelta = &v;
  }
  if (!scelta) return std::nullopt;
  // The stored value carries 100 more where the flag is 1.
  std::int64_t k = static_cast<std::int64_t>(scelta->valore2) - (scelta->valore3 == 1 ? 100 : 0) +
                   (posizione - scelta->valore1);
  std::string segno = k < 0 ? "-" : "";
  std::int64_t a = std::llabs(k);
  std::string m = std::to_string(a % 1000);
  return segno + std::to_string(a / 1000) + "+" + std::string(3 - m.size(), '0') + m;
}

void componi_messaggio(model::diagnostica& d, const model::stato_build& s, std::string_view linea,
                       std::string_view treno) {
  // With no source text the view is empty, so every quoted item reads as "", and a missing
  // position reads as 0 m.
  const std::string_view testo = d.testo == model::testo_sorgente::linea   ? linea
                                 : d.testo == model::testo_sorgente::treno ? treno
                                                                           : std::string_view{};
  const std::string item = scritto(testo, d.item);
  const std::int64_t p = d.posizione.value_or(0);
  const std::int64_t cella = d.cella;
  const std::string a_p = "at " + metri(p);
  const std::string c = "(cell " + std::to_string(cella) + ")";
  // "(cell 61) falls on a cell already taken by a station stop"
  const std::string presa =
      !s.celle.valida(cella)
          ? c + " lies outside the cell table (cells 0 to " + std::to_string(s.celle.D()) + ")"
          : c + " falls on a cell already taken by " + tipo_di(d.occupante);
  const bool dentro = s.celle.valida(cella);
  std::string m;
  // Each case sets the sentence and usually one help note. Codes not listed take the stock message
  // with no help.
  switch (d.codice) {
    case model::c_lunghezza_fuori: {
      std::int64_t l = s.tabella[model::voce_treno].valore2;
      m = "route length " + metri(l) + (l < 0 ? " is negative" : " is above the maximum of 1000000 m");
      aiuto(d, "write a route length between 0 and 1000000 m");
      break;
    }
    case model::c_progressiva_non_multipla: {
      m = "kilometric reference: " + (item.empty() ? std::string("a value") : item + " m") +
          " is not a multiple of 50 m (position and kilometric value must be)";
      aiuto(d, "round the position and the kilometric value to a multiple of 50 m");
      break;
    }
    case model::c_ripetizione_uno:
    case model::c_ripetizione_due:
      m = std::string(d.codice == model::c_ripetizione_uno ? "first" : "second") + " signal repetition position " + item +
          " m is not a multiple of 50 m";
      aiuto(d, "round the position to a multiple of 50 m");
      break;
    case model::c_ripetizione_codici:
      m = "signal repetition keyword \"" + item + "\" holds neither \"4\" nor \"9\" (the number of codes)";
      aiuto(d, "write \"4\" or \"9\" in the keyword, for 4 or 9 codes");
      break;
    case model::c_cartello_occupato:
      // A cell inside the table holding nothing, or el_montagna, was not the obstacle: the signs
      // ran out of slots, and no help note is added.
      if (dentro && (d.occupante == model::el_nessuno || d.occupante == model::el_montagna)) {
        m = "indicator sign " + a_p + ": no sign slot left (at most 80 signs, fewer with many stations)";
      } else {
        m = "indicator sign " + a_p + " " + presa;
        aiuto(d, "move the sign to a free cell (one cell is 50 m)");
      }
      break;
    case model::c_abbattimento_occupato:
      m = "code reduction " + a_p + " " + presa;
      aiuto(d, "move the code reduction to a free cell (one cell is 50 m)");
      break;
    case model::c_stazione_passo:
      m = "station " + a_p + ": its position is not a multiple of 50 m";
      aiuto(d, "round the station's position to a multiple of 50 m");
      break;
    case model::c_stazione_lunghezza:
      m = "station " + a_p + ": its length " + item + " m is not a multiple of 100 m";
      aiuto(d, "round the station's length to a multiple of 100 m");
      break;
    case model::c_stazioni_troppe:
      m = "too many stations: this one would reach the slots of the indicator signs";
      aiuto(d, "the stations and the indicator signs share 79 slots: remove stations or signs");
      break;
    case model::c_validazione_segnale:
      m = "signal" + (item.empty() ? std::string() : " at " + item + " m") + " (cell " + std::to_string(cella) +
          ") precedes a slowdown warning, but neither of the two cells before it is free or a code reduction";
      aiuto(d, "free one of the two cells before the signal, or move the signal or the slowdown");
      break;
    case model::c_validazione_finestra:
      m = "slowdown" + (item.empty() ? std::string() : " at " + item + " m") + " (start cell " +
          std::to_string(cella) + "): no free cell for an automatic code reduction in one of the windows ahead of its start";
      aiuto(d, "free a cell 5 to 7, 11 to 13 or 18 to 20 cells before the slowdown's start");
      break;
    case model::c_validazione_dopo:
      m = "slowdown" + (item.empty() ? std::string() : " at " + item + " m") +
          ": no free cell for an automatic code reduction near cell " + std::to_string(cella) + " (" + a_p +
          "), inside or just after it";
      aiuto(d, "free a cell every 8 cells inside the slowdown and before the first signal after it");
      break;
    case model::c_oltre_tabella: {
      // Example: a table with D of 400 allows rows up to 19900 m and stations up to 19200 m.
      const std::int64_t fino = s.celle.D() * 50 - 100;
      m = "row " + a_p + " lies beyond the cell table (positions up to " + metri(fino) +
          " for this route length; stations up to " + metri(fino - 700) + ")";
      aiuto(d, "move the row within the route, or lengthen the route");
      break;
    }
    case model::c_segnale_occupato:
      m = "signal " + a_p + " " + presa;
      aiuto(d, "move the signal to a free cell (one cell is 50 m)");
      break;
    case model::c_avviso_occupato:
      m = "slowdown " + a_p + ": its warning cell " + presa;
      aiuto(d, "move the slowdown, or what lies 1200 m before it");
      break;
    case model::c_inizio_occupato:
      m = "slowdown " + a_p + ": its start cell " + presa;
      aiuto(d, "move the slowdown to a free cell");
      break;
    case model::c_fine_occupata:
      m = "slowdown " + a_p + ": its end cell " + presa;
      aiuto(d, "change the slowdown's length so that it ends on a free cell");
      break;
    case model::c_zona_occupata:
      m = "slowdown " + a_p + ": its warning zone " + presa;
      aiuto(d, "free the four cells before the warning cell, or move the slowdown");
      break;
    case model::c_indicatore_occupato:
      m = "speed indicator board " + a_p + " " + presa;
      aiuto(d, "move the board to a free cell (one cell is 50 m)");
      break;
    case model::c_stazioni_vicine:
      m = "station " + a_p + " begins less than 350 m after the previous station's end";
      aiuto(d, "move the station, or shorten one of the two");
      break;
    case model::c_fermata_fuori:
      m = "station " + a_p + ": its stop cell would be cell " + std::to_string(cella) +
          ", which is not between cell 2 and the last cell";
      aiuto(d, "move the station within the route");
      break;
    case model::c_lettura_fallita:
      // Read failures are told apart by what the diagnostic points at. With neither a row nor an
      // item, the text itself is at fault. When the item is not made of '-', digits and '.', it is
      // the row's keyword, so a value was missing. A numeric item that is not the first value, in
      // a row whose text before it contains "velocit" (as reader::contiene_nc tests), is a speed
      // limit. Otherwise campo_di names the field.
      if (d.riga.vuoto() && d.item.vuoto()) {
        m = "the text is missing, empty or cannot be read";
      } else if (item.empty() || item.find_first_not_of("-0123456789.") != std::string::npos) {
        // The item shown is the row's keyword: a value was missing.
        m = "the row is cut short by the end of the text";
        aiuto(d, "complete the row: every value of its kind must be there");
      } else if (reader::contiene_nc(scritto(testo, {d.riga.inizio, d.item.inizio}), "velocit") &&
                 reader::item_della_riga(testo, d.riga.inizio, 1).inizio != d.item.inizio) {
        // A speed limit is stored in the cells as limit / 5, in one byte.
        m = "speed limit " + item + " km/h does not fit the cells (0 to 1277 km/h)";
        aiuto(d, "write a speed limit between 0 and 1277 km/h");
      } else if (const auto c = campo_di(testo, d); c && c->limiti.empty() && c->tabellone) {
        m = "a speed of this board does not fit its packed value: speed x 20 + right-hand speed / 5 must lie "
            "within -32768 to 32767";
        aiuto(d, "write speeds up to 1638 km/h");
      } else if (c && !c->limiti.empty()) {
        m = "the value " + item + " does not fit its field, the " + c->nome + " (" + c->limiti + ")";
        aiuto(d, "write a value from " + c->limiti);
      } else {
        m = "the value " + item + " does not fit its field";
        if (c) m += ", the " + c->nome;
        aiuto(d, "write a smaller value");
      }
      break;
    case model::c_linea_mancante: m = "the line description does not exist"; break;
    case model::c_senza_generale:
      m = "no \"[generale]\" item: the general section was not found";
      aiuto(d, "begin the general section with a row \"[generale]\"");
      break;
    case model::c_curva_storta:
      m = "curve row: its keyword \"" + item + "\" holds none of the digits 1 to 6, or the plan passes point 1000000";
      aiuto(d, "write the curve's kind, a digit 1 to 6, in its keyword");
      break;
    case model::c_senza_lunghezza:
      m = "the general section has no route length row (\"lunghezza percorso, L\")";
      aiuto(d, "add a row \"lunghezza percorso, L\" to the general section");
      break;
    case model::c_posto_riservato:
    case model::c_codice_riservato: {
      m = "something lies in cell 1 (positions 0 to 49 m), where the build stores its fixed values and codes";
      // The occupant is named only when cell 1 holds a non-zero element.
      std::uint8_t e = s.celle.elemento(1);
      if (e != 0) m += ": cell 1 holds " + tipo_di(e);
      aiuto(d, "move what lies in the first 50 m of the route further on");
      break;
    }
    default: m = std::string(forma_messaggio(d.codice)); break;
  }
  // The kilometre note comes after any help note, and only when the table has a used reference at
  // or before the position.
  if (d.posizione) {
    if (auto k = progressiva_km(s.tabella, *d.posizione)) nota(d, "kilometre post " + *k);
  }
  d.messaggio = std::move(m);
}

}  // namespace build
