// Quick fixes: the edit that surely answers a diagnostic, and the code
// actions offered for a range of the edited text.
#include "lsp/azioni.hpp"

#include "checks/correzioni.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"
#include "model/codepage.hpp"

namespace tool::lsp {

using nlohmann::json;

// Wraps the check's edit as a quick fix with index 0; diagnostiche_lsp replaces the index with the
// diagnostic's place among the published ones when it keeps the fix.
std::optional<correzione> correzione_di(const model::diagnostica& d, std::string_view testo) {
  auto k = checks::correzione_di(d, testo);
  if (!k) return std::nullopt;
  return correzione{std::move(*k), 0};
}

// Turns every stored quick fix of the text's current analysis whose diagnostic is asked for into
// one preferred "quickfix" action that edits only this uri; an unknown text gets an empty array.
json server::azioni(const json& params) {
  const std::string uri = uri_da(params);
  json out = json::array();
  auto a = analisi_attuale(uri);
  if (!a) return out;
  const testo_documento& d = a->c.testo();
  const json& r = params.at("range");
  // The request's range as byte offsets of the edited text, to compare with each diagnostic's own
  // range.
  const std::size_t da = d.a_offset({r.at("start").at("line").get<std::size_t>(),
                                     r.at("start").at("character").get<std::size_t>()});
  const std::size_t a_ = d.a_offset(
      {r.at("end").at("line").get<std::size_t>(), r.at("end").at("character").get<std::size_t>()});
  // The diagnostics the client asks about, when it names them.
  const json* chieste = nullptr;
  // A missing, non-array or empty list leaves chieste null, and fixes are then chosen by overlap
  // with the range.
  if (params.contains("context") && params["context"].contains("diagnostics") &&
      params["context"]["diagnostics"].is_array() && !params["context"]["diagnostics"].empty())
    chieste = &params["context"]["diagnostics"];
  for (const correzione& k : a->correzioni) {
    // Uses at() because the index was set when the fix was stored, at the diagnostic's position in
    // this same analysis's array.
    const json& diag = a->diagnostiche.at(k.diagnostica);
    if (chieste) {
      bool chiesta = false;
      for (const json& x : *chieste) {
        // By place and wording: clients give the code back in forms of their own.
        chiesta |= x.value("range", json()) == diag["range"] &&
                   x.value("message", json()) == diag["message"];
      }
      if (!chiesta) continue;
    } else {
      const std::size_t ia = d.a_offset({diag["range"]["start"]["line"].get<std::size_t>(),
                                         diag["range"]["start"]["character"].get<std::size_t>()});
      const std::size_t ib = d.a_offset({diag["range"]["end"]["line"].get<std::size_t>(),
                                         diag["range"]["end"]["character"].get<std::size_t>()});
      // Keeps a fix when the two ranges touch or overlap: a diagnostic over bytes [10,14] still
      // counts for a requested range [14,20].
      if (ib < da || ia > a_) continue;
    }
    // The replacement text is converted with model::cp1252_a_utf8 before it goes into the JSON
    // sent to the editor.
    json modifica = {{"range", intervallo_lsp(d, k.inizio, k.fine)},
                     {"newText", model::cp1252_a_utf8(k.testo)}};
    out.push_back({{"title", k.titolo},
                   {"kind", "quickfix"},
                   {"isPreferred", true},
                   {"diagnostics", json::array({diag})},
                   {"edit", {{"changes", {{uri, json::array({std::move(modifica)})}}}}}});
  }
  return out;
}

}  // namespace tool::lsp
