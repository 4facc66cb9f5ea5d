/*
 * Holds the build's error codes, each with its key text, codice value, severity, name, one-line
 * message and long explanation. The lookups join this table with the warnings table from
 * codici_avviso. voce maps a codice to its entry, chiave maps a codice to its key text, and
 * cerca_codice maps a key such as "15" back to its entry. Error keys skip numbers such as 14 and
 * 23, so lookup by key is a search, not an index.
 */
#include "model/codici.hpp"

#include <array>

namespace model {
namespace {

// Each code: its key, number, severity, name, the one-line form of its
// message, and the long explanation `scenario-tool explain` prints.
constexpr std::array errori{
    voce_codice{"1", c_lunghezza_fuori, gravita::errore, "lunghezza_fuori",
                "route length is negative or above 1000000 m",
                "You wrote a route length (\"lunghezza percorso, L\") below 0 or above 1000000 m.\n"
                "The build records the code, stops reading the line description and creates\n"
                "no cell table: the train run is not compiled and no file is written.\n"
                "Fix: give the route's length in metres, between 0 and 1000000."},
    voce_codice{"2", c_progressiva_non_multipla, gravita::errore, "progressiva_non_multipla",
                "a kilometric reference position or value is not a multiple of 50 m",
                "A kilometric reference row (\"progressiva chilometrica uno/due/tre, position,\n"
                "value, flag\") gives a position or a kilometric value that is not a multiple\n"
                "of 50 m. The build reads the whole scenario and writes the files, but records\n"
                "the code when it checks the references at the end of the train run.\n"
                "Fix: round both numbers of the row to a multiple of 50 m."},
    voce_codice{"3", c_ripetizione_uno, gravita::errore, "ripetizione_uno",
                "first signal repetition position is not a multiple of 50 m",
                "The signal repetition row (\"ripetizione segnali ...\") gives a first position\n"
                "that is not a multiple of 50 m. The build records the code and reads no\n"
                "further rows of the line description; the train run is not compiled.\n"
                "Fix: round the first position to a multiple of 50 m."},
    voce_codice{"4", c_ripetizione_due, gravita::errore, "ripetizione_due",
                "second signal repetition position is not a multiple of 50 m",
                "The signal repetition row gives a second position that is not a multiple of\n"
                "50 m. The build records the code and reads no further rows of the line\n"
                "description; the train run is not compiled.\n"
                "Fix: round the second position to a multiple of 50 m (or write 0 for none)."},
    voce_codice{
        "5", c_ripetizione_codici, gravita::errore, "ripetizione_codici",
        "signal repetition keyword holds neither \"4\" nor \"9\"",
        "The keyword of the signal repetition row holds neither \"4\" nor \"9\", the number\n"
        "of codes the repetition carries. The build records the code and reads no\n"
        "further rows of the line description; the train run is not compiled.\n"
        "Fix: write the number of codes in the keyword, e.g. \"ripetizione segnali 4 codici\"."},
    voce_codice{"6", c_cartello_occupato, gravita::errore, "cartello_occupato",
                "indicator sign on a cell that is not free, or no sign slot left",
                "An indicator sign row (\"cartello_indicatore, position, text\") falls on a cell\n"
                "that already holds an item (each cell covers 50 m; the sign goes into the\n"
                "cell of position / 50 + 1), lies outside the cell table, or finds no sign slot\n"
                "left: signs and stations share the 79 slots of the record table. The build\n"
                "records the code and reads no further rows of the line description.\n"
                "Fix: move the sign to a free cell, or write fewer signs or stations."},
    voce_codice{"7", c_abbattimento_occupato, gravita::errore, "abbattimento_occupato",
                "code reduction on a cell that is not free",
                "A code reduction row of the train run (\"abbattimento, position, code\") falls\n"
                "on a cell that already holds an item, or outside the cell table (the cell is\n"
                "position / 50). The build records the code and reads no further rows of the\n"
                "train run. Fix: move the code reduction to a free cell."},
    voce_codice{"8", c_stazione_passo, gravita::errore, "stazione_passo",
                "station position is not a multiple of 50 m",
                "A station row's position is not a multiple of 50 m. The build records the\n"
                "code and reads no further rows of the train run.\n"
                "Fix: round the station's position to a multiple of 50 m."},
    voce_codice{"9", c_stazione_lunghezza, gravita::errore, "stazione_lunghezza",
                "station length is not a multiple of 100 m",
                "A station row's length (its third value) is not a multiple of 100 m. The\n"
                "build records the code and reads no further rows of the train run.\n"
                "Fix: round the station's length to a multiple of 100 m."},
    voce_codice{"10", c_stazioni_troppe, gravita::errore, "stazioni_troppe",
                "too many stations: they would reach the indicator sign slots",
                "The train run holds more stations than fit: stations take the record table's\n"
                "slots from 1 upwards, indicator signs from 80 downwards, and a station may not\n"
                "reach the slot of a sign. The build records the code and reads no further rows\n"
                "of the train run. Fix: write fewer stations, or fewer indicator signs."},
    voce_codice{
        "11", c_validazione_segnale, gravita::errore, "validazione_segnale",
        "no cell for an automatic code reduction before a signal ahead of a slowdown warning",
        "A signal stands within the 20 cells (1000 m) before a slowdown's warning\n"
        "cell, and the build must put an automatic code reduction of 180 into one of\n"
        "the two cells before that signal, but both are taken by other items. The build\n"
        "records the code, leaves the signal without its reduction and goes on; the\n"
        "files are written. Fix: free one of the two cells (100 m) before the signal,\n"
        "or move the signal or the slowdown."},
    voce_codice{"12", c_validazione_finestra, gravita::errore, "validazione_finestra",
                "no free cell in a window ahead of a slowdown's start",
                "Ahead of a slowdown's start the build puts automatic code reductions into\n"
                "three windows (5 to 7, 11 to 13 and 18 to 20 cells before the start cell); in\n"
                "one of them every cell is taken. The build records the code, leaves that\n"
                "window without a reduction and goes on; the files are written.\n"
                "Fix: free a cell of the window, or move the slowdown."},
    voce_codice{"13", c_validazione_dopo, gravita::errore, "validazione_dopo",
                "no free cell for an automatic code reduction inside or after a slowdown",
                "Inside a slowdown slower than 110 km/h the build puts an automatic code\n"
                "reduction every 8 cells, and one before the first signal after the slowdown's\n"
                "end; here the cell and both its neighbours (or the two cells before that\n"
                "signal) are taken. The build records the code and goes on; the files are\n"
                "written. Fix: free cells inside the slowdown, or move the signal after it."},
    voce_codice{"15", c_oltre_tabella, gravita::errore, "oltre_tabella",
                "a row's position lies beyond the end of the cell table",
                "A row's position lies beyond the cell table. The cells run 7000 m past the\n"
                "route's end, to cell D = R((L + 7000) / 50): a positioned row is accepted while\n"
                "(position + 100) / 50 does not exceed D (a station's (position + 800) / 50),\n"
                "that is up to about L + 6900 m (a station L + 6200 m), and refused beyond.\n"
                "A row accepted past the route's end L is built there without a code, and\n"
                "check warns of it (W11). Only a row's first number is checked: a slowdown\n"
                "ending beyond the cells is refused with code 19, a curve or mountain section\n"
                "is cut off at their end. The build records the code and reads no further\n"
                "rows of that text; after a row of the line description, the train run is\n"
                "read only up to its first signal or slowdown. Files are written.\n"
                "Fix: move the row within the route, or lengthen the route."},
    voce_codice{"16", c_segnale_occupato, gravita::errore, "segnale_occupato",
                "signal on a cell that is not free",
                "A signal row falls on a cell that already holds an item (a signal goes into\n"
                "the cell of position / 50 + 1; each cell is 50 m), or outside the cell table.\n"
                "The build records the code and reads no further rows of the train run.\n"
                "Fix: move the signal to a free cell; the note names the row that took it."},
    voce_codice{"17", c_avviso_occupato, gravita::errore, "avviso_occupato",
                "slowdown warning cell is not free",
                "A slowdown's warning cell, 1200 m before its start, already holds an item.\n"
                "The build records the code and reads no further rows of the train run.\n"
                "Fix: move the slowdown, or what lies 1200 m before it."},
    voce_codice{"18", c_inizio_occupato, gravita::errore, "inizio_occupato",
                "slowdown start cell is not free",
                "A slowdown's start cell already holds an item. The build records the code and\n"
                "reads no further rows of the train run.\n"
                "Fix: move the slowdown to a free cell."},
    voce_codice{"19", c_fine_occupata, gravita::errore, "fine_occupata",
                "slowdown end cell is not free",
                "A slowdown's end cell (its position plus its length) already holds an item.\n"
                "The build records the code and reads no further rows of the train run.\n"
                "Fix: change the slowdown's length or position so that it ends on a free cell."},
    voce_codice{"20", c_zona_occupata, gravita::errore, "zona_occupata",
                "slowdown warning-zone cells are not free",
                "One of the four cells of a slowdown's warning zone, just before its warning\n"
                "cell, already holds an item. The build records the code and reads no further\n"
                "rows of the train run. Fix: free those cells, or move the slowdown."},
    voce_codice{"21", c_indicatore_occupato, gravita::errore, "indicatore_occupato",
                "speed indicator board on a cell that is not free",
                "A speed indicator board row (\"indicatori_vmax, position, ...\") falls on a cell\n"
                "that already holds an item, or outside the cell table. The build records the\n"
                "code and reads no further rows of the line description; the train run is not\n"
                "compiled. Fix: move the board to a free cell."},
    voce_codice{"22", c_stazioni_vicine, gravita::errore, "stazioni_vicine",
                "station area begins less than 350 m after the previous station's end",
                "A station's area begins less than 350 m after the previous station's area\n"
                "ends. The build records the code and reads no further rows of the train run.\n"
                "Fix: move the station further on, or shorten one of the two stations."},
    voce_codice{"24", c_fermata_fuori, gravita::errore, "fermata_fuori",
                "station stop cell would be cell 1 or below, or beyond the table",
                "A station's stop cell would be cell 1 or below, or beyond the cell table: the\n"
                "station lies too close to the route's origin or end. The build records the\n"
                "code and reads no further rows of the train run.\n"
                "Fix: move the station within the route."},
    voce_codice{
        "25", c_lettura_fallita, gravita::errore, "lettura_fallita",
        "a text is missing or unreadable, a row is cut short, or a number does not fit its field",
        "A text is missing, empty or cannot be read; or a row ends before all its\n"
        "values (the text ends first); or a number does not fit its field (for\n"
        "instance a speed limit above 1277 km/h, or a number of many digits). The build\n"
        "records the code and reads no further rows of either text; whatever was\n"
        "compiled up to there is written. Fix: complete the row or correct the value."},
    voce_codice{"101", c_linea_mancante, gravita::errore, "linea_mancante",
                "the line description text does not exist",
                "The line description does not exist where it was looked for. The build\n"
                "records the code and compiles nothing: no file is written.\n"
                "Fix: check the file's name and folder."},
    voce_codice{"102", c_senza_generale, gravita::errore, "senza_generale",
                "no \"[generale]\" item in the line description",
                "The line description holds no \"[generale]\" item, so the general section\n"
                "with the route length is never found. The build records the code and\n"
                "compiles nothing: no file is written.\n"
                "Fix: begin the general section with a row \"[generale]\"."},
    voce_codice{"103", c_curva_storta, gravita::errore, "curva_storta",
                "bad curve keyword, or the plan exceeds 1000000 points",
                "A curve row's keyword holds none of the digits 1 to 6 (the curve's kind), or\n"
                "the plan would pass its 1000000th point. The build records the code and reads\n"
                "no further rows of the line description; the train run is not compiled.\n"
                "Fix: write the curve's kind in its keyword, e.g. \"curvad4\"."},
    voce_codice{"104", c_senza_lunghezza, gravita::errore, "senza_lunghezza",
                "the line description has no route length row",
                "The line description's general section has no route length row, so there is\n"
                "no cell table to compile into. The build records the code and compiles\n"
                "nothing more: no file is written.\n"
                "Fix: add a row \"lunghezza percorso, L\" to the general section."},
    voce_codice{"1250", c_posto_riservato, gravita::errore, "posto_riservato",
                "a reserved place for a fixed value is taken (something lies in cell 1)",
                "Something lies in cell 1 (the first 50 m of the route), where the build\n"
                "stores a fixed value, or the record table's place for it is taken. The build\n"
                "stops before writing and shows \" Errore n. 1250\": no file is written.\n"
                "Fix: move whatever lies in the first 50 m of the route further on."},
    voce_codice{
        "1251", c_codice_riservato, gravita::errore, "codice_riservato",
        "a reserved code place is taken (something lies in cell 1)",
        "Something lies in cell 1 (the first 50 m of the route), where the build\n"
        "stores the competition codes, or the record table's place for them is taken.\n"
        "The build stops before writing and shows \" Errore n. 1251\": no file is written.\n"
        "Fix: move whatever lies in the first 50 m of the route further on."},
};

}  // namespace

// A view over the static table, in its written order and valid for the program's life.
std::span<const voce_codice> codici_errore() { return errori; }

const voce_codice* voce(codice c) {
  // The warnings stand in their table in their order, from W1: a diagnostic
  // of the check, which is most often one, is found at once.
  const std::span<const voce_codice> avvisi = codici_avviso();
  // A codice below w_riga_sconosciuta wraps in the unsigned subtraction to a huge value, which
  // fails the bound check below.
  const auto i = static_cast<std::size_t>(c) - static_cast<std::size_t>(w_riga_sconosciuta);
  // The direct hit is taken only when the entry at that place really carries `c`, so a table out
  // of order still falls through to the search.
  if (i < avvisi.size() && avvisi[i].cod == c) return &avvisi[i];
  // Errors are searched before warnings. A code found in neither table gives null.
  for (auto tabella : {codici_errore(), codici_avviso()}) {
    for (const voce_codice& v : tabella) {
      if (v.cod == c) return &v;
    }
  }
  return nullptr;
}

std::string_view chiave(codice c) {
  const voce_codice* v = voce(c);
  // An unknown code gives an empty key.
  return v ? v->chiave : std::string_view{};
}

// An exact, case-sensitive match where the first hit wins, errors before warnings. "15" gives the
// oltre_tabella entry, and an unknown key gives null.
const voce_codice* cerca_codice(std::string_view chiave) {
  for (auto tabella : {codici_errore(), codici_avviso()}) {
    for (const voce_codice& v : tabella) {
      if (v.chiave == chiave) return &v;
    }
  }
  return nullptr;
}

}  // namespace model
