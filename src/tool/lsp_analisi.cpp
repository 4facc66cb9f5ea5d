/*
 * Turns the build's check of a line description and its train run into Language Server Protocol
 * answers. controlla_coppia runs the check on the two editor buffers, and diagnostiche_lsp and
 * hover_riga read its result; completa and simboli work on one text alone, through the row table
 * of lsp_righe. Byte offsets become protocol positions through testo_documento, and every string
 * from the build passes through utf8_sicuro because it may hold Windows-1252 bytes.
 */
#include "tool/lsp_analisi.hpp"

#include <algorithm>

#include "build/diagnostica.hpp"
#include "model/percorso.hpp"
#include "model/codepage.hpp"
#include "tool/decodifica.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

// The protocol's Position: zero-based line and character.
json posizione_lsp(posizione p) { return {{"line", p.riga}, {"character", p.carattere}}; }

// The row's first item inside a row range: up to its first comma, without
// trailing blanks.
model::intervallo primo_item(std::string_view testo, model::intervallo riga) {
  // Both ends are clamped to the text, so a row range that runs past the end of an edited buffer
  // still yields a range inside it; a row "velocita , 100" gives the bytes of "velocita".
  std::size_t fine = std::min(riga.fine, testo.size());
  std::size_t a = std::min(riga.inizio, fine);
  std::size_t b = a;
  while (b < fine && testo[b] != ',') ++b;
  while (b > a && testo[b - 1] == ' ') --b;
  return {a, b};
}

// Order of preference: the item itself, then the row's first item, then the whole first line.
model::intervallo intervallo_di(const testo_documento& d, model::intervallo riga, model::intervallo item) {
  if (!item.vuoto()) return item;
  if (!riga.vuoto()) return primo_item(d.byte(), riga);
  // No place at all: the first line.
  return {0, d.riga(0).size()};
}

std::string descrivi_cella(const model::stato_build& s, std::int64_t i) {
  // A null cell means the index lies outside the table.
  const model::cella* c = s.celle.at(i);
  if (c == nullptr) {
    return "cell " + std::to_string(i) + " lies outside the cell table (cells 0 to " + std::to_string(s.celle.D()) +
           ")";
  }
  std::string t = "cell " + std::to_string(i) + " holds ";
  if (c->elemento == model::el_nessuno) {
    t += "no item";
  } else {
    const std::string nome = nome_elemento(c->elemento);
    t += nome.empty() ? "item " + std::to_string(c->elemento) : nome;
    t += " (kind " + std::to_string(c->elemento) + "; values " + std::to_string(c->dato1) + ", " +
         std::to_string(c->dato2) + ", " + std::to_string(c->dato3) + ", " + std::to_string(c->dato4) + ")";
  }
  // The speed is stored in steps of 5 km/h and the gradient offset by 100: velocita 20 reads "100
  // km/h", pendenza 95 reads "-5".
  t += "\n\nin force there: speed limit " + std::to_string(c->velocita * 5) + " km/h, gradient " +
       std::to_string(static_cast<int>(c->pendenza) - 100) + ", adhesion " + std::to_string(c->aderenza);
  if (c->montagna != 0) t += ", mountain section of type " + std::to_string(c->montagna);
  if (c->preavviso != 0) t += ", approach mark " + std::to_string(c->preavviso);
  return t;
}

}  // namespace

// Valid UTF-8 passes unchanged; any other string is converted whole, as Windows-1252.
std::string utf8_sicuro(const std::string& s) { return model::utf8_valido(s) ? s : model::cp1252_a_utf8(s); }

json intervallo_lsp(const testo_documento& d, std::size_t inizio, std::size_t fine) {
  return {{"start", posizione_lsp(d.a_posizione(inizio))}, {"end", posizione_lsp(d.a_posizione(fine))}};
}

std::optional<build::esito_controllo> controlla_coppia(const coppia& c) {
  // A train run without its line description is not checked.
  if (c.proprio == tipo_testo::treno && c.mancante) return std::nullopt;
  build::testi_autore t;
  // Both texts are marked present and carry the editor's bytes, so the check sees unsaved edits,
  // not the files on disk.
  t.nome_linea = nome_in(c.uri_linea);
  t.nome_treno = nome_in(c.uri_treno);
  t.linea.presente = true;
  t.linea.byte = c.linea.byte();
  t.treno.presente = true;
  t.treno.byte = c.treno.byte();
  return build::controlla(t);
}

