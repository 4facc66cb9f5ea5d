// Diagnostics: the check's diagnostics of the edited text as the editor
// shows them, and their publication (the timetable card's too).
#include "lsp/diagnostiche.hpp"

#include "checks/presentazione.hpp"
#include "lsp/anteprima.hpp"
#include "lsp/scheda.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"
#include "model/codepage.hpp"
#include "model/codici.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

// The row's first item inside a row range: up to its first comma, without
// trailing blanks.
model::intervallo primo_item(std::string_view testo, model::intervallo riga) {
  std::size_t fine = std::min(riga.fine, testo.size());
  std::size_t a = std::min(riga.inizio, fine);
  std::size_t b = a;
  while (b < fine && testo[b] != ',') ++b;
  while (b > a && testo[b - 1] == ' ') --b;
  return {a, b};
}

model::intervallo intervallo_di(const testo_documento& d, model::intervallo riga,
                                model::intervallo item) {
  if (!item.vuoto()) return item;
  if (!riga.vuoto()) return primo_item(d.byte(), riga);
  // No place at all: the first line.
  return {0, d.riga(0).size()};
}

std::string nome_carattere(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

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
      messaggio += '\n' + std::string(checks::nome_nota(n)) + ": " + utf8_sicuro(n.testo);
      continue;
    }
    const bool in_linea = n.dove == model::testo_sorgente::linea;
    // A note in the stand-in line of a train run alone points nowhere.
    if (in_linea && c.mancante) continue;
    const testo_documento& dove = in_linea ? c.linea : c.treno;
    model::intervallo ni = intervallo_di(dove, n.item, n.item);
    correlate.push_back({{"location",
                          {{"uri", in_linea ? c.uri_linea : c.uri_treno},
                           {"range", intervallo_lsp(dove, ni.inizio, ni.fine)}}},
                         {"message", utf8_sicuro(n.testo)}});
  }
  const auto causa = checks::causa_di(d);
  if (causa && (causa->testo == model::testo_sorgente::treno ||
                (causa->testo == model::testo_sorgente::linea && !c.mancante))) {
    // The diagnostic it follows from.
    const bool in_linea = causa->testo == model::testo_sorgente::linea;
    const testo_documento& dove = in_linea ? c.linea : c.treno;
    model::intervallo ci = intervallo_di(dove, causa->item, causa->item);
    correlate.push_back({{"location",
                          {{"uri", in_linea ? c.uri_linea : c.uri_treno},
                           {"range", intervallo_lsp(dove, ci.inizio, ci.fine)}}},
                         {"message", checks::etichetta_causa(*causa)}});
  }
  json j = voce_lsp(proprio, r.inizio, r.fine, d.grav, std::move(messaggio));
  codice_lsp(j, d.codice, url_codici);
  if (!correlate.empty()) j["relatedInformation"] = std::move(correlate);
  return j;
}

}  // namespace

json voce_lsp(const testo_documento& t, std::size_t a, std::size_t b, model::gravita g,
              std::string messaggio) {
  return {{"range", intervallo_lsp(t, a, b)},
          {"severity", checks::numero_gravita(g)},
          {"source", "scenario-tool"},
          {"message", std::move(messaggio)}};
}

void codice_lsp(json& j, model::codice k, const std::string& url_codici) {
  const std::string_view chiave = model::chiave(k);
  if (chiave.empty()) return;
  j["code"] = chiave;
  if (!url_codici.empty())
    j["codeDescription"] = {{"href", url_codici + "#code-" + std::string(chiave)}};
}

json notifica_diagnostiche(const std::string& uri, std::optional<std::int64_t> versione,
                           json diagnostiche) {
  json p = {{"uri", uri}, {"diagnostics", std::move(diagnostiche)}};
  if (versione) p["version"] = *versione;
  return {
      {"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", std::move(p)}};
}

