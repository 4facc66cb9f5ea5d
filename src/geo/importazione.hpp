// A real line made into a line description and a train run: the track
// prepared, the plan fitted, the gradient and stations placed, the texts
// written, and the written line compiled again to measure how far its plan
// lies from the track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/adattamento.hpp"
#include "geo/linea_reale.hpp"
#include "geo/scarto.hpp"
#include "geo/testi_linea.hpp"
#include "geo/traccia.hpp"

namespace geo {

struct richiesta_importazione {
  double km_inizio = 0;     // kilometric value of the route's start, km
  std::string descrizione;  // the run's free text line (UTF-8)
};

struct esito_importazione {
  std::optional<errore_traccia> errore;  // the track cannot be made a line
  linea_reale linea;
  piano_adattato piano;
  dati_testi dati;
  std::string testo_linea, testo_treno;  // Windows-1252, CR LF
  scarto misura;
  std::int32_t codice_compilazione = 0;  // a code the compiler recorded (none expected)
  std::vector<std::string> avvisi;
};

// The points of a track on the plan whose anchor is `a`.
std::vector<punto_piano> traccia_al_piano(const traccia& t, const ancora& a);

// `nome` names the track's file in messages.
esito_importazione importa(const traccia& t, const std::string& nome,
                           const richiesta_importazione& r);

}  // namespace geo