json diagnostiche_lsp(const coppia& c, const std::optional<build::esito_controllo>& e) {
  json out = json::array();
  const testo_documento& proprio = c.testo();
  // The only answer then is one warning (severity 2) over the first line, carrying the reason.
  if (c.mancante && c.proprio == tipo_testo::treno) {
    out.push_back({{"range", intervallo_lsp(proprio, 0, proprio.riga(0).size())},
                   {"severity", 2},
                   {"source", "scenario-tool"},
                   {"message", *c.mancante}});
    return out;
  }
  // No check result and no missing companion: an empty list, which clears earlier diagnostics.
  if (!e) return out;
  const model::testo_sorgente mio =
      c.proprio == tipo_testo::linea ? model::testo_sorgente::linea : model::testo_sorgente::treno;
  for (const model::diagnostica& d : e->diagnostiche) {
    // A problem of the other text is shown where that text is edited; one
    // of no text (a stop of the whole build) in both.
    if (d.testo != mio && d.testo != model::testo_sorgente::nessuno) continue;
    // A diagnostic of no text is placed in the edited text: at its item, else the row's first
    // item, else the first line.
    model::intervallo r = intervallo_di(proprio, d.riga, d.item);
    std::string messaggio = utf8_sicuro(d.messaggio);
    json correlate = json::array();
    for (const model::nota_diagnostica& n : d.note) {
      // Notes without a place are folded into the message; placed ones become related information
      // pointing into whichever text holds them.
      if (n.dove == model::testo_sorgente::nessuno) {
        messaggio += std::string(n.aiuto ? "\nhelp: " : "\nnote: ") + utf8_sicuro(n.testo);
        continue;
      }
      const bool in_linea = n.dove == model::testo_sorgente::linea;
      const testo_documento& dove = in_linea ? c.linea : c.treno;
      // The note's item serves as both row and item, so a note without one falls back to the first
      // line.
      model::intervallo ni = intervallo_di(dove, n.item, n.item);
      correlate.push_back({{"location",
                            {{"uri", in_linea ? c.uri_linea : c.uri_treno},
                             {"range", intervallo_lsp(dove, ni.inizio, ni.fine)}}},
                           {"message", utf8_sicuro(n.testo)}});
    }
    // The protocol's severities: 1 error, 2 warning, 3 information for anything else.
    int severita = d.grav == model::gravita::errore ? 1 : d.grav == model::gravita::avviso ? 2 : 3;
    json j = {{"range", intervallo_lsp(proprio, r.inizio, r.fine)},
              {"severity", severita},
              {"code", d.codice},
              {"source", "scenario-tool"},
              {"message", messaggio}};
    if (!correlate.empty()) j["relatedInformation"] = std::move(correlate);
    out.push_back(std::move(j));
  }
  return out;
}

json hover_riga(const coppia& c, const std::optional<build::esito_controllo>& e, posizione p) {
  const testo_documento& d = c.testo();
  // A position below the last line has no hover.
  if (p.riga >= d.righe()) return nullptr;
  riga_analizzata r = analizza_riga(d.riga(p.riga), c.proprio);
  if (r.tipo == nullptr) return nullptr;
  const std::size_t base = d.inizio_riga(p.riga);
  // The row kind's name in bold, then its keyword and fields.
  std::string md = "**" + std::string(r.tipo->nome) + "** (`" + std::string(r.tipo->parola) + ", " +
                   std::string(r.tipo->campi) + "`)";
  if (!e) {
    if (c.mancante) md += "\n\n" + *c.mancante;
  } else {
    const model::stato_build& s = e->stato;
    // The route-length row shows the extent of the cell table instead of a position.
    if (r.tipo->parola == "lunghezza percorso") {
      if (s.celle.esiste()) md += "\n\ncells 0 to " + std::to_string(s.celle.D()) + ", one for every 50 m";
    } else if (r.posizione) {
      const std::int64_t pos = *r.posizione;
      md += "\n\nat " + std::to_string(pos) + " m";
      if (auto km = build::progressiva_km(s.tabella, pos)) md += ", km " + *km;
      if (!s.celle.esiste()) {
        md += "\n\nno cell table: the line description gives no route length";
      } else {
        // Cells are 50 m apart: position 1230 gives q = 24.6; a point row uses q + 1 = 25.6 and a
        // range row uses q, each passed through model::R.
        const double q = static_cast<double>(pos) / 50.0;
        const std::int64_t i = model::R(r.tipo->cella == regola_cella::punto ? q + 1.0 : q);
        md += "\n\n" + descrivi_cella(s, i);
      }
    }
  }
  // The hover range runs from the row's first item to its last.
  const item_riga& ultimo = r.item.back();
  return {{"contents", {{"kind", "markdown"}, {"value", utf8_sicuro(md)}}},
          {"range", intervallo_lsp(d, base + r.item.front().inizio, base + ultimo.fine)}};
}

