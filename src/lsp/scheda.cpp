/*
 * Pairs a train run with its timetable card by swapping one file-name suffix for the other. It
 * turns the card's warnings from `checks::avvisi_scheda` into LSP diagnostics, and it builds the
 * WorkspaceEdit for renaming a station. Each diagnostic is placed at its item, else its line, else
 * the card's first line. Notes that point into the train run become related locations in that
 * document, and all other notes are appended to the message. A rename needs the cursor on the name
 * item of a station row; the card cells showing the same name are rewritten as well.
 */
#include "lsp/scheda.hpp"

#include <algorithm>
#include <vector>

#include "build/nomi_file.hpp"
#include "checks/avvisi.hpp"
#include "checks/presentazione.hpp"
#include "lsp/analisi.hpp"
#include "lsp/diagnostiche.hpp"
#include "lsp/righe.hpp"
#include "model/codici.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

// The match is strictly longer, so a name that is only the suffix, with nothing before it, does
// not count.
bool finisce_con(std::string_view s, std::string_view coda) {
  return s.size() > coda.size() && s.substr(s.size() - coda.size()) == coda;
}

// The place of a diagnostic in the card: its item, else its line, else the
// card's first line.
model::intervallo posto(const testo_documento& t, const model::diagnostica& d) {
  if (!d.item.vuoto()) return d.item;
  if (!d.riga.vuoto()) return d.riga;
  return {0, t.riga(0).size()};
}

}  // namespace

bool e_scheda(std::string_view nome) { return finisce_con(nome, build::coda_scheda); }

// Returns an empty string when the name is not a train run, and callers read that as "no card".
std::string scheda_della_corsa(std::string_view nome) {
  if (!finisce_con(nome, build::coda_treno_txt)) return {};
  return std::string(nome.substr(0, nome.size() - build::coda_treno_txt.size())) +
         std::string(build::coda_scheda);
}

// The mirror of scheda_della_corsa: it returns empty unless the name ends with the card suffix.
std::string corsa_della_scheda(std::string_view nome) {
  if (!e_scheda(nome)) return {};
  return std::string(nome.substr(0, nome.size() - build::coda_scheda.size())) +
         std::string(build::coda_treno_txt);
}

json diagnostiche_scheda(const testo_documento& scheda, const testo_documento* treno,
                         const std::string& uri_treno, const std::string& url_codici) {
  json out = json::array();
  // With no train run nothing is compared: one warning spans the card's first line and the
  // function returns.
  if (!treno) {
    out.push_back(voce_lsp(scheda, 0, scheda.riga(0).size(), model::gravita::avviso,
                           "no train run found beside this card (a file named \"" +
                               utf8_sicuro(nome_in(uri_treno)) +
                               "\" in the same folder): its stops are not checked"));
    return out;
  }
  std::vector<model::diagnostica> v;
  checks::avvisi_scheda(treno->byte(), scheda.byte(), v);
  for (const model::diagnostica& d : v) {
    const model::intervallo r = posto(scheda, d);
    std::string messaggio = utf8_sicuro(d.messaggio);
    json correlate = json::array();
    for (const model::nota_diagnostica& n : d.note) {
      // Ranges of train-run notes are converted with the train document's own line table, not the
      // card's.
      if (n.dove == model::testo_sorgente::treno) {
        correlate.push_back(
            {{"location",
              {{"uri", uri_treno}, {"range", intervallo_lsp(*treno, n.item.inizio, n.item.fine)}}},
             {"message", utf8_sicuro(n.testo)}});
      } else {
        messaggio += '\n' + std::string(checks::nome_nota(n)) + ": " + utf8_sicuro(n.testo);
      }
    }
    json j = voce_lsp(scheda, r.inizio, r.fine, d.grav, std::move(messaggio));
    codice_lsp(j, d.codice, url_codici);
    if (!correlate.empty()) j["relatedInformation"] = std::move(correlate);
    out.push_back(std::move(j));
  }
  return out;
}

std::optional<json> rinomina_stazione(const testo_documento& treno, const std::string& uri_treno,
                                      posizione p, std::string_view nuovo,
                                      const testo_documento* scheda,
                                      const std::string& uri_scheda) {
  // A position past the last line of the train run gives no rename.
  if (p.riga >= treno.righe()) return std::nullopt;
  const std::string_view linea = treno.riga(p.riga);
  const riga_analizzata r = analizza_riga(linea, tipo_testo::treno);
  // Item 0 is the keyword and items 1 to 16 are numbers, so a station row with 17 or fewer items
  // has no name to rename.
  constexpr std::size_t item_nome = 17;  // after the keyword and sixteen numbers
  if (!r.tipo || r.tipo->g != reader::genere::stazione || r.item.size() <= item_nome)
    return std::nullopt;
  const item_riga& nome = r.item[item_nome];
  // The cursor becomes a byte offset within its line. Both ends of the name count, so a cursor
  // just after the name's last byte still renames it.
  const std::size_t a = treno.inizio_riga(p.riga), colonna = treno.a_offset(p) - a;
  if (colonna < nome.inizio || colonna > nome.fine || nome.testo.empty()) return std::nullopt;

  json modifiche = json::object();
  modifiche[uri_treno] =
      json::array({{{"range", intervallo_lsp(treno, a + nome.inizio, a + nome.fine)},
                    {"newText", std::string(nuovo)}}});
  if (scheda) {
    // Card cells are matched by the compared form of the old name, not by its raw text.
    const std::string cercato = checks::nome_confrontato(nome.testo);
    const std::string_view b = scheda->byte();
    json nella_scheda = json::array();
    const std::size_t lungo = testo_documento::da_utf8(nuovo).byte().size();
    for (const checks::luogo_scheda& l : checks::luoghi_scheda(b)) {
      if (l.nome != cercato) continue;
      // The cell keeps its width: a shorter name is padded with blanks, a
      // longer one takes the blanks after it, one kept before the bar.
      std::size_t fine = l.dove.fine;
      std::string testo(nuovo);
      // For example, take a 10-byte cell followed by three blanks and a bar. A 6-byte name gets 4
      // blanks appended. A 13-byte name makes the loop extend the range over two blanks, stopping
      // when only one blank is left before the bar, so the bar moves right by one.
      const std::size_t vecchio = l.dove.fine - l.dove.inizio;
      if (lungo < vecchio) testo.append(vecchio - lungo, ' ');
      while (lungo > fine - l.dove.inizio && fine + 1 < b.size() && b[fine] == ' ' &&
             b[fine + 1] == ' ')
        ++fine;
      nella_scheda.push_back(
          {{"range", intervallo_lsp(*scheda, l.dove.inizio, fine)}, {"newText", std::move(testo)}});
    }
    // When no card cell matches, "changes" holds only the train run's edit.
    if (!nella_scheda.empty()) modifiche[uri_scheda] = std::move(nella_scheda);
  }
  json risultato = json::object();
  risultato["changes"] = std::move(modifiche);
  return risultato;
}

}  // namespace tool::lsp
