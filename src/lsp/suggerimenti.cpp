// Inlay hints: the kilometre post of each positioned row.
#include "lsp/suggerimenti.hpp"

#include "checks/diagnostica.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"

namespace tool::lsp {

using nlohmann::json;

// Each line in [da, min(a_riga, righe)) is analysed as the analysed text's own type. A hint
// labelled "km " plus the value goes right after the row's second item.
json suggerimenti_km(const analisi& a, const testo_documento& d, std::size_t da,
                     std::size_t a_riga) {
  json out = json::array();
  // No hints are given without an outcome, or when the analysis has `mancante` set.
  if (!a.esito || a.c.mancante) return out;
  const tipo_testo t = a.c.proprio;
  for (std::size_t n = da; n < std::min(a_riga, d.righe()); ++n) {
    riga_analizzata r = analizza_riga(d.riga(n), t);
    // Only rows of a known type with a position, a cell and at least two items qualify; item 1
    // anchors the hint.
    if (!r.tipo || !r.posizione || r.tipo->cella == regola_cella::nessuna || r.item.size() < 2)
      continue;
    auto km = checks::progressiva_km(a.esito->stato.tabella, *r.posizione);
    if (!km) continue;
    const std::size_t fine = d.inizio_riga(n) + r.item[1].fine;
    out.push_back({{"position", posizione_lsp(d.a_posizione(fine))},
                   {"label", "km " + *km},
                   {"kind", 1},
                   {"paddingLeft", true}});
  }
  return out;
}

json server::suggerimenti(const json& params) {
  json out = json::array();
  if (!km_) return out;
  const std::string uri = uri_da(params);
  auto a = analisi_attuale(uri);
  if (!a) return out;
  const json& r = params.at("range");
  // The range's end line is made exclusive by adding one, so the last line asked for is included.
  return suggerimenti_km(*a, a->c.testo(), r.at("start").at("line").get<std::size_t>(),
                         r.at("end").at("line").get<std::size_t>() + 1);
}

}  // namespace tool::lsp
