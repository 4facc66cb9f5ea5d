#include "model/codici.hpp"

#include <array>

namespace model {
namespace {

// The long explanations are filled in with the authors' tools.
constexpr std::array errori{
    voce_codice{"1", c_lunghezza_fuori, gravita::errore, "lunghezza_fuori",
                "route length is negative or above 1000000 m",
                "route length is negative or above 1000000 m"},
    voce_codice{"2", c_progressiva_non_multipla, gravita::errore, "progressiva_non_multipla",
                "a kilometric reference position or value is not a multiple of 50 m",
                "a kilometric reference position or value is not a multiple of 50 m"},
    voce_codice{"3", c_ripetizione_uno, gravita::errore, "ripetizione_uno",
                "first signal repetition position is not a multiple of 50 m",
                "first signal repetition position is not a multiple of 50 m"},
    voce_codice{"4", c_ripetizione_due, gravita::errore, "ripetizione_due",
                "second signal repetition position is not a multiple of 50 m",
                "second signal repetition position is not a multiple of 50 m"},
    voce_codice{"5", c_ripetizione_codici, gravita::errore, "ripetizione_codici",
                "signal repetition keyword holds neither \"4\" nor \"9\"",
                "signal repetition keyword holds neither \"4\" nor \"9\""},
    voce_codice{"6", c_cartello_occupato, gravita::errore, "cartello_occupato",
                "indicator sign on a cell that is not free, or no sign slot left",
                "indicator sign on a cell that is not free, or no sign slot left"},
    voce_codice{"7", c_abbattimento_occupato, gravita::errore, "abbattimento_occupato",
                "code reduction on a cell that is not free",
                "code reduction on a cell that is not free"},
    voce_codice{"8", c_stazione_passo, gravita::errore, "stazione_passo",
                "station position is not a multiple of 50 m",
                "station position is not a multiple of 50 m"},
    voce_codice{"9", c_stazione_lunghezza, gravita::errore, "stazione_lunghezza",
                "station length is not a multiple of 100 m",
                "station length is not a multiple of 100 m"},
    voce_codice{"10", c_stazioni_troppe, gravita::errore, "stazioni_troppe",
                "too many stations: they would reach the indicator sign slots",
                "too many stations: they would reach the indicator sign slots"},
    voce_codice{"11", c_validazione_segnale, gravita::errore, "validazione_segnale",
                "no cell for an automatic code reduction before a signal ahead of a slowdown warning",
                "no cell for an automatic code reduction before a signal ahead of a slowdown warning"},
    voce_codice{"12", c_validazione_finestra, gravita::errore, "validazione_finestra",
                "no free cell in a window ahead of a slowdown's start",
                "no free cell in a window ahead of a slowdown's start"},
    voce_codice{"13", c_validazione_dopo, gravita::errore, "validazione_dopo",
                "no free cell for an automatic code reduction inside or after a slowdown",
                "no free cell for an automatic code reduction inside or after a slowdown"},
    voce_codice{"15", c_oltre_tabella, gravita::errore, "oltre_tabella",
                "a row's position lies beyond the end of the cell table",
                "a row's position lies beyond the end of the cell table"},
    voce_codice{"16", c_segnale_occupato, gravita::errore, "segnale_occupato",
                "signal on a cell that is not free",
                "signal on a cell that is not free"},
    voce_codice{"17", c_avviso_occupato, gravita::errore, "avviso_occupato",
                "slowdown warning cell is not free",
                "slowdown warning cell is not free"},
    voce_codice{"18", c_inizio_occupato, gravita::errore, "inizio_occupato",
                "slowdown start cell is not free",
                "slowdown start cell is not free"},
    voce_codice{"19", c_fine_occupata, gravita::errore, "fine_occupata",
                "slowdown end cell is not free",
                "slowdown end cell is not free"},
    voce_codice{"20", c_zona_occupata, gravita::errore, "zona_occupata",
                "slowdown warning-zone cells are not free",
                "slowdown warning-zone cells are not free"},
    voce_codice{"21", c_indicatore_occupato, gravita::errore, "indicatore_occupato",
                "speed indicator board on a cell that is not free",
                "speed indicator board on a cell that is not free"},
    voce_codice{"22", c_stazioni_vicine, gravita::errore, "stazioni_vicine",
                "station area begins less than 350 m after the previous station's end",
                "station area begins less than 350 m after the previous station's end"},
    voce_codice{"24", c_fermata_fuori, gravita::errore, "fermata_fuori",
                "station stop cell would be cell 1 or below, or beyond the table",
                "station stop cell would be cell 1 or below, or beyond the table"},
    voce_codice{"25", c_lettura_fallita, gravita::errore, "lettura_fallita",
                "a text is missing or unreadable, a row is cut short, or a number does not fit its field",
                "a text is missing or unreadable, a row is cut short, or a number does not fit its field"},
    voce_codice{"101", c_linea_mancante, gravita::errore, "linea_mancante",
                "the line description text does not exist",
                "the line description text does not exist"},
    voce_codice{"102", c_senza_generale, gravita::errore, "senza_generale",
                "no \"[generale]\" item in the line description",
                "no \"[generale]\" item in the line description"},
    voce_codice{"103", c_curva_storta, gravita::errore, "curva_storta",
                "bad curve keyword, or the plan exceeds 1000000 points",
                "bad curve keyword, or the plan exceeds 1000000 points"},
    voce_codice{"104", c_senza_lunghezza, gravita::errore, "senza_lunghezza",
                "the line description has no route length row",
                "the line description has no route length row"},
    voce_codice{"1250", c_posto_riservato, gravita::errore, "posto_riservato",
                "a reserved place for a fixed value is taken (something lies in cell 1)",
                "a reserved place for a fixed value is taken (something lies in cell 1)"},
    voce_codice{"1251", c_codice_riservato, gravita::errore, "codice_riservato",
                "a reserved code place is taken (something lies in cell 1)",
                "a reserved code place is taken (something lies in cell 1)"},
};

}  // namespace

std::span<const voce_codice> codici_errore() { return errori; }

std::string_view chiave(std::int32_t numero) {
  for (const voce_codice& v : codici_errore()) {
    if (v.numero == numero) return v.chiave;
  }
  return {};
}

const voce_codice* cerca_codice(std::string_view chiave) {
  for (auto tabella : {codici_errore(), codici_avviso()}) {
    for (const voce_codice& v : tabella) {
      if (v.chiave == chiave) return &v;
    }
  }
  return nullptr;
}

}  // namespace model
