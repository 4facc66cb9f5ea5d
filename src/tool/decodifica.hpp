// What the values of the record and cell files mean, shared by `dump` and
// `plot`: the role of each record slot, times, names and opening a file. The
// packed cell values are taken apart in model/valori_cella.hpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "build/build.hpp"
#include "model/lettura_binari.hpp"
#include "model/percorso.hpp"
#include "model/stazioni.hpp"
#include "model/tracciato.hpp"

namespace tool {


// Opens a file (UTF-8 name) for binary reading and gives its size; on failure
// `errore` says why.
bool apri_binario(const std::string& nome, std::ifstream& in, std::uint64_t& dimensione, std::string& errore);

// The file name without its folder, as shown in headers.
std::string nome_breve(const std::string& percorso);

// Windows-1252 bytes as UTF-8.
std::string utf8(std::string_view cp1252);

// Seconds after midnight as h:mm:ss (hours may pass 23; negative times keep their sign).
std::string orario_hms(std::int64_t secondi);
std::string hms(std::int64_t h, std::int64_t m, std::int64_t s);

// ---- cells -------------------------------------------------------------

// The kind of point item spelled out ("signal", "slowdown start", …), and a
// short key for JSON ("signal", "slowdown_start", …). Unknown kinds give "".
const char* nome_elemento(std::uint8_t elemento);
const char* chiave_elemento(std::uint8_t elemento);

// A cell with every field 0.
bool cella_vuota(const model::cella& c);

// ---- records -----------------------------------------------------------

enum class ruolo { inutilizzata, stazione, cartello, progressiva, treno, scenario, segnalamento };

// The role of slot `n`: 81 to 86 by their number; in 1 to 80 a record with
// a number is a station, one with only a text an indicator sign.
ruolo ruolo_voce(int n, const model::voce_stazione& v);
const char* nome_ruolo(ruolo r);   // "station", "indicator sign", …
const char* chiave_ruolo(ruolo r); // "station", "sign", …

// ---- plan --------------------------------------------------------------

// A coordinate of the plan that holds a number (not empty, not NaN or infinite).
inline bool valore_presente(const model::valore_tracciato& v) {
  return v.tipo != model::tipo_valore::vuoto && std::isfinite(v.valore);
}

}  // namespace tool
