/*
 * Turns a paired line description and train run into the editor protocol's answers. analizza is
 * the entry point: it runs the build's checks on the pair, or reuses a result it is given, then
 * maps the diagnostics and their notes onto byte ranges of the text being edited and collects the
 * fixes. Hover, completion, signature help, symbols, folding and kilometre hints read rows one at
 * a time through analizza_riga. The first two of these, hover and the kilometre hints, also read
 * the cell table and kilometre table of the stored result. When a train run has no line
 * description, a generated line with no items is checked in its place, and hover and the kilometre
 * hints describe no cells.
 */
#include "lsp/analisi.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "checks/correzioni.hpp"
#include "checks/diagnostica.hpp"
#include "model/codepage.hpp"
#include "model/percorso.hpp"
#include "reader/testo.hpp"
#include "tool/codici_md.hpp"
#include "tool/decodifica.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

// Protocol positions are zero-based line and character, taken from the document's posizione.
json posizione_lsp(posizione p) { return {{"line", p.riga}, {"character", p.carattere}}; }

// The row's first item inside a row range: up to its first comma, without
// trailing blanks.
model::intervallo primo_item(std::string_view testo, model::intervallo riga) {
  // Both ends are clamped to the text, so a range past its end, or one that starts after its end,
  // gives an empty range instead of reading out of bounds.
  std::size_t fine = std::min(riga.fine, testo.size());
  std::size_t a = std::min(riga.inizio, fine);
  std::size_t b = a;
  while (b < fine && testo[b] != ',') ++b;
  while (b > a && testo[b - 1] == ' ') --b;
  // For example, the row "pendenza  ,  100" gives the range of "pendenza" alone.
  return {a, b};
}

// Prefers the item's own range, then the row's first item, then the whole first line, so every
// diagnostic has somewhere to show.
model::intervallo intervallo_di(const testo_documento& d, model::intervallo riga,
                                model::intervallo item) {
  if (!item.vuoto()) return item;
  if (!riga.vuoto()) return primo_item(d.byte(), riga);
  // No place at all: the first line.
  return {0, d.riga(0).size()};
}

std::string descrivi_cella(const model::stato_build& s, std::int64_t i) {
  const model::cella* c = s.celle.at(i);
  // at answers null for an index outside the table.
  if (c == nullptr) {
    return "cell " + std::to_string(i) + " lies outside the cell table (cells 0 to " +
           std::to_string(s.celle.D()) + ")";
  }
  std::string t = "cell " + std::to_string(i) + " holds ";
  if (c->elemento == model::el_nessuno) {
    t += "no item";
  } else {
    const std::string nome = nome_elemento(c->elemento);
    t += nome.empty() ? "item " + std::to_string(c->elemento) : nome;
    t += " (kind " + std::to_string(c->elemento) + "; values " + std::to_string(c->dato1) + ", " +
         std::to_string(c->dato2) + ", " + std::to_string(c->dato3) + ", " +
         std::to_string(c->dato4) + ")";
  }
  // The speed is stored in steps of 5 km/h and the gradient is offset by 100. Stored values 20 and
  // 105 read as 100 km/h and gradient 5.
  t += "\n\nin force there: speed limit " + std::to_string(c->velocita * 5) + " km/h, gradient " +
       std::to_string(static_cast<int>(c->pendenza) - 100) + ", adhesion " +
       std::to_string(c->aderenza);
  if (c->montagna != 0) t += ", mountain section of type " + std::to_string(c->montagna);
  if (c->preavviso != 0) t += ", approach mark " + std::to_string(c->preavviso);
  return t;
}

}  // namespace

std::string utf8_sicuro(std::string_view s) {
  // Text that is already valid UTF-8 is kept as it is; anything else is read as Windows-1252 bytes
  // and converted.
  return model::utf8_valido(s) ? std::string(s) : model::cp1252_a_utf8(s);
}

// inizio and fine are byte offsets into the document, converted through a_posizione.
json intervallo_lsp(const testo_documento& d, std::size_t inizio, std::size_t fine) {
  return {{"start", posizione_lsp(d.a_posizione(inizio))},
          {"end", posizione_lsp(d.a_posizione(fine))}};
}

