// What the editor shows of a scenario text: the check's diagnostics at their
// items, what the build makes of a row, the keywords to complete and the
// outline. Each answer is the protocol's JSON.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "build/controllo.hpp"
#include "tool/lsp_righe.hpp"
#include "tool/lsp_testo.hpp"

namespace tool::lsp {

// The two texts one check needs: the edited one and its companion.
struct coppia {
  tipo_testo proprio = tipo_testo::nessuno;  // which of the two is edited
  testo_documento linea, treno;
  std::string uri_linea, uri_treno;
  // Set when the companion text was not found: why, for the author.
  std::optional<std::string> mancante;

  const testo_documento& testo() const { return proprio == tipo_testo::linea ? linea : treno; }
  const std::string& uri() const { return proprio == tipo_testo::linea ? uri_linea : uri_treno; }
};

// The check of both texts; nullopt when the edited text cannot be checked
// (a train run without its line description).
std::optional<build::esito_controllo> controlla_coppia(const coppia& c);

// The diagnostics of the edited text: the value of `diagnostics` in
// textDocument/publishDiagnostics.
nlohmann::json diagnostiche_lsp(const coppia& c, const std::optional<build::esito_controllo>& e);

// The hover for the row at `p`, or null.
nlohmann::json hover_riga(const coppia& c, const std::optional<build::esito_controllo>& e, posizione p);

// Completion items for the row keyword at `p` (none past the keyword).
nlohmann::json completa(tipo_testo t, const testo_documento& d, posizione p, bool snippet);

// Sections, stations and signs as an outline: DocumentSymbol[] when
// `gerarchia`, otherwise SymbolInformation[].
nlohmann::json simboli(tipo_testo t, const testo_documento& d, const std::string& uri, bool gerarchia);

// Text from the build that may carry Windows-1252 bytes, as valid UTF-8.
std::string utf8_sicuro(const std::string& s);

nlohmann::json intervallo_lsp(const testo_documento& d, std::size_t inizio, std::size_t fine);

}  // namespace tool::lsp
