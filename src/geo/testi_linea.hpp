// The two texts an import writes: the line description (general section,
// curve rows, gradient rows) and a train run over it (general section with
// stated defaults, one station row for each station found), in the texts'
// own encoding (Windows-1252) and line ends (CR LF).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/adattamento.hpp"
#include "geo/profilo.hpp"

namespace geo {

// A station placed on the route: its name (UTF-8, as found) and the route
// metre where the plan passes it, snapped to a cell (a multiple of 50).
struct stazione_posta {
  std::string nome;
  std::int32_t posizione = 0;
  double distanza = 0;  // from the track, metres
};

struct dati_testi {
  std::int32_t lunghezza = 0;
  std::vector<riga_curva> curve;
  std::vector<riga_pendenza> pendenze;
  std::vector<stazione_posta> stazioni;
  std::int32_t km_inizio = 0;  // kilometric value of route metre 0, metres (a multiple of 50)
  std::string descrizione;     // the run's free text line (UTF-8)
};

// The name in Windows-1252: a letter the code page lacks is written as its
// base letter where it has one (Ł as L, ő as o), else as "?"; the blanks
// stand for commas and control characters. `cambiato` tells whether any
// character was not kept as it was.
std::string nome_cp1252(const std::string& utf8, bool& cambiato);

std::string testo_linea(const dati_testi& d);
std::string testo_treno(const dati_testi& d);

}  // namespace geo