json completa(tipo_testo t, const testo_documento& d, posizione p, bool snippet) {
  json items = json::array();
  if (t == tipo_testo::nessuno || p.riga >= d.righe()) return items;
  const std::size_t base = d.inizio_riga(p.riga);
  const std::size_t cursore = d.a_offset(p);
  // The bytes from the row's start to the cursor; a comma among them means the cursor is past the
  // keyword.
  std::string_view prima = std::string_view(d.byte()).substr(base, cursore - base);
  if (prima.find(',') != std::string_view::npos) return items;  // past the keyword
  std::size_t inizio = base;
  while (inizio < cursore && d.byte()[inizio] == ' ') ++inizio;
  const json campo = intervallo_lsp(d, inizio, cursore);
  for (const tipo_riga& r : tipi_riga()) {
    if (r.testo != t) continue;
    std::string testo(r.parola);
    // Snippet clients get the kind's template with numbered placeholders; the others get the
    // keyword and ", ". Kind 14 is the protocol's Keyword, and insertTextFormat 2 is Snippet, 1
    // plain text.
    testo += snippet ? ",    " + std::string(r.modello) : ", ";
    items.push_back({{"label", r.parola},
                     {"kind", 14},
                     {"detail", std::string(r.nome) + ": " + std::string(r.campi)},
                     {"insertTextFormat", snippet ? 2 : 1},
                     {"textEdit", {{"range", campo}, {"newText", testo}}}});
  }
  static constexpr std::string_view sezioni_linea[] = {"[generale]", "[curve]",      "[pendenze]", "[montagne]",
                                                       "[cartelli]", "[indicazioni]", "[fine]"};
  static constexpr std::string_view sezioni_treno[] = {"[generale]",      "[aderenze]", "[vel_limite]", "[stazioni]",
                                                       "[rallentamenti]", "[segnali]",  "[codici]",     "[fine]"};
  // Section headers of the edited text's kind, offered as kind 9 with plain text; an unknown text
  // returned earlier.
  auto sezioni = t == tipo_testo::linea ? std::span<const std::string_view>(sezioni_linea)
                                        : std::span<const std::string_view>(sezioni_treno);
  for (std::string_view s : sezioni) {
    items.push_back({{"label", s},
                     {"kind", 9},
                     {"detail", "section header"},
                     {"insertTextFormat", 1},
                     {"textEdit", {{"range", campo}, {"newText", s}}}});
  }
  return items;
}

json simboli(tipo_testo t, const testo_documento& d, const std::string& uri, bool gerarchia) {
  json radice = json::array();
  json piatti = json::array();
  std::optional<std::size_t> sezione;  // index in `radice` of the open section
  std::string nome_sezione;
  std::size_t fine_contenuto = 0;      // end of the last line with content
  // A section ends at the last line with content before the next header, so blank lines between
  // sections are left out of its range.
  auto chiudi = [&] {
    if (sezione) radice[*sezione]["range"]["end"] = posizione_lsp(d.a_posizione(fine_contenuto));
  };
  for (std::size_t n = 0; n < d.righe(); ++n) {
    std::string_view testo = d.riga(n);
    const std::size_t base = d.inizio_riga(n);
    riga_analizzata r = analizza_riga(testo, t);
    const item_riga& k = r.item.front();
    json simbolo;
    // A section is a Namespace symbol (kind 3) spanning its header line until chiudi sets its end.
    if (r.sezione) {
      chiudi();
      nome_sezione = utf8_sicuro(k.testo);
      simbolo = {{"name", nome_sezione},
                 {"kind", 3},
                 {"range", intervallo_lsp(d, base, base + testo.size())},
                 {"selectionRange", intervallo_lsp(d, base + k.inizio, base + k.fine)},
                 {"children", json::array()}};
    } else if (r.tipo && (r.tipo->parola == "stazione" || r.tipo->parola == "cartello_indicatore")) {
      const item_riga& ultimo = r.item.back();
      // The name is the row's last item, such as a station's name, when the row has items;
      // otherwise the kind's description. Stations are kind 19 and signs kind 15.
      std::string nome = r.item.size() > 1 ? utf8_sicuro(ultimo.testo) : std::string();
      if (nome.empty()) nome = std::string(r.tipo->nome);
      simbolo = {{"name", nome},
                 {"detail", std::string(r.tipo->nome) +
                                (r.posizione ? " at " + std::to_string(*r.posizione) + " m" : std::string())},
                 {"kind", r.tipo->parola == "stazione" ? 19 : 15},
                 {"range", intervallo_lsp(d, base + k.inizio, base + ultimo.fine)},
                 {"selectionRange", intervallo_lsp(d, base + ultimo.inizio, base + ultimo.fine)},
                 {"children", json::array()}};
    }
    // Updated before rows without a symbol are skipped, so any line with content extends the open
    // section.
    if (testo.find_first_not_of(' ') != std::string_view::npos) fine_contenuto = base + testo.size();
    if (simbolo.is_null()) continue;
    json info = {{"name", simbolo["name"]},
                 {"kind", simbolo["kind"]},
                 {"location", {{"uri", uri}, {"range", simbolo["range"]}}}};
    // Only rows inside a section get a container name.
    if (!r.sezione && sezione) info["containerName"] = nome_sezione;
    piatti.push_back(std::move(info));
    // A header opens a new section; rows before the first header stay at the top level.
    if (r.sezione) {
      radice.push_back(std::move(simbolo));
      sezione = radice.size() - 1;
    } else if (sezione) {
      radice[*sezione]["children"].push_back(std::move(simbolo));
    } else {
      radice.push_back(std::move(simbolo));
    }
  }
  // Closes the last section, which no later header would close.
  chiudi();
  // Both lists are built in one pass; only the one the client asked for is returned.
  return gerarchia ? radice : piatti;
}

}  // namespace tool::lsp