json diagnostiche_lsp(const coppia& c, const checks::esito_controllo* e,
                      const std::string& url_codici, std::vector<correzione>* correzioni) {
  json out = json::array();
  const testo_documento& proprio = c.testo();
  std::size_t oltre = 0;  // diagnostics past the cap
  auto aggiungi = [&](json j) {
    if (out.size() >= checks::diagnostiche_per_testo) return ++oltre, false;
    out.push_back(std::move(j));
    return true;
  };
  if (c.mancante && c.proprio == tipo_testo::treno) {
    aggiungi(voce_lsp(
        proprio, 0, proprio.riga(0).size(), model::gravita::avviso,
        *c.mancante + "; the rows are checked without it, with no check that needs the line"));
  }
  if (e) {
    const model::testo_sorgente mio = c.proprio == tipo_testo::linea ? model::testo_sorgente::linea
                                                                     : model::testo_sorgente::treno;
    for (const model::diagnostica& d : e->diagnostiche) {
      // A problem of the other text is shown where that text is edited; one
      // of no text (a stop of the whole build) in both.
      if (d.testo != mio && d.testo != model::testo_sorgente::nessuno) continue;
      if (out.size() >= checks::diagnostiche_per_testo) {
        ++oltre;
        continue;
      }
      json j = diagnostica_lsp(c, d, url_codici);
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
    aggiungi(voce_lsp(proprio, p.offset, p.offset + 1, model::gravita::avviso,
                      "'" + utf8_di(p.carattere) + "' (" + nome_carattere(p.carattere) +
                          ") is not a Windows-1252 character: the file will not hold it, and saved "
                          "it becomes \"?\""));
  }
  if (oltre > 0) {
    out.push_back(voce_lsp(proprio, 0, proprio.riga(0).size(), model::gravita::nota,
                           checks::nota_omesse(oltre, {})));
  }
  return out;
}

void server::pubblica_scheda(const std::string& uri) {
  auto it = documenti_.find(uri);
  if (it == documenti_.end()) return;
  const std::string nome_corsa = corsa_della_scheda(nome_in(uri));
  const std::optional<documento> corsa = leggi_accanto(uri, nome_corsa, nullptr);
  const std::string uri_corsa = corsa ? corsa->uri : uri_accanto(uri, nome_corsa);
  json d = diagnostiche_scheda(it->second.testo, corsa ? &corsa->testo : nullptr, uri_corsa,
                               url_codici_);
  invia_(notifica_diagnostiche(uri, it->second.versione, std::move(d)));
}

namespace {

// What is kept of the analysis of a text the editor has not open: which
// pair it was, without the texts, the check or the diagnostics.
std::shared_ptr<const analisi> senza_testi(const analisi& a) {
  auto s = std::make_shared<analisi>();
  s->versione = a.versione;
  s->c.proprio = a.c.proprio;
  s->c.uri_linea = a.c.uri_linea;
  s->c.uri_treno = a.c.uri_treno;
  s->c.mancante = a.c.mancante;
  return s;
}

}  // namespace

void server::pubblica(const std::string& uri) {
  if (e_scheda(nome_in(uri))) return pubblica_scheda(uri);
  auto it = documenti_.find(uri);
  const bool aperto = it != documenti_.end();
  const std::optional<std::int64_t> versione =
      aperto ? std::optional(it->second.versione) : std::nullopt;
  std::optional<coppia> c = prepara(uri);
  if (!c) {
    if (!aperto) return;
    invia_(notifica_diagnostiche(uri, versione, json::array()));
    return;
  }
  const std::string url = url_codici_;
  const bool disegna = anteprime_.count(uri) > 0;
  // The companion's last analysis may have checked these very texts.
  std::shared_ptr<const checks::esito_controllo> gia;
  for (const auto& [altro, a] : analisi_) {
    if (altro != uri && a->esito && stessi_testi(a->c, *c)) {
      gia = a->esito;
      break;
    }
  }
  // The check runs without the lock: the editor's messages go on.
  std::unique_lock lk(m_, std::adopt_lock);
  if (thread_.joinable()) lk.unlock();
  auto nuova = std::make_shared<analisi>(analizza(std::move(*c), versione, url, std::move(gia)));
  if (disegna) nuova->anteprima = anteprima_di(*nuova);
  std::shared_ptr<const analisi> a = std::move(nuova);
  if (thread_.joinable()) lk.lock();
  lk.release();
  // A newer text, a closed one or a server shutting down has its own turn.
  if (chiusura_ || fine_ || in_attesa_.count(uri)) return;
  it = documenti_.find(uri);
  if (aperto && (it == documenti_.end() || it->second.versione != *versione)) return;
  if (!aperto && it != documenti_.end()) return;
  invia_(notifica_diagnostiche(uri, versione, a->diagnostiche));
  // Of a text the editor has not open only the mark that it was checked is
  // kept (a change on disk checks it again): no request reads its texts or
  // its check, and eighty train runs of a folder would hold them all.
  analisi_[uri] = aperto ? std::move(a) : senza_testi(*a);
  rilascia_ = rilascia_ || !aperto;
}

}  // namespace tool::lsp