namespace {

// A line of no items for a train run alone: long enough for its farthest
// row, so that no row is beyond the cells for want of a line.
std::string linea_sostitutiva(const testo_documento& treno) {
  std::int64_t massimo = 0;
  for (std::size_t n = 0; n < treno.righe(); ++n) {
    riga_analizzata r = analizza_riga(treno.riga(n), tipo_testo::treno);
    if (!r.posizione) continue;
    std::int64_t fine = *r.posizione;
    // A slowdown's fourth item is its length. It extends the row's end only when it reads as a
    // number greater than 0 and less than 2000000.
    if (r.tipo->g == reader::genere::rallentamento && r.item.size() > 3) {
      bool fuori = false;
      const std::int64_t l = reader::valore_numero(r.item[3].testo, fuori);
      if (!fuori && l > 0 && l < 2000000) fine += l;
    }
    massimo = std::max(massimo, fine);
  }
  // Adds 2000 m of margin and rounds down to a 50 m multiple. A farthest end of 12345 gives 14345
  // / 50 * 50 = 14300. A run with no placed rows gives 2000. The result is kept between 1000 and
  // 1000000.
  const std::int64_t lunghezza =
      std::clamp<std::int64_t>((massimo + 2000) / 50 * 50, 1000, 1000000);
  return "[generale]\r\nlunghezza percorso, " + std::to_string(lunghezza) +
         "\r\n[curve]\r\n[fine]\r\n";
}

std::string nome_carattere(char32_t c) {
  char buf[16];
  // At least four hex digits, as in U+00E9.
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Picks the byte count from the code point's range. For example, U+00E9 gives 0xC3 0xA9.
std::string utf8_di(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace

std::optional<checks::esito_controllo> controlla_coppia(const coppia& c) {
  checks::testi_autore t;
  t.nome_linea = nome_in(c.uri_linea);
  t.nome_treno = nome_in(c.uri_treno);
  t.linea.presente = true;
  t.linea.byte =
      c.proprio == tipo_testo::treno && c.mancante ? linea_sostitutiva(c.treno) : c.linea.byte();
  t.treno.presente = true;
  t.treno.byte = c.treno.byte();
  return checks::controlla(t);
}

std::optional<correzione> correzione_di(const model::diagnostica& d, std::string_view testo) {
  auto k = checks::correzione_di(d, testo);
  if (!k) return std::nullopt;
  // The second field is later set by diagnostiche_lsp to the position of the diagnostic that the
  // fix belongs to.
  return correzione{std::move(*k), 0};
}

namespace {

// One diagnostic as the editor's protocol has it.
json voce_lsp(const testo_documento& t, std::size_t a, std::size_t b, int severita,
              std::string messaggio) {
  return {{"range", intervallo_lsp(t, a, b)},
          {"severity", severita},
          {"source", "scenario-tool"},
          {"message", std::move(messaggio)}};
}

// A diagnostic of the build as the editor shows it in `c`'s own text: its
// notes of no text join the message, those of either text become related
// information pointing there.
json diagnostica_lsp(const coppia& c, const model::diagnostica& d, const std::string& url_codici) {
  const testo_documento& proprio = c.testo();
  model::intervallo r = intervallo_di(proprio, d.riga, d.item);
  std::string messaggio = utf8_sicuro(d.messaggio);
  json correlate = json::array();
  for (const model::nota_diagnostica& n : d.note) {
    if (n.dove == model::testo_sorgente::nessuno) {
      // A note tied to no text cannot point anywhere, so it is appended to the message as a
      // "help:" or "note:" line.
      messaggio += std::string(n.aiuto ? "\nhelp: " : "\nnote: ") + utf8_sicuro(n.testo);
      continue;
    }
    const bool in_linea = n.dove == model::testo_sorgente::linea;
    // A note in the stand-in line of a train run alone points nowhere.
    if (in_linea && c.mancante) continue;
    const testo_documento& dove = in_linea ? c.linea : c.treno;
    // The note's item serves as both the row and the item, so a note with an empty item falls back
    // to the first line of its text.
    model::intervallo ni = intervallo_di(dove, n.item, n.item);
    correlate.push_back({{"location",
                          {{"uri", in_linea ? c.uri_linea : c.uri_treno},
                           {"range", intervallo_lsp(dove, ni.inizio, ni.fine)}}},
                         {"message", utf8_sicuro(n.testo)}});
  }
  if (d.causa && (d.causa->testo == model::testo_sorgente::treno ||
                  (d.causa->testo == model::testo_sorgente::linea && !c.mancante))) {
    // The diagnostic it follows from.
    const bool in_linea = d.causa->testo == model::testo_sorgente::linea;
    const testo_documento& dove = in_linea ? c.linea : c.treno;
    model::intervallo ci = intervallo_di(dove, d.causa->item, d.causa->item);
    correlate.push_back({{"location",
                          {{"uri", in_linea ? c.uri_linea : c.uri_treno},
                           {"range", intervallo_lsp(dove, ci.inizio, ci.fine)}}},
                         {"message", "the cause: " + std::string(model::chiave(d.causa->codice))}});
  }
  // Protocol severities: 1 is error, 2 is warning, 3 is information.
  int severita = d.grav == model::gravita::errore ? 1 : d.grav == model::gravita::avviso ? 2 : 3;
  json j = voce_lsp(proprio, r.inizio, r.fine, severita, std::move(messaggio));
  // A code, and a link anchored at "#code-KEY", are added only when the diagnostic's code has a
  // key.
  if (const std::string_view k = model::chiave(d.codice); !k.empty()) {
    j["code"] = k;
    if (!url_codici.empty())
      j["codeDescription"] = {{"href", url_codici + "#code-" + std::string(k)}};
  }
  if (!correlate.empty()) j["relatedInformation"] = std::move(correlate);
  return j;
}

}  // namespace

json diagnostiche_lsp(const coppia& c, const checks::esito_controllo* e,
                      const std::string& url_codici, std::vector<correzione>* correzioni) {
  json out = json::array();
  const testo_documento& proprio = c.testo();
  std::size_t oltre = 0;  // diagnostics past the cap
  auto aggiungi = [&](json j) {
    // Returns false and counts the entry once the cap is reached, so that the summary at the end
    // can tell how many were dropped.
    if (out.size() >= diagnostiche_massime) return ++oltre, false;
    out.push_back(std::move(j));
    return true;
  };
  // The missing-line warning comes first, and it counts toward the cap like any other entry.
  if (c.mancante && c.proprio == tipo_testo::treno) {
    aggiungi(voce_lsp(
        proprio, 0, proprio.riga(0).size(), 2,
        *c.mancante + "; the rows are checked without it, with no check that needs the line"));
  }
  if (e) {
    const model::testo_sorgente mio = c.proprio == tipo_testo::linea ? model::testo_sorgente::linea
                                                                     : model::testo_sorgente::treno;
    for (const model::diagnostica& d : e->diagnostiche) {
      // A problem of the other text is shown where that text is edited; one
      // of no text (a stop of the whole build) in both.
      if (d.testo != mio && d.testo != model::testo_sorgente::nessuno) continue;
      if (out.size() >= diagnostiche_massime) {
        ++oltre;
        continue;
      }
      json j = diagnostica_lsp(c, d, url_codici);
      // A fix is offered only for a problem of the edited text. Its index is taken before the
      // push, so it equals the diagnostic's position in `out`.
      if (correzioni && d.testo == mio) {
        if (auto k = correzione_di(d, proprio.byte())) {
          k->diagnostica = out.size();
          correzioni->push_back(std::move(*k));
        }
      }
      out.push_back(std::move(j));
    }
  }
  // What the file will not hold once saved.
  for (const carattere_perso& p : proprio.persi()) {
    aggiungi(voce_lsp(proprio, p.offset, p.offset + 1, 2,
                      "'" + utf8_di(p.carattere) + "' (" + nome_carattere(p.carattere) +
                          ") is not a Windows-1252 character: the file will not hold it, and saved "
                          "it becomes \"?\""));
  }
  if (oltre > 0) {
    // This summary is pushed past the cap, so the list can hold at most diagnostiche_massime + 1
    // entries.
    out.push_back(voce_lsp(proprio, 0, proprio.riga(0).size(), 3,
                           std::to_string(oltre) + " more diagnostics not shown: only the first " +
                               std::to_string(diagnostiche_massime) + " of a text are"));
  }
  return out;
}

bool stessi_testi(const coppia& a, const coppia& b) {
  // Compares the URIs, the missing-line message and the bytes of both texts. Which text is the
  // edited one is not compared.
  return a.uri_linea == b.uri_linea && a.uri_treno == b.uri_treno && a.mancante == b.mancante &&
         a.linea.byte() == b.linea.byte() && a.treno.byte() == b.treno.byte();
}

analisi analizza(coppia c, std::optional<std::int64_t> versione, const std::string& url_codici,
                 std::shared_ptr<const checks::esito_controllo> gia) {
  analisi a;
  a.versione = versione;
  // A result given by the caller is reused without checking again. When controlla_coppia gives
  // nothing, esito stays null, and the list then holds only the missing-line warning, the lost
  // characters and any summary.
  if (gia) {
    a.esito = std::move(gia);
  } else if (auto e = controlla_coppia(c)) {
    a.esito = std::make_shared<const checks::esito_controllo>(std::move(*e));
  }
  a.diagnostiche = diagnostiche_lsp(c, a.esito.get(), url_codici, &a.correzioni);
  // The pair is moved into the result only after diagnostiche_lsp has read it.
  a.c = std::move(c);
  return a;
}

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
  // Without the line description no cell is described. Otherwise the cells and kilometres come
  // from the stored result.
  if (a && a->esito && !a->c.mancante) {
    const model::stato_build& s = a->esito->stato;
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
        const double q = static_cast<double>(pos) / 50.0;
        // A point row looks one cell further on. For example, at 120 m q is 2.4, so a point row
        // uses 3.4 before rounding by R.
        const std::int64_t i = model::R(r.tipo->cella == regola_cella::punto ? q + 1.0 : q);
        md += "\n\n" + descrivi_cella(s, i);
      }
    }
  }
  const item_riga& ultimo = r.item.back();
  // The hover range spans the row from its first item to its last.
  return {{"contents", {{"kind", "markdown"}, {"value", utf8_sicuro(md)}}},
          {"range", intervallo_lsp(d, base + r.item.front().inizio, base + ultimo.fine)}};
}

