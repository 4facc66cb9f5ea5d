// The timetable card in the editor: its stops set against the train run
// beside it (the warnings `pack` gives, at the card's lines), and a station
// renamed in the train run renamed in the card too.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/testo.hpp"

namespace tool::lsp {

// "NAME_CODE_scheda_treno.txt"
bool e_scheda(std::string_view nome_file);
// The card of a train run and the train run of a card, by name:
// "NAME_CODE-.txt" and "NAME_CODE_scheda_treno.txt".
std::string scheda_della_corsa(std::string_view nome_corsa);
std::string corsa_della_scheda(std::string_view nome_scheda);

// The card's diagnostics: W17 as `pack` reports them, set against `treno`
// (at `uri_treno`); with no train run, one warning that says which file is
// missing.
nlohmann::json diagnostiche_scheda(const testo_documento& scheda, const testo_documento* treno,
                                   const std::string& uri_treno, const std::string& url_codici);

// The rename of the station whose name is at `p` in the train run: the
// edits of the name in its row and of every row of the card that shows it
// (the card's cell kept as wide as it was where the new name fits), as a
// WorkspaceEdit's "changes". Nothing when `p` is not on a station's name.
std::optional<nlohmann::json> rinomina_stazione(const testo_documento& treno,
                                                const std::string& uri_treno, posizione p,
                                                std::string_view nuovo,
                                                const testo_documento* scheda,
                                                const std::string& uri_scheda);

}  // namespace tool::lsp
