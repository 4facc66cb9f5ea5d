#include "lsp/server.hpp"

#include <algorithm>
#include <filesystem>
#include <set>

#include "build/nomi_file.hpp"
#include "lsp/scheda.hpp"
#include "model/codepage.hpp"
#include "model/versione.hpp"
#include "tool/plot.hpp"

namespace tool::lsp {

using nlohmann::json;
using orologio = std::chrono::steady_clock;

namespace {

// The folder part of a path ("" when there is none).
std::string cartella_di(const std::string& percorso) {
  std::size_t barra = percorso.find_last_of("/\\");
  return barra == std::string::npos ? std::string() : percorso.substr(0, barra);
}

// The names in a folder, sorted; none when it cannot be listed.
std::vector<std::string> elenca(platform::FileSystem& fs, const std::string& cartella) {
  std::vector<std::string> nomi;
  platform::Errore err;
  if (!fs.elenca(cartella, nomi, err)) nomi.clear();
  std::sort(nomi.begin(), nomi.end());
  return nomi;
}

const json& richiesto(const json& j, const char* chiave) { return j.at(chiave); }

posizione posizione_da(const json& params) {
  const json& p = richiesto(params, "position");
  return {p.at("line").get<std::size_t>(), p.at("character").get<std::size_t>()};
}

std::string uri_da(const json& params) {
  return richiesto(params, "textDocument").at("uri").get<std::string>();
}

constexpr std::string_view corsa_vuota = "[generale]\r\n[fine]\r\n";

// At most this many train runs of a folder are checked again, unopened, when
// its line description changes.
constexpr std::size_t corse_massime = 64;

bool e_linea(const std::string& nome) { return riconosci(nome, "", "") == tipo_testo::linea; }
bool e_corsa(const std::string& nome) { return riconosci(nome, "", "") == tipo_testo::treno; }

// The explanation of the codes shipped beside the executable, where it is.
std::string url_codici_accanto(platform::FileSystem& fs) {
  const std::string cartella = platform::cartella_eseguibile();
  if (cartella.empty()) return {};
  // Beside it (the Windows .zip, the editor's package), in the source tree,
  // and where the .deb and the .tar.gz install the documentation.
  for (const char* rel : {"/codes.md", "/docs/codes.md", "/../docs/codes.md",
                          "/../../docs/codes.md", "/../share/doc/scenario-builder/codes.md"}) {
    const std::string p = std::filesystem::path(cartella + rel).lexically_normal().generic_string();
    if (fs.esiste(p)) return percorso_a_uri(p);
  }
  return {};
}

// No message of the protocol nests deeper than a few levels; a deeper one is
// refused before it is parsed, as copying and freeing a JSON value recurses.
constexpr int profondita_massima = 64;

bool troppo_annidato(std::string_view corpo) {
  int profondita = 0;
  bool in_stringa = false;
  for (std::size_t i = 0; i < corpo.size(); ++i) {
    const char c = corpo[i];
    if (in_stringa) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_stringa = false;
      }
    } else if (c == '"') {
      in_stringa = true;
    } else if (c == '[' || c == '{') {
      if (++profondita > profondita_massima) return true;
    } else if (c == ']' || c == '}') {
      --profondita;
    }
  }
  return false;
}

}  // namespace

server::server(platform::FileSystem& fs, invio invia, std::chrono::milliseconds ritardo,
               bool in_sottofondo)
    : fs_(fs), invia_(std::move(invia)), ritardo_(ritardo) {
  if (in_sottofondo) thread_ = std::thread([this] { lavoratore(); });
}

