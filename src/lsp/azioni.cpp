// Quick fixes: the edit that surely answers a diagnostic, and the code
// actions offered for a range of the edited text.
#include "lsp/azioni.hpp"

#include <charconv>

#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"
#include "model/codepage.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

std::string_view dentro(std::string_view t, std::size_t a, std::size_t b) {
  a = std::min(a, t.size());
  return t.substr(a, std::min(b, t.size()) - a);
}

std::optional<std::int64_t> intero_in(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int64_t v = 0;
  auto [fine, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || fine == t.data()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<correzione> correzione_di(const model::diagnostica& d, std::string_view testo) {
  const std::string_view item = dentro(testo, d.item.inizio, d.item.fine);
  for (const model::nota_diagnostica& n : d.note) {
    if (!n.aiuto) continue;
    const std::string_view h = n.testo;
    // "did you mean 'stazione'?", "...; did you mean 100?"
    if (std::size_t p = h.find("did you mean "); p != std::string::npos && !d.item.vuoto()) {
      std::string proposta(h.substr(p + 13));
      if (!proposta.empty() && proposta.back() == '?') proposta.pop_back();
      // "did you mean 13 (12.5 rounded)?": the value is the proposal, the
      // parenthesis says where it comes from.
      if (std::size_t q = proposta.find(" ("); q != std::string::npos && proposta.back() == ')')
        proposta.resize(q);
      if (proposta.size() >= 2 && proposta.front() == '\'' && proposta.back() == '\'')
        proposta = proposta.substr(1, proposta.size() - 2);
      if (proposta.empty() || proposta == item ||
          proposta.find_first_of("\r\n,") != std::string::npos)
        continue;
      return correzione{"Replace with '" + utf8_sicuro(proposta) + "'", d.item.inizio, d.item.fine,
                        proposta, 0};
    }
    // A train run without "[generale]": the line goes before the first row.
    if (h.find("add a line \"[generale]\" before") != std::string::npos) {
      std::size_t a = std::min(d.item.vuoto() ? d.riga.inizio : d.item.inizio, testo.size());
      while (a > 0 && testo[a - 1] != '\n' && testo[a - 1] != '\r') --a;
      const std::string fine_riga = testo.find("\r\n") != std::string_view::npos ? "\r\n"
                                    : testo.find('\n') != std::string_view::npos ? "\n"
                                                                                 : "\r\n";
      return correzione{"Add \"[generale]\" before this row", a, a, "[generale]" + fine_riga, 0};
    }
    // A value cut to its field: "... from A to B are stored ...", "... up to B are stored ...".
    if (d.codice == model::w_valore_tagliato && !d.item.vuoto()) {
      const auto v = intero_in(item);
      if (!v) continue;
      std::optional<std::int64_t> basso, alto;
      if (std::size_t p = h.find("from "); p != std::string::npos) {
        basso = intero_in(std::string_view(h).substr(p + 5));
        std::size_t q = h.find(" to ", p);
        if (q != std::string::npos) alto = intero_in(std::string_view(h).substr(q + 4));
      } else if (std::size_t q = h.find("up to "); q != std::string::npos) {
        alto = intero_in(std::string_view(h).substr(q + 6));
      }
      if (alto && *v > *alto) {
        const std::string t = std::to_string(*alto);
        return correzione{"Set to " + t + ", the largest value the field holds", d.item.inizio,
                          d.item.fine, t, 0};
      }
      if (basso && *v < *basso) {
        const std::string t = std::to_string(*basso);
        return correzione{"Set to " + t + ", the smallest value the field holds", d.item.inizio,
                          d.item.fine, t, 0};
      }
    }
  }
  return std::nullopt;
}

json server::azioni(const json& params) {
  const std::string uri = uri_da(params);
  json out = json::array();
  auto a = analisi_attuale(uri);
  if (!a) return out;
  const testo_documento& d = a->c.testo();
  const json& r = params.at("range");
  const std::size_t da = d.a_offset({r.at("start").at("line").get<std::size_t>(),
                                     r.at("start").at("character").get<std::size_t>()});
  const std::size_t a_ = d.a_offset(
      {r.at("end").at("line").get<std::size_t>(), r.at("end").at("character").get<std::size_t>()});
  // The diagnostics the client asks about, when it names them.
  const json* chieste = nullptr;
  if (params.contains("context") && params["context"].contains("diagnostics") &&
      params["context"]["diagnostics"].is_array() && !params["context"]["diagnostics"].empty())
    chieste = &params["context"]["diagnostics"];
  for (const correzione& k : a->correzioni) {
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
      if (ib < da || ia > a_) continue;
    }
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
