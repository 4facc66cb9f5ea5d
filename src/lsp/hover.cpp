// Hover: what a row is, and what the build made of it.
#include "lsp/hover.hpp"

#include "checks/diagnostica.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"
#include "model/percorso.hpp"
#include "tool/decodifica.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

// Describes cell `i` of the build's table. An index the table lacks gets a message with the
// table's range instead of a cell.
std::string descrivi_cella(const model::stato_build& s, std::int64_t i) {
  const model::cella* c = s.celle.at(i);
  if (c == nullptr) {
    return "cell " + std::to_string(i) + " lies outside the cell table (cells 0 to " +
           std::to_string(s.celle.D()) + ")";
  }
  std::string t = "cell " + std::to_string(i) + " holds ";
  if (c->elemento == model::el_nessuno) {
    t += "no item";
  } else {
    const std::string nome = nome_elemento(c->elemento);
    // A kind with no known name is shown by its number.
    t += nome.empty() ? "item " + std::to_string(c->elemento) : nome;
    t += " (kind " + std::to_string(c->elemento) + "; values " + std::to_string(c->dato1) + ", " +
         std::to_string(c->dato2) + ", " + std::to_string(c->dato3) + ", " +
         std::to_string(c->dato4) + ")";
  }
  // The speed is stored in steps of 5 km/h and the gradient is offset by 100. For example, a
  // velocita of 16 shows as "80 km/h", and a pendenza of 98 shows as "-2".
  t += "\n\nin force there: speed limit " + std::to_string(c->velocita * 5) + " km/h, gradient " +
       std::to_string(static_cast<int>(c->pendenza) - 100) + ", adhesion " +
       std::to_string(c->aderenza);
  if (c->montagna != 0) t += ", mountain section of type " + std::to_string(c->montagna);
  if (c->preavviso != 0) t += ", approach mark " + std::to_string(c->preavviso);
  return t;
}

}  // namespace

// Returns null past the last line, or on a row whose keyword matches no row kind, which includes
// section headers and blank lines.
json hover_riga(tipo_testo t, const testo_documento& d, posizione p, const analisi* a) {
  if (p.riga >= d.righe()) return nullptr;
  riga_analizzata r = analizza_riga(d.riga(p.riga), t);
  if (r.tipo == nullptr) return nullptr;
  const std::size_t base = d.inizio_riga(p.riga);
  std::string md = "**" + std::string(r.tipo->nome) + "** (`" + std::string(r.tipo->parola) + ", " +
                   std::string(r.tipo->campi) + "`)";
  // Without its line description a train run's cells are not the build's:
  // none is described.
  if (a && a->c.mancante) md += "\n\n" + *a->c.mancante;
  if (a && a->esito && !a->c.mancante) {
    const model::stato_build& s = a->esito->stato;
    // A length row shows the whole cell range rather than one cell.
    if (r.tipo->g == reader::genere::lunghezza) {
      if (s.celle.esiste())
        md += "\n\ncells 0 to " + std::to_string(s.celle.D()) + ", one for every 50 m";
    } else if (r.posizione) {
      const std::int64_t pos = *r.posizione;
      md += "\n\nat " + std::to_string(pos) + " m";
      if (auto km = checks::progressiva_km(s.tabella, pos)) md += ", km " + *km;
      if (!s.celle.esiste()) {
        md += "\n\nno cell table: the line description gives no route length";
      } else {
        // Positions map to cells at 50 m each, and the point rule adds one before R. For example,
        // position 100 gives q = 2, so R receives 3.0 under the point rule and 2.0 otherwise.
        const double q = static_cast<double>(pos) / 50.0;
        const std::int64_t i = model::R(r.tipo->cella == regola_cella::punto ? q + 1.0 : q);
        md += "\n\n" + descrivi_cella(s, i);
      }
    }
  }
  // The range runs from the first item's start to the last item's end, offset by the row's start.
  // The row always has at least one item.
  const item_riga& ultimo = r.item.back();
  return {{"contents", {{"kind", "markdown"}, {"value", utf8_sicuro(md)}}},
          {"range", intervallo_lsp(d, base + r.item.front().inizio, base + ultimo.fine)}};
}

json server::hover(const json& params) {
  const std::string uri = uri_da(params);
  const posizione p = posizione_da(params);
  auto it = documenti_.find(uri);
  if (it == documenti_.end()) return nullptr;
  // The last analysis, when the text is still the one checked; otherwise what
  // the row itself says (the open text is read in place, not copied).
  if (auto a = analisi_attuale(uri)) return hover_riga(a->c.proprio, a->c.testo(), p, a.get());
  // Without a current analysis, the open text is used with its recognised kind.
  return hover_riga(it->second.tipo, it->second.testo, p, nullptr);
}

}  // namespace tool::lsp