server::~server() {
  {
    std::lock_guard lk(m_);
    fine_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void server::rispondi(const json& id, json risultato) {
  invia_({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(risultato)}});
}

void server::errore(const json& id, int codice, const std::string& messaggio) {
  invia_({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", codice}, {"message", messaggio}}}});
}

void server::cornice_errata(const std::string& motivo) {
  std::lock_guard lk(m_);
  errore(nullptr, errore_sintassi, "bad message framing: " + motivo);
}

void server::gestisci(const std::string& corpo) {
  if (troppo_annidato(corpo)) {
    std::lock_guard lk(m_);
    return errore(
        nullptr, richiesta_non_valida,
        "the message nests deeper than " + std::to_string(profondita_massima) + " levels");
  }
  json m = json::parse(corpo, nullptr, false);
  std::unique_lock lk(m_);
  if (m.is_discarded()) return errore(nullptr, errore_sintassi, "the message is not valid JSON");
  if (!m.is_object()) return errore(nullptr, richiesta_non_valida, "a message is a JSON object");
  const bool ha_id = m.contains("id");
  const json id = ha_id ? m["id"] : json(nullptr);
  if (ha_id && !id.is_string() && !id.is_number_integer() && !id.is_null()) {
    return errore(nullptr, richiesta_non_valida, "a request's id is a number or a string");
  }
  auto metodo = m.find("method");
  if (metodo == m.end()) {
    // A response to one of the server's own requests (a registration): it
    // needs nothing further.
    if (ha_id && !m.contains("result") && !m.contains("error")) {
      errore(id, richiesta_non_valida, "a request needs a method");
    }
    return;
  }
  if (!metodo->is_string()) {
    if (ha_id) errore(id, richiesta_non_valida, "the method is a string");
    return;
  }
  // Absent and null params are the same: none.
  json params = m.contains("params") && !m["params"].is_null() ? m["params"] : json::object();
  if (!params.is_object() && !params.is_array()) {
    if (ha_id) errore(id, parametri_non_validi, "params are an object or an array");
    return;
  }
  const std::string nome = metodo->get<std::string>();
  if (ha_id) {
    richiesta(id, nome, params);
  } else {
    notifica(nome, params);
  }
}

void server::richiesta(const json& id, const std::string& metodo, const json& params) {
  if (chiusura_) return errore(id, richiesta_non_valida, "the server is shutting down");
  if (metodo != "initialize" && !inizializzato_)
    return errore(id, non_inizializzato, "the server is not initialized yet");
  try {
    if (metodo == "initialize") return inizializza(id, params);
    if (metodo == "shutdown") {
      chiusura_ = true;
      in_attesa_.clear();
      return rispondi(id, nullptr);
    }
    if (metodo == "textDocument/hover") return rispondi(id, hover(params));
    if (metodo == "textDocument/completion") return rispondi(id, completamento(params));
    if (metodo == "textDocument/documentSymbol") return rispondi(id, simboli_documento(params));
    if (metodo == "textDocument/signatureHelp") return rispondi(id, firma(params));
    if (metodo == "textDocument/codeAction") return rispondi(id, azioni(params));
    if (metodo == "textDocument/inlayHint") return rispondi(id, suggerimenti(params));
    if (metodo == "textDocument/foldingRange") return rispondi(id, pieghe_documento(params));
    if (metodo == "scenario/preview") return rispondi(id, anteprima(params));
    if (metodo == "textDocument/rename") return rispondi(id, rinomina(params));
    errore(id, metodo_sconosciuto, "unknown method '" + metodo + "'");
  } catch (const json::exception& e) {
    errore(id, parametri_non_validi, std::string("invalid params: ") + e.what());
  } catch (const std::exception& e) {
    errore(id, errore_interno, e.what());
  }
}

void server::inizializza(const json& id, const json& params) {
  if (inizializzato_) return errore(id, richiesta_non_valida, "the server is initialized already");
  auto capacita_client = [&](const char* puntatore) {
    const json::json_pointer p(puntatore);
    return params.is_object() && params.contains(p) && params.at(p).is_boolean() &&
           params.at(p).get<bool>();
  };
  snippet_ = capacita_client("/capabilities/textDocument/completion/completionItem/snippetSupport");
  gerarchia_ = capacita_client(
      "/capabilities/textDocument/documentSymbol/hierarchicalDocumentSymbolSupport");
  registra_file_ =
      capacita_client("/capabilities/workspace/didChangeWatchedFiles/dynamicRegistration");
  rinfresca_km_ = capacita_client("/capabilities/workspace/inlayHint/refreshSupport");
  // Columns in UTF-8 bytes when the client offers them, UTF-16 units otherwise.
  const json::json_pointer codifiche("/capabilities/general/positionEncodings");
  cod_ = codifica::utf16;
  if (params.is_object() && params.contains(codifiche) && params.at(codifiche).is_array()) {
    for (const json& c : params.at(codifiche)) {
      if (c == "utf-8") cod_ = codifica::utf8;
    }
  }
  url_codici_ = url_codici_accanto(fs_);
  if (params.is_object() && params.contains("initializationOptions") &&
      params["initializationOptions"].is_object()) {
    const json& o = params["initializationOptions"];
    if (o.contains("codesUrl") && o["codesUrl"].is_string())
      url_codici_ = o["codesUrl"].get<std::string>();
    if (o.contains("kmPostHints") && o["kmPostHints"].is_boolean())
      km_ = o["kmPostHints"].get<bool>();
  }
  inizializzato_ = true;
  json capacita = {
      {"positionEncoding", cod_ == codifica::utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"hoverProvider", true},
      {"completionProvider",
       {{"triggerCharacters", json::array({"["})}, {"resolveProvider", false}}},
      {"documentSymbolProvider", true},
      {"signatureHelpProvider",
       {{"triggerCharacters", json::array({","})}, {"retriggerCharacters", json::array({","})}}},
      {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
      {"inlayHintProvider", true},
      {"foldingRangeProvider", true},
      {"renameProvider", true},
  };
  rispondi(
      id, {{"capabilities", capacita},
           {"serverInfo", {{"name", "scenario-tool"}, {"version", std::string(model::versione)}}}});
}

void server::inizializzato() {
  if (!registra_file_) return;
  // The line descriptions and train runs changed on disk, by any program.
  json osservatori = json::array({{{"globPattern", "**/*" + std::string(build::coda_linea_txt)}},
                                  {{"globPattern", "**/*" + std::string(build::coda_treno_txt)}}});
  invia_(
      {{"jsonrpc", "2.0"},
       {"id", "scenario-tool-" + std::to_string(prossimo_id_++)},
       {"method", "client/registerCapability"},
       {"params",
        {{"registrations", json::array({{{"id", "scenario-texts-on-disk"},
                                         {"method", "workspace/didChangeWatchedFiles"},
                                         {"registerOptions", {{"watchers", osservatori}}}}})}}}});
}

void server::notifica(const std::string& metodo, const json& params) {
  if (metodo == "exit") {
    uscita_ = chiusura_ ? 0 : 1;
    return;
  }
  // Notifications before initialize, or after shutdown, are dropped.
  if (!inizializzato_ || chiusura_) return;
  try {
    if (metodo == "initialized") {
      inizializzato();
    } else if (metodo == "textDocument/didOpen") {
      apri(params);
    } else if (metodo == "textDocument/didChange") {
      cambia(params);
    } else if (metodo == "textDocument/didSave") {
      programma(uri_da(params), std::chrono::milliseconds(0));
    } else if (metodo == "textDocument/didClose") {
      chiudi_documento(params);
    } else if (metodo == "workspace/didChangeWatchedFiles") {
      file_cambiati(params);
    } else if (metodo == "workspace/didChangeConfiguration") {
      const json::json_pointer p("/settings/scenarioTexts/kmPostHints");
      if (params.contains(p) && params.at(p).is_boolean() && params.at(p).get<bool>() != km_) {
        km_ = params.at(p).get<bool>();
        // The hints already shown are the old setting's: the editor asks again.
        if (rinfresca_km_)
          invia_({{"jsonrpc", "2.0"},
                  {"id", "scenario-tool-" + std::to_string(prossimo_id_++)},
                  {"method", "workspace/inlayHint/refresh"}});
      }
    }
  } catch (const json::exception&) {
    // A notification has no answer: one with bad params is dropped.
  }
}

void server::file_cambiati(const json& params) {
  for (const json& c : params.at("changes")) {
    const std::string uri = c.at("uri").get<std::string>();
    const std::string nome = nome_in(uri);
    if (e_linea(nome)) {
      // The train runs of its folder read it, unless it is open (then the
      // editor's text counts, and it has not changed).
      if (!documenti_.count(uri)) programma_corse(uri, ritardo_);
    } else if (e_corsa(nome) && !documenti_.count(uri)) {
      if (c.value("type", 0) == 3) {
        // Deleted: what was published for it goes.
        analisi_.erase(uri);
        in_attesa_.erase(uri);
        invia_({{"jsonrpc", "2.0"},
                {"method", "textDocument/publishDiagnostics"},
                {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
      } else if (analisi_.count(uri)) {
        programma(uri, ritardo_);
      }
    }
  }
}

void server::apri(const json& params) {
  const json& td = richiesto(params, "textDocument");
  documento d;
  d.uri = td.at("uri").get<std::string>();
  d.lingua = td.value("languageId", "");
  d.versione = td.value("version", std::int64_t{0});
  d.testo = testo_documento::da_utf8(td.at("text").get<std::string>(), cod_);
  d.tipo = riconosci(nome_in(d.uri), d.lingua, d.testo.byte());
  std::string uri = d.uri;
  documenti_[uri] = std::move(d);
  programma(uri, std::chrono::milliseconds(0));
}

void server::cambia(const json& params) {
  const std::string uri = uri_da(params);
  auto it = documenti_.find(uri);
  if (it == documenti_.end()) return;
  documento& d = it->second;
  d.versione = params.at("textDocument").value("version", d.versione + 1);
  for (const json& c : params.at("contentChanges")) {
    const testo_documento nuovo = testo_documento::da_utf8(c.at("text").get<std::string>(), cod_);
    if (!c.contains("range")) {
      d.testo = nuovo;
      continue;
    }
    const json& r = c.at("range");
    posizione a{r.at("start").at("line").get<std::size_t>(),
                r.at("start").at("character").get<std::size_t>()};
    posizione b{r.at("end").at("line").get<std::size_t>(),
                r.at("end").at("character").get<std::size_t>()};
    const std::size_t oa = d.testo.a_offset(a), ob = std::max(oa, d.testo.a_offset(b));
    d.testo.sostituisci(oa, ob, nuovo);
  }
  if (d.tipo == tipo_testo::nessuno) d.tipo = riconosci(nome_in(d.uri), d.lingua, d.testo.byte());
  programma(uri, ritardo_);
}

void server::chiudi_documento(const json& params) {
  const std::string uri = uri_da(params);
  auto it = documenti_.find(uri);
  const bool linea = it != documenti_.end() && it->second.tipo == tipo_testo::linea;
  documenti_.erase(uri);
  in_attesa_.erase(uri);
  analisi_.erase(uri);
  anteprime_.erase(uri);
  // The train runs that read this line description read the file from now on.
  if (linea) programma_corse(uri, std::chrono::milliseconds(0));
  invia_({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
}

std::vector<std::string> server::corse_accanto(const std::string& uri) {
  std::vector<std::string> corse;
  const std::string cartella = cartella_di(uri_a_percorso(uri));
  for (const auto& [u, d] : documenti_) {
    if (d.tipo == tipo_testo::treno && cartella_di(uri_a_percorso(u)) == cartella)
      corse.push_back(u);
  }
  if (!cartella.empty()) {
    std::size_t su_disco = 0;
    for (const std::string& n : elenca(fs_, cartella)) {
      if (!e_corsa(n) || su_disco >= corse_massime) continue;
      const std::string u = uri_accanto(uri, n);
      if (documenti_.count(u)) continue;
      corse.push_back(u);
      ++su_disco;
    }
  }
  return corse;
}

void server::programma_corse(const std::string& uri_linea, std::chrono::milliseconds dopo) {
  const auto corse = corse_accanto(uri_linea);
  if (!thread_.joinable()) {
    for (const std::string& u : corse) pubblica(u);
    return;
  }
  const auto quando = orologio::now() + dopo;
  for (const std::string& u : corse) in_attesa_[u] = quando;
  cv_.notify_all();
}

void server::programma(const std::string& uri, std::chrono::milliseconds dopo) {
  auto it = documenti_.find(uri);
  const bool linea =
      it != documenti_.end() ? it->second.tipo == tipo_testo::linea : e_linea(nome_in(uri));
  if (!thread_.joinable()) {
    pubblica(uri);
  } else {
    in_attesa_[uri] = orologio::now() + dopo;
    cv_.notify_all();
  }
  // The train runs beside a line description are checked with it.
  if (linea) programma_corse(uri, dopo);
  // The open timetable card beside a train run is set against it again.
  const std::string scheda = scheda_della_corsa(nome_in(uri));
  if (!linea && !scheda.empty()) {
    const std::string uri_scheda = uri_accanto(uri, scheda);
    if (documenti_.count(uri_scheda)) programma(uri_scheda, dopo);
  }
}

void server::pubblica_scheda(const std::string& uri) {
  auto it = documenti_.find(uri);
  if (it == documenti_.end()) return;
  const std::string nome_corsa = corsa_della_scheda(nome_in(uri));
  const std::optional<documento> corsa = leggi_accanto(uri, nome_corsa, nullptr);
  const std::string uri_corsa = corsa ? corsa->uri : uri_accanto(uri, nome_corsa);
  json d = diagnostiche_scheda(it->second.testo, corsa ? &corsa->testo : nullptr, uri_corsa,
                               url_codici_);
  invia_({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params",
           {{"uri", uri}, {"version", it->second.versione}, {"diagnostics", std::move(d)}}}});
}

json server::rinomina(const json& params) {
  const std::string uri = uri_da(params);
  auto it = documenti_.find(uri);
  if (it == documenti_.end() || it->second.tipo != tipo_testo::treno) return nullptr;
  const std::string nuovo = params.at("newName").get<std::string>();
  // A comma would end the name item; a line end, the row.
  if (nuovo.empty() || nuovo.find_first_of(",\r\n") != std::string::npos) return nullptr;
  const posizione p{params.at("position").at("line").get<std::size_t>(),
                    params.at("position").at("character").get<std::size_t>()};
  const std::string nome_scheda = scheda_della_corsa(nome_in(uri));
  std::optional<documento> scheda;
  if (!nome_scheda.empty()) scheda = leggi_accanto(uri, nome_scheda, nullptr);
  auto r = rinomina_stazione(it->second.testo, uri, p, nuovo, scheda ? &scheda->testo : nullptr,
                             scheda ? scheda->uri : std::string());
  return r ? *r : json(nullptr);
}

void server::pubblica(const std::string& uri) {
  if (e_scheda(nome_in(uri))) return pubblica_scheda(uri);
  auto it = documenti_.find(uri);
  const bool aperto = it != documenti_.end();
  const std::optional<std::int64_t> versione =
      aperto ? std::optional(it->second.versione) : std::nullopt;
  std::optional<coppia> c = prepara(uri);
  if (!c) {
    if (!aperto) return;
    invia_({{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri}, {"version", *versione}, {"diagnostics", json::array()}}}});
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
  analisi_[uri] = a;
  json p = {{"uri", uri}, {"diagnostics", a->diagnostiche}};
  if (versione) p["version"] = *versione;
  invia_({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", std::move(p)}});
}

void server::lavoratore() {
  std::unique_lock lk(m_);
  while (!fine_) {
    if (in_attesa_.empty()) {
      cv_.wait(lk);
      continue;
    }
    auto prima = std::min_element(in_attesa_.begin(), in_attesa_.end(),
                                  [](const auto& a, const auto& b) { return a.second < b.second; });
    if (orologio::now() < prima->second) {
      cv_.wait_until(lk, prima->second);
      continue;
    }
    std::string uri = prima->first;
    in_attesa_.erase(prima);
    lk.release();
    pubblica(uri);  // with the lock held, as it expects
    lk = std::unique_lock(m_, std::adopt_lock);
  }
}

std::optional<documento> server::leggi_accanto(const std::string& uri_vicino,
                                               const std::string& nome, std::string* perche) {
  const std::string cartella = cartella_di(uri_a_percorso(uri_vicino));
  if (cartella.empty()) return std::nullopt;
  const std::string percorso = cartella + "/" + nome;
  for (const auto& [u, altro] : documenti_) {
    if (uri_a_percorso(u) == percorso) return altro;
  }
  std::string byte;
  platform::Errore err;
  if (!fs_.leggi(percorso, byte, err)) {
    if (perche && !err.mancante) *perche = err.motivo;
    return std::nullopt;
  }
  documento letto;
  letto.uri = uri_accanto(uri_vicino, nome);
  letto.testo = testo_documento::da_byte(std::move(byte), cod_);
  letto.tipo = riconosci(nome, "", letto.testo.byte());
  return letto;
}

std::optional<coppia> server::prepara(const std::string& uri) {
  std::optional<documento> proprio;
  if (auto it = documenti_.find(uri); it != documenti_.end()) {
    proprio = it->second;
  } else {
    proprio = leggi_accanto(uri, nome_in(uri), nullptr);
  }
  if (!proprio || proprio->tipo == tipo_testo::nessuno) return std::nullopt;
  const documento& d = *proprio;
  const std::string nome = nome_in(uri);
  const std::string cartella = cartella_di(uri_a_percorso(uri));
  coppia c;
  c.proprio = d.tipo;
  if (d.tipo == tipo_testo::treno) {
    c.treno = d.testo;
    c.uri_treno = uri;
    trova_linea(uri, nome, cartella, c);
  } else {
    c.linea = d.testo;
    c.uri_linea = uri;
    trova_corsa(uri, nome, cartella, c);
  }
  return c;
}

void server::trova_linea(const std::string& uri, const std::string& nome,
                         const std::string& cartella, coppia& c) {
  // The build names the texts "NAME_linea.txt" and "NAME_CODE-.txt": the
  // line description is the one whose name the train run's begins with.
  std::optional<documento> linea;
  std::string illeggibile, perche;
  std::string radice(build::radice_da_treno_txt(nome).value_or(nome));
  for (std::size_t u = radice.rfind('_'); !linea && u != std::string::npos && u > 0;
       u = radice.rfind('_', u - 1)) {
    const std::string candidata = radice.substr(0, u) + std::string(build::coda_linea_txt);
    std::string motivo;
    linea = leggi_accanto(uri, candidata, &motivo);
    if (!linea && !motivo.empty() && illeggibile.empty()) illeggibile = candidata, perche = motivo;
  }
  // Otherwise, the folder listed: the line description that pairs with this
  // train run by the build's rule, letter case of the ending aside (the
  // longest NAME first, as above), else the folder's only line description.
  if (!linea && illeggibile.empty()) {
    std::vector<std::string> trovate;
    std::string accoppiata;
    for (const std::string& n :
         cartella.empty() ? std::vector<std::string>{} : elenca(fs_, cartella)) {
      if (!build::nome_da_linea_txt(n)) continue;
      trovate.push_back(n);
      if (build::accoppia_testi(n, nome) && n.size() > accoppiata.size()) accoppiata = n;
    }
    if (!accoppiata.empty()) trovate.assign(1, accoppiata);
    if (trovate.size() == 1) {
      std::string motivo;
      linea = leggi_accanto(uri, trovate.front(), &motivo);
      if (!linea && !motivo.empty()) illeggibile = trovate.front(), perche = motivo;
    }
  }
  if (linea) {
    c.linea = linea->testo;
    c.uri_linea = linea->uri;
  } else if (!illeggibile.empty()) {
    c.uri_linea = uri_accanto(uri, illeggibile);
    c.mancante = "the line description \"" + utf8_sicuro(illeggibile) +
                 "\" beside this train run cannot be read (" + utf8_sicuro(perche) + ")";
  } else {
    c.uri_linea = uri_accanto(uri, build::coda_linea_txt);
    c.mancante = "no line description found beside this train run (a file named \"" +
                 (radice.find('_') != std::string::npos ? radice.substr(0, radice.rfind('_'))
                                                        : std::string("NAME")) +
                 "_linea.txt\" in the same folder)";
  }
}

void server::trova_corsa(const std::string& uri, const std::string& nome,
                         const std::string& cartella, coppia& c) {
  const std::size_t k = build::coda_linea_txt.size();
  std::string radice = nome.size() > k ? nome.substr(0, nome.size() - k) : std::string();
  // An open train run of the same folder first; the folder is listed only
  // when there is none.
  std::optional<documento> corsa;
  for (const auto& [u, altro] : documenti_) {
    std::string n = nome_in(u);
    if (!corsa && altro.tipo == tipo_testo::treno && cartella_di(uri_a_percorso(u)) == cartella &&
        build::accoppia_testi(nome, n)) {
      corsa = altro;
    }
  }
  if (!corsa && !cartella.empty()) {
    for (const std::string& n : elenca(fs_, cartella)) {
      if (!corsa && build::accoppia_testi(nome, n)) corsa = leggi_accanto(uri, n, nullptr);
    }
  }
  if (corsa) {
    c.treno = corsa->testo;
    c.uri_treno = corsa->uri;
  } else {
    // Without a train run the line description is checked alone.
    c.treno = testo_documento::da_byte(std::string(corsa_vuota), cod_);
    c.uri_treno = uri_accanto(uri, radice + "_-.txt");
  }
}

std::shared_ptr<const analisi> server::analisi_attuale(const std::string& uri) const {
  auto a = analisi_.find(uri);
  if (a == analisi_.end()) return nullptr;
  auto d = documenti_.find(uri);
  if (d != documenti_.end() && a->second->versione != d->second.versione) return nullptr;
  return a->second;
}

json server::hover(const json& params) {
  const std::string uri = uri_da(params);
  const posizione p = posizione_da(params);
  auto it = documenti_.find(uri);
  if (it == documenti_.end()) return nullptr;
  // The last analysis, when the text is still the one checked; otherwise what
  // the row itself says (the open text is read in place, not copied).
  if (auto a = analisi_attuale(uri)) return hover_riga(a->c.proprio, a->c.testo(), p, a.get());
  return hover_riga(it->second.tipo, it->second.testo, p, nullptr);
}

json server::completamento(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return json::array();
  return completa(it->second.tipo, it->second.testo, posizione_da(params), snippet_);
}

json server::simboli_documento(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return json::array();
  return simboli(it->second.tipo, it->second.testo, it->first, gerarchia_);
}

json server::firma(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return nullptr;
  return firma_riga(it->second.tipo, it->second.testo, posizione_da(params));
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

json server::suggerimenti(const json& params) {
  json out = json::array();
  if (!km_) return out;
  const std::string uri = uri_da(params);
  auto a = analisi_attuale(uri);
  if (!a) return out;
  const json& r = params.at("range");
  return suggerimenti_km(*a, a->c.testo(), r.at("start").at("line").get<std::size_t>(),
                         r.at("end").at("line").get<std::size_t>() + 1);
}

json server::pieghe_documento(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return json::array();
  return pieghe(it->second.tipo, it->second.testo);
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
