// Folding: one range per section.
#include "lsp/pieghe.hpp"

#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"

namespace tool::lsp {

using nlohmann::json;

// A range runs from a section header to that section's last non-blank line before the next header.
// A header with nothing after it gives no range, and lines before the first header fold nowhere.
json pieghe(tipo_testo t, const testo_documento& d) {
  json out = json::array();
  std::optional<std::size_t> inizio;
  std::size_t ultima = 0;
  auto chiudi = [&] {
    if (inizio && ultima > *inizio)
      out.push_back({{"startLine", *inizio}, {"endLine", ultima}, {"kind", "region"}});
  };
  for (std::size_t n = 0; n < d.righe(); ++n) {
    const std::string_view testo = d.riga(n);
    if (analizza_riga(testo, t).sezione) {
      chiudi();
      inizio = n;
      ultima = n;
    } else if (testo.find_first_not_of(" \t") != std::string_view::npos) {
      ultima = n;
    }
  }
  chiudi();
  return out;
}

json server::pieghe_documento(const json& params) {
  auto it = documenti_.find(uri_da(params));
  // A text that is not open has no folding ranges.
  if (it == documenti_.end()) return json::array();
  return pieghe(it->second.tipo, it->second.testo);
}

}  // namespace tool::lsp
