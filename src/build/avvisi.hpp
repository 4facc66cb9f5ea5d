// Warnings: what the build reads differently from what the author surely
// meant. The build reads leniently and stays so; these only tell.
#pragma once

#include <string_view>
#include <vector>

#include "model/diagnostica.hpp"
#include "model/stato.hpp"
#include "reader/linee.hpp"

namespace build {

// Appends the warnings for the two texts (Windows-1252 bytes, either may be
// empty) and for the tables the faithful build compiled from them.
void aggiungi_avvisi(std::string_view linea, std::string_view treno, const model::stato_build& compilato,
                     std::vector<model::diagnostica>& out);
// The same, with each text's lines already found.
void aggiungi_avvisi(std::string_view linea, const reader::linee_testo& linee_linea, std::string_view treno,
                     const reader::linee_testo& linee_treno, const model::stato_build& compilato,
                     std::vector<model::diagnostica>& out);

// W17: the timetable card (Windows-1252 bytes) set against the train run's
// station rows as the check read them (`letta`, the record of the train
// run); the warnings point into the card. Where the check did not read the
// train run, it is read on its own.
void avvisi_scheda(const model::lettura_registrata& letta, std::string_view treno, std::string_view scheda,
                   std::vector<model::diagnostica>& out);
// The same, the train run read on its own.
void avvisi_scheda(std::string_view treno, std::string_view scheda, std::vector<model::diagnostica>& out);

}  // namespace build
