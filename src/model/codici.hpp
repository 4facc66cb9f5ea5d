// Every code the build records and every warning the authors' tools give,
// named once: the compilers, the placement rules and the validation pass
// record codes by these names, and the tools take their texts from the table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace model {

enum class gravita : std::uint8_t { errore, avviso, nota };

// Every code, errors and warnings alike. The errors carry the numbers of
// `codice_errore` (14 and 23 are not used); the warnings and the tools' own
// errors are never a value of `codice_errore`, and their numbers lie past
// every error's. The key authors see ("16", "W4", "E1") is the table's.
enum codice : std::int32_t {
  nessun_codice = 0,
  c_lunghezza_fuori = 1,           // route length negative or above 1000000
  c_progressiva_non_multipla = 2,  // a kilometric reference not a multiple of 50
  c_ripetizione_uno = 3,           // first signal repetition position not a multiple of 50
  c_ripetizione_due = 4,           // second signal repetition position not a multiple of 50
  c_ripetizione_codici = 5,        // signal repetition keyword holds neither "4" nor "9"
  c_cartello_occupato = 6,         // indicator sign on a cell not free, or no slot left
  c_abbattimento_occupato = 7,     // code reduction on a cell not free
  c_stazione_passo = 8,            // station position not a multiple of 50
  c_stazione_lunghezza = 9,        // station length not a multiple of 100
  c_stazioni_troppe = 10,          // stations would reach the indicator sign slots
  c_validazione_segnale = 11,      // no cell for a reduction before a signal ahead of a warning
  c_validazione_finestra = 12,     // no free cell in a window ahead of a slowdown's start
  c_validazione_dopo = 13,         // no free cell for a reduction inside or after a slowdown
  c_oltre_tabella = 15,            // a row's position lies beyond the cell table
  c_segnale_occupato = 16,         // signal on a cell not free
  c_avviso_occupato = 17,          // slowdown warning cell not free
  c_inizio_occupato = 18,          // slowdown start cell not free
  c_fine_occupata = 19,            // slowdown end cell not free
  c_zona_occupata = 20,            // slowdown warning zone not free
  c_indicatore_occupato = 21,      // speed indicator board on a cell not free
  c_stazioni_vicine = 22,          // a station area less than 350 m after the previous one
  c_fermata_fuori = 24,            // a station's stop cell would be cell 1 or below
  c_lettura_fallita = 25,          // a file or item operation failed
  c_linea_mancante = 101,          // the line description does not exist
  c_senza_generale = 102,          // no "[generale]" in the line description
  c_curva_storta = 103,            // bad curve row, or the plan passes 1000000 points
  c_senza_lunghezza = 104,         // no route length row
  c_posto_riservato = 1250,        // a reserved place for a fixed value is taken
  c_codice_riservato = 1251,       // a reserved code place is taken

  w_riga_sconosciuta = 2001,   // an unknown row
  w_maiuscole,                 // a general keyword not in lower case
  w_due_righe,                 // one first item holds two rows' keywords
  w_non_numero,                // a number item that is not a whole number
  w_item_e_righe,              // a row's items and its line disagree
  w_treno_senza_generale,      // the train run has no "[generale]"
  w_fuori_ordine,              // rows out of order
  w_tratto_a_zero,             // a stretch with speed limit 0 or adhesion 0
  w_codifica,                  // the text is not Windows-1252 as written
  w_valore_tagliato,           // a value does not fit its field and is cut
  w_oltre_la_fine,             // a row places something past the route's end
  w_ora_fuori,                 // a time's hours, minutes or seconds out of range
  w_fermate_fuori_ordine,      // a stop's time earlier than the one before
  w_fuori_intervallo,          // a value outside the author's guide's range
  w_testo_cartello,            // a sign text not groups of one width
  w_separatore,                // items separated by semicolons or tabs
  w_scheda_diversa,            // the timetable card disagrees with the train run
  w_rallentamento_senza_fine,  // a slowdown whose end does not lie past its start
  w_fermata_e_orario,          // a station's stop value and time disagree
  w_orario_stretto,            // a timetable shorter than the least running time
  w_treno_fuori_linea,         // most of the train run's rows lie past the route's end

  e_testi_scambiati = 3001,  // the line description and train run swapped
};

// One entry of the table: the key authors see ("16", "W4"), the code, its
// severity, a short name, the one-line form of the message and
// the long explanation that `explain` prints.
struct voce_codice {
  std::string_view chiave;
  codice cod;
  gravita grav;
  std::string_view nome;
  std::string_view messaggio;
  std::string_view spiegazione;
};

// The errors, in number order.
std::span<const voce_codice> codici_errore();
// The warnings, in key order, then the tools' own errors ("E1").
std::span<const voce_codice> codici_avviso();
// The entry of a code, or nullptr (a number of `codice_errore` not in the table).
const voce_codice* voce(codice c);
// The key of a code ("16", "W4"); empty for none.
std::string_view chiave(codice c);
// The entry for a key ("16", "W4"), or nullptr.
const voce_codice* cerca_codice(std::string_view chiave);

}  // namespace model
