// Every code the build records and every warning the authors' tools give,
// named once: the compilers, the placement rules and the validation pass
// record codes by these names, and the tools take their texts from the table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "model/diagnostica.hpp"

namespace model {

// The numbers of `codice_errore`. Codes 14 and 23 are not used.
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
};

// One entry of the table: the key authors see ("16", "W4"), the number for
// errors (0 for warnings), a short name, the one-line form of the message and
// the long explanation that `explain` prints.
struct voce_codice {
  std::string_view chiave;
  std::int32_t numero;
  gravita grav;
  std::string_view nome;
  std::string_view messaggio;
  std::string_view spiegazione;
};

// The errors, in number order.
std::span<const voce_codice> codici_errore();
// The warnings, in key order, then the tools' own errors ("E1").
std::span<const voce_codice> codici_avviso();
// The key of an error code ("16"); empty for a number not in the table.
std::string_view chiave(std::int32_t numero);
// The entry for a key ("16", "W4"), or nullptr.
const voce_codice* cerca_codice(std::string_view chiave);

}  // namespace model
