// The route preview of an analysis: the picture the editor shows beside the
// text, with the edited text's diagnostics marked where their rows lie.
#include "lsp/anteprima.hpp"

#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"
#include "tool/plot.hpp"

namespace tool::lsp {

using nlohmann::json;

// The picture of the route for an analysis, with its diagnostics marked.
json anteprima_di(const analisi& x) {
  if (!x.esito) return {{"svg", nullptr}, {"marks", json::array()}};
  const testo_documento& d = x.c.testo();
  // Each diagnostic at the position its row gives, where it gives one.
  std::vector<segno_anteprima> segni;
  json marks = json::array();
  for (const json& diag : x.diagnostiche) {
    const std::size_t riga = diag["range"]["start"]["line"].get<std::size_t>();
    riga_analizzata r = analizza_riga(d.riga(riga), x.c.proprio);
    if (!r.posizione) continue;
    segno_anteprima s;
    s.metri = *r.posizione;
    s.riga = riga;
    s.gravita = diag["severity"].get<int>();
    s.testo =
        diag.value("code", std::string()) + (diag.contains("code") ? ": " : "") +
        diag["message"].get<std::string>().substr(0, diag["message"].get<std::string>().find('\n'));
    marks.push_back({{"line", riga},
                     {"character", diag["range"]["start"]["character"]},
                     {"position", s.metri},
                     {"severity", s.gravita},
                     {"message", s.testo}});
    segni.push_back(std::move(s));
  }
  std::string svg = disegna_anteprima(x.esito->stato, segni);
  // No cell table, no picture.
  json risultato = {{"svg", svg.empty() ? json(nullptr) : json(std::move(svg))},
                    {"marks", std::move(marks)}};
  if (x.versione) risultato["version"] = *x.versione;
  return risultato;
}

json server::anteprima(const json& params) {
  const std::string uri = uri_da(params);
  auto a = analisi_.find(uri);
  if (a == analisi_.end() || !a->second->esito) return {{"svg", nullptr}, {"marks", json::array()}};
  // From now on the picture is drawn with each check, in the checker's thread.
  anteprime_.insert(uri);
  if (a->second->anteprima) return *a->second->anteprima;
  return anteprima_di(*a->second);
}

}  // namespace tool::lsp
