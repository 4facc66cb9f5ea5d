// Completion of a row's keyword or a section header, and the help on the
// items of the row being typed.
#include "lsp/completamento.hpp"

#include <span>

#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"
#include "reader/testo.hpp"
#include "tool/codici_md.hpp"

namespace tool::lsp {

using nlohmann::json;

json completa(tipo_testo t, const testo_documento& d, posizione p, bool snippet) {
  json items = json::array();
  // A text of no known kind, or a position past the last line, gets an empty list.
  if (t == tipo_testo::nessuno || p.riga >= d.righe()) return items;
  const std::size_t base = d.inizio_riga(p.riga);
  const std::size_t cursore = d.a_offset(p);
  std::string_view prima = std::string_view(d.byte()).substr(base, cursore - base);
  // Any comma before the cursor means the keyword is already written, so "KEY, 12|" gets nothing.
  if (prima.find(',') != std::string_view::npos) return items;  // past the keyword
  std::size_t inizio = base;
  while (inizio < cursore && d.byte()[inizio] == ' ') ++inizio;
  const json campo = intervallo_lsp(d, inizio, cursore);
  // A "]" the editor closed by itself right after the cursor is part of
  // what a section header replaces.
  const bool chiusa = cursore < d.byte().size() && d.byte()[cursore] == ']';
  // With the auto-closed "]" inside the span, picking "[fine]" after typing "[fi" gives "[fine]"
  // and not "[fine]]".
  const json campo_sezione = intervallo_lsp(d, inizio, cursore + (chiusa ? 1 : 0));
  // Offers every row keyword of the text's kind first, then that kind's section headers; all of
  // them replace the same span from the first non-blank byte to the cursor.
  for (const tipo_riga& r : tipi_riga()) {
    if (r.testo != t) continue;
    std::string testo(r.parola);
    // With snippets the keyword is followed by the row's template (r.modello); without them, by ",
    // " alone.
    testo += snippet ? ",    " + std::string(r.modello) : ", ";
    // In the protocol, kind 14 is Keyword and 9 is Module; insertTextFormat 2 is Snippet and 1 is
    // PlainText.
    items.push_back({{"label", r.parola},
                     {"kind", 14},
                     {"detail", std::string(r.nome) + ": " + std::string(r.campi)},
                     {"insertTextFormat", snippet ? 2 : 1},
                     {"textEdit", {{"range", campo}, {"newText", testo}}}});
  }
  static constexpr std::string_view sezioni_linea[] = {
      "[generale]", "[curve]", "[pendenze]", "[montagne]", "[cartelli]", "[indicazioni]", "[fine]"};
  static constexpr std::string_view sezioni_treno[] = {
      "[generale]",      "[aderenze]", "[vel_limite]", "[stazioni]",
      "[rallentamenti]", "[segnali]",  "[codici]",     "[fine]"};
  // Any kind other than line gets the train run's headers, since nessuno has already returned
  // above.
  auto sezioni = t == tipo_testo::linea ? std::span<const std::string_view>(sezioni_linea)
                                        : std::span<const std::string_view>(sezioni_treno);
  for (std::string_view s : sezioni) {
    items.push_back({{"label", s},
                     {"kind", 9},
                     {"detail", "section header"},
                     {"insertTextFormat", 1},
                     {"textEdit", {{"range", campo_sezione}, {"newText", s}}}});
  }
  return items;
}

// Builds the label as the keyword followed by ", field" for each item the build reads; each
// parameter is labelled by its [start, end) offsets inside that label.
json firma_riga(tipo_testo t, const testo_documento& d, posizione p) {
  if (p.riga >= d.righe()) return nullptr;
  const std::string_view testo = d.riga(p.riga);
  riga_analizzata r = analizza_riga(testo, t);
  // A line the row parser gives no type is not a row, so the answer is null.
  if (r.tipo == nullptr) return nullptr;
  const reader::descrizione_genere& g = reader::descrivi(r.tipo->g);
  // The column is a byte count from the line start; the commas before it tell which item the
  // cursor is in.
  const std::size_t colonna = d.a_offset(p) - d.inizio_riga(p.riga);
  std::size_t virgole = 0;
  for (std::size_t i = 0; i < colonna && i < testo.size(); ++i) virgole += testo[i] == ',';
  std::string etichetta(r.tipo->parola);
  json parametri = json::array();
  for (std::size_t k = 0; k < g.letture.size(); ++k) {
    etichetta += ", ";
    const std::size_t a = etichetta.size();
    etichetta += reader::campo(r.tipo->g, k);
    parametri.push_back({{"label", json::array({a, etichetta.size()})},
                         {"documentation", std::string(reader::campo(r.tipo->g, k)) + ": " +
                                               letto_come(g.letture[k])}});
  }
  // On the keyword nothing is active yet; past the last item, the extra items
  // are read by nothing.
  const std::size_t attivo = virgole == 0 ? 0 : virgole - 1;
  std::string doc = std::string(r.tipo->nome) + ": " + std::to_string(g.letture.size()) +
                    " items after the keyword";
  // With three items read and the cursor after a fourth comma, virgole is 4, the note names item
  // 4, and activeParameter 3 points past the three parameters.
  if (virgole > g.letture.size())
    doc += "; item " + std::to_string(virgole) +
           " is one too many: the build does not read it as this row's";
  return {{"signatures", json::array({{{"label", etichetta},
                                       {"documentation", doc},
                                       {"parameters", parametri},
                                       {"activeParameter", attivo}}})},
          {"activeSignature", 0},
          {"activeParameter", attivo}};
}

// Only open documents get completion; their kind and text come from documenti_, and snippet_
// chooses the insert form.
json server::completamento(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return json::array();
  return completa(it->second.tipo, it->second.testo, posizione_da(params), snippet_);
}

// Uses the same lookup as completion; an unknown uri gets null.
json server::firma(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return nullptr;
  return firma_riga(it->second.tipo, it->second.testo, posizione_da(params));
}

}  // namespace tool::lsp