json completa(tipo_testo t, const testo_documento& d, posizione p, bool snippet) {
  json items = json::array();
  if (t == tipo_testo::nessuno || p.riga >= d.righe()) return items;
  const std::size_t base = d.inizio_riga(p.riga);
  const std::size_t cursore = d.a_offset(p);
  std::string_view prima = std::string_view(d.byte()).substr(base, cursore - base);
  // Completion is offered only while the cursor is still on the keyword, before any comma.
  if (prima.find(',') != std::string_view::npos) return items;  // past the keyword
  std::size_t inizio = base;
  while (inizio < cursore && d.byte()[inizio] == ' ') ++inizio;
  // Leading blanks are not part of the range that the completion replaces.
  const json campo = intervallo_lsp(d, inizio, cursore);
  // A "]" the editor closed by itself right after the cursor is part of
  // what a section header replaces.
  const bool chiusa = cursore < d.byte().size() && d.byte()[cursore] == ']';
  const json campo_sezione = intervallo_lsp(d, inizio, cursore + (chiusa ? 1 : 0));
  for (const tipo_riga& r : tipi_riga()) {
    if (r.testo != t) continue;
    std::string testo(r.parola);
    // With snippets, the keyword is followed by the row type's field template; otherwise only ", "
    // follows.
    testo += snippet ? ",    " + std::string(r.modello) : ", ";
    // Kind 14 is the protocol's keyword completion, and insertTextFormat 2 marks a snippet.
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
  // The section headers offered depend on whether the text is a line description or a train run.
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

json simboli(tipo_testo t, const testo_documento& d, const std::string& uri, bool gerarchia) {
  json radice = json::array();
  json piatti = json::array();
  std::optional<std::size_t> sezione;  // index in `radice` of the open section
  std::string nome_sezione;
  std::size_t fine_contenuto = 0;  // end of the last line with content
  auto chiudi = [&] {
    // A section ends at the last line with content, not at the next header, so trailing blank
    // lines fall outside it.
    if (sezione) radice[*sezione]["range"]["end"] = posizione_lsp(d.a_posizione(fine_contenuto));
  };
  for (std::size_t n = 0; n < d.righe(); ++n) {
    std::string_view testo = d.riga(n);
    const std::size_t base = d.inizio_riga(n);
    riga_analizzata r = analizza_riga(testo, t);
    // The row's first item is its keyword, or the header itself for a section.
    const item_riga& k = r.item.front();
    json simbolo;
    if (r.sezione) {
      chiudi();
      nome_sezione = utf8_sicuro(k.testo);
      simbolo = {{"name", nome_sezione},
                 {"kind", 3},
                 {"range", intervallo_lsp(d, base, base + testo.size())},
                 {"selectionRange", intervallo_lsp(d, base + k.inizio, base + k.fine)},
                 {"children", json::array()}};
    } else if (const std::size_t testo_k =
                   r.tipo ? reader::descrivi(r.tipo->g).letture.find('T') : std::string_view::npos;
               testo_k != std::string_view::npos) {
      // The item the build stores as the name, the row's text item: the
      // 17th after the keyword of a station, the second of a sign; a row too
      // short has none.
      const std::size_t k_nome = testo_k + 1;
      const item_riga& ultimo = r.item.size() > k_nome ? r.item[k_nome] : r.item.back();
      std::string nome = r.item.size() > k_nome ? utf8_sicuro(ultimo.testo) : std::string();
      // A row with no text item, or an empty one, is named after its row type.
      if (nome.empty()) nome = std::string(r.tipo->nome);
      simbolo = {{"name", nome},
                 {"detail",
                  std::string(r.tipo->nome) +
                      (r.posizione ? " at " + std::to_string(*r.posizione) + " m" : std::string())},
                 {"kind", r.tipo->g == reader::genere::stazione ? 19 : 15},
                 {"range", intervallo_lsp(d, base + k.inizio, base + ultimo.fine)},
                 {"selectionRange", intervallo_lsp(d, base + ultimo.inizio, base + ultimo.fine)},
                 {"children", json::array()}};
    }
    if (testo.find_first_not_of(' ') != std::string_view::npos)
      fine_contenuto = base + testo.size();
    if (simbolo.is_null()) continue;
    json info = {{"name", simbolo["name"]},
                 {"kind", simbolo["kind"]},
                 {"location", {{"uri", uri}, {"range", simbolo["range"]}}}};
    // Rows before any header belong to no section, so they get no container name.
    if (!r.sezione && sezione) info["containerName"] = nome_sezione;
    piatti.push_back(std::move(info));
    if (r.sezione) {
      radice.push_back(std::move(simbolo));
      sezione = radice.size() - 1;
    } else if (sezione) {
      radice[*sezione]["children"].push_back(std::move(simbolo));
    } else {
      // A named row before any header goes at the top level of the hierarchy.
      radice.push_back(std::move(simbolo));
    }
  }
  chiudi();
  return gerarchia ? radice : piatti;
}

json firma_riga(tipo_testo t, const testo_documento& d, posizione p) {
  if (p.riga >= d.righe()) return nullptr;
  const std::string_view testo = d.riga(p.riga);
  riga_analizzata r = analizza_riga(testo, t);
  if (r.tipo == nullptr) return nullptr;
  const reader::descrizione_genere& g = reader::descrivi(r.tipo->g);
  const std::size_t colonna = d.a_offset(p) - d.inizio_riga(p.riga);
  std::size_t virgole = 0;
  // Counts the commas before the cursor: with none the cursor is on the keyword, and with k commas
  // it is on the k-th item.
  for (std::size_t i = 0; i < colonna && i < testo.size(); ++i) virgole += testo[i] == ',';
  std::string etichetta(r.tipo->parola);
  json parametri = json::array();
  for (std::size_t k = 0; k < g.letture.size(); ++k) {
    etichetta += ", ";
    const std::size_t a = etichetta.size();
    etichetta += reader::campo(r.tipo->g, k);
    // Each parameter's label is a [start, end) offset pair into the full signature label.
    parametri.push_back({{"label", json::array({a, etichetta.size()})},
                         {"documentation", std::string(reader::campo(r.tipo->g, k)) + ": " +
                                               letto_come(g.letture[k])}});
  }
  // On the keyword nothing is active yet; past the last item, the extra items
  // are read by nothing.
  const std::size_t attivo = virgole == 0 ? 0 : virgole - 1;
  std::string doc = std::string(r.tipo->nome) + ": " + std::to_string(g.letture.size()) +
                    " items after the keyword";
  // For example, with 3 readings and the cursor after the 4th comma, the 4th item is reported as
  // extra.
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

json suggerimenti_km(const analisi& a, const testo_documento& d, std::size_t da,
                     std::size_t a_riga) {
  json out = json::array();
  // No hints are given without a check result, or when the line is missing, because the kilometre
  // table then is not the build's.
  if (!a.esito || a.c.mancante) return out;
  const tipo_testo t = a.c.proprio;
  for (std::size_t n = da; n < std::min(a_riga, d.righe()); ++n) {
    riga_analizzata r = analizza_riga(d.riga(n), t);
    // Only placed rows that map to a cell and have a position item get a hint.
    if (!r.tipo || !r.posizione || r.tipo->cella == regola_cella::nessuna || r.item.size() < 2)
      continue;
    auto km = checks::progressiva_km(a.esito->stato.tabella, *r.posizione);
    if (!km) continue;
    // The hint sits right after the second item, the row's position.
    const std::size_t fine = d.inizio_riga(n) + r.item[1].fine;
    out.push_back({{"position", posizione_lsp(d.a_posizione(fine))},
                   {"label", "km " + *km},
                   {"kind", 1},
                   {"paddingLeft", true}});
  }
  return out;
}

json pieghe(tipo_testo t, const testo_documento& d) {
  json out = json::array();
  std::optional<std::size_t> inizio;
  std::size_t ultima = 0;
  auto chiudi = [&] {
    // A header with no content lines after it folds nothing, because its last line equals its
    // first.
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

}  // namespace tool::lsp
