/*
 * Runs a language-server session for scenario texts. gestisci takes each message body, checks its
 * JSON-RPC shape under the mutex m_, and hands requests to richiesta and notifications to
 * notifica. Open texts live in documenti_, keyed by URI. Opening, editing and saving a text call
 * programma, which either checks at once (when there is no worker thread) or records a due time in
 * in_attesa_ for lavoratore to act on. pubblica uses prepara to pair a train run with its line
 * description, checks the pair and sends publishDiagnostics unless a newer edit has made the
 * result stale. Requests other than initialize are refused until initialize has run, and
 * everything is refused after shutdown.
 */
#include "tool/lsp_server.hpp"
#include "model/versione.hpp"

#include <algorithm>
#include <set>

namespace tool::lsp {

using nlohmann::json;
using orologio = std::chrono::steady_clock;

namespace {

// The folder part of a path ("" when there is none).
std::string cartella_di(const std::string& percorso) {
  // Either separator counts, so "a/b\\c.txt" gives "a/b".
  std::size_t barra = percorso.find_last_of("/\\");
  return barra == std::string::npos ? std::string() : percorso.substr(0, barra);
}

bool finisce_con(std::string_view s, std::string_view coda) {
  // An empty tail always matches.
  return s.size() >= coda.size() && s.substr(s.size() - coda.size()) == coda;
}

// The names in a folder, sorted; none when it cannot be listed.
std::vector<std::string> elenca(platform::FileSystem& fs, const std::string& cartella) {
  std::vector<std::string> nomi;
  platform::Errore err;
  // The error is dropped: a failed listing becomes an empty list, so the sort below and every
  // caller see no names.
  if (!fs.elenca(cartella, nomi, err)) nomi.clear();
  std::sort(nomi.begin(), nomi.end());
  return nomi;
}

// A missing key throws json::exception. richiesta turns that into an invalid-params error, and
// notifica drops the message.
const json& richiesto(const json& j, const char* chiave) { return j.at(chiave); }

posizione posizione_da(const json& params) {
  const json& p = richiesto(params, "position");
  return {p.at("line").get<std::size_t>(), p.at("character").get<std::size_t>()};
}

std::string uri_da(const json& params) { return richiesto(params, "textDocument").at("uri").get<std::string>(); }

constexpr std::string_view corsa_vuota = "[generale]\r\n[fine]\r\n";

// No message of the protocol nests deeper than a few levels; a deeper one is
// refused before it is parsed, as copying and freeing a JSON value recurses.
constexpr int profondita_massima = 64;

// Counts opening brackets outside JSON strings and stops at the 65th level. A backslash inside a
// string skips the next byte, so an escaped quote does not end the string, and brackets inside
// strings do not count.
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

// Without a worker, programma checks the text at once on the caller's thread, and pubblica keeps
// the lock for the whole check.
server::server(platform::FileSystem& fs, invio invia, std::chrono::milliseconds ritardo, bool in_sottofondo)
    : fs_(fs), invia_(std::move(invia)), ritardo_(ritardo) {
  if (in_sottofondo) thread_ = std::thread([this] { lavoratore(); });
}

server::~server() {
  {
    // fine_ is set under the lock so the worker cannot miss it between its test and its wait. join
    // then waits for any check in progress to finish.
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
  // Unlike the replies from gestisci, this one is sent from outside the locked dispatch, so it
  // takes the lock itself.
  std::lock_guard lk(m_);
  errore(nullptr, errore_sintassi, "bad message framing: " + motivo);
}

void server::gestisci(const std::string& corpo) {
  if (troppo_annidato(corpo)) {
    std::lock_guard lk(m_);
    return errore(nullptr, richiesta_non_valida, "the message nests deeper than " +
                                                     std::to_string(profondita_massima) + " levels");
  }
  // With exceptions turned off, bad JSON gives a discarded value instead of throwing. The depth
  // check above runs before this parse.
  json m = json::parse(corpo, nullptr, false);
  std::unique_lock lk(m_);
  if (m.is_discarded()) return errore(nullptr, errore_sintassi, "the message is not valid JSON");
  if (!m.is_object()) return errore(nullptr, richiesta_non_valida, "a message is a JSON object");
  const bool ha_id = m.contains("id");
  const json id = ha_id ? m["id"] : json(nullptr);
  // A null id is accepted, and an id key of any allowed kind makes the message a request.
  if (ha_id && !id.is_string() && !id.is_number_integer() && !id.is_null()) {
    return errore(nullptr, richiesta_non_valida, "a request's id is a number or a string");
  }
  auto metodo = m.find("method");
  if (metodo == m.end()) {
    // A response to the server: it sends no requests, so it expects none.
    if (ha_id && !m.contains("result") && !m.contains("error")) {
      errore(id, richiesta_non_valida, "a request needs a method");
    }
    return;
  }
  if (!metodo->is_string()) {
    if (ha_id) errore(id, richiesta_non_valida, "the method is a string");
    return;
  }
  // Missing params are treated as an empty object, so handlers can look up keys without a separate
  // test.
  json params = m.contains("params") ? m["params"] : json::object();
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
  // Once shutdown has been answered, every request, including a second shutdown, gets this error.
  if (chiusura_) return errore(id, richiesta_non_valida, "the server is shutting down");
  if (metodo != "initialize" && !inizializzato_) return errore(id, non_inizializzato, "the server is not initialized yet");
  // Handlers use at() and get<>(), which throw json::exception on missing or mistyped fields; the
  // first catch reports these as invalid params.
  try {
    if (metodo == "initialize") return inizializza(id, params);
    if (metodo == "shutdown") {
      chiusura_ = true;
      return rispondi(id, nullptr);
    }
    if (metodo == "textDocument/hover") return rispondi(id, hover(params));
    if (metodo == "textDocument/completion") return rispondi(id, completamento(params));
    if (metodo == "textDocument/documentSymbol") return rispondi(id, simboli_documento(params));
    errore(id, metodo_sconosciuto, "unknown method '" + metodo + "'");
  } catch (const json::exception& e) {
    errore(id, parametri_non_validi, std::string("invalid params: ") + e.what());
  } catch (const std::exception& e) {
    errore(id, errore_interno, e.what());
  }
}

void server::inizializza(const json& id, const json& params) {
  if (inizializzato_) return errore(id, richiesta_non_valida, "the server is initialized already");
  // A capability counts only when present and literally true. A missing key, a false value or a
  // non-boolean all read as false.
  auto capacita_client = [&](const char* puntatore) {
    const json::json_pointer p(puntatore);
    return params.is_object() && params.contains(p) && params.at(p).is_boolean() && params.at(p).get<bool>();
  };
  snippet_ = capacita_client("/capabilities/textDocument/completion/completionItem/snippetSupport");
  gerarchia_ = capacita_client("/capabilities/textDocument/documentSymbol/hierarchicalDocumentSymbolSupport");
  inizializzato_ = true;
  json capacita = {
      {"positionEncoding", "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", json::array({"["})}, {"resolveProvider", false}}},
      {"documentSymbolProvider", true},
  };
  rispondi(id, {{"capabilities", capacita}, {"serverInfo", {{"name", "scenario-tool"}, {"version", std::string(model::versione)}}}});
}

void server::notifica(const std::string& metodo, const json& params) {
  if (metodo == "exit") {
    // The exit code is 0 only if shutdown came first, otherwise 1. The loop that reads uscita_ is
    // outside this code.
    uscita_ = chiusura_ ? 0 : 1;
    return;
  }
  // Notifications before initialize, or after shutdown, are dropped.
  if (!inizializzato_ || chiusura_) return;
  try {
    if (metodo == "textDocument/didOpen") {
      apri(params);
    } else if (metodo == "textDocument/didChange") {
      cambia(params);
    } else if (metodo == "textDocument/didSave") {
      // A save triggers a check with no delay, skipping the typing delay.
      programma(uri_da(params), std::chrono::milliseconds(0));
    } else if (metodo == "textDocument/didClose") {
      chiudi_documento(params);
    } else if (metodo == "workspace/didChangeWatchedFiles") {
      // A line description changed on disk: the open train runs read it.
      std::vector<std::string> corse;
      for (const auto& [u, d] : documenti_) {
        if (d.tipo == tipo_testo::treno) corse.push_back(u);
      }
      // Each open train run is rescheduled with the usual delay, because any of them may read the
      // changed line file.
      for (const std::string& u : corse) programma(u, ritardo_);
    }
  } catch (const json::exception&) {
    // A notification has no answer: one with bad params is dropped.
  }
}

void server::apri(const json& params) {
  const json& td = richiesto(params, "textDocument");
  documento d;
  d.uri = td.at("uri").get<std::string>();
  d.lingua = td.value("languageId", "");
  // A missing version becomes 0, and a missing languageId becomes "".
  d.versione = td.value("version", std::int64_t{0});
  d.testo = testo_documento::da_utf8(td.at("text").get<std::string>());
  d.tipo = riconosci(nome_in(d.uri), d.lingua, d.testo.byte());
  std::string uri = d.uri;
  documenti_[uri] = std::move(d);
  // An opened text is checked with no delay, and programma also queues the train runs beside it
  // when it is a line description.
  programma(uri, std::chrono::milliseconds(0));
}

void server::cambia(const json& params) {
  const std::string uri = uri_da(params);
  auto it = documenti_.find(uri);
  if (it == documenti_.end()) return;
  documento& d = it->second;
  // A missing version becomes the previous one plus one, which keeps the stale-result test in
  // pubblica working.
  d.versione = params.at("textDocument").value("version", d.versione + 1);
  for (const json& c : params.at("contentChanges")) {
    std::string testo = c.at("text").get<std::string>();
    // A change without a range replaces the whole text. Changes are applied in order, so a later
    // range refers to the text left by the earlier ones.
    if (!c.contains("range")) {
      d.testo = testo_documento::da_utf8(testo);
      continue;
    }
    // A change of a range (the server asks for whole texts, but a client
    // may send ranges all the same).
    const json& r = c.at("range");
    posizione a{r.at("start").at("line").get<std::size_t>(), r.at("start").at("character").get<std::size_t>()};
    posizione b{r.at("end").at("line").get<std::size_t>(), r.at("end").at("character").get<std::size_t>()};
    // Both ends are clamped to their lines. The end is kept no earlier than the start, so a
    // reversed range inserts at the start.
    std::size_t oa = d.testo.a_offset(a), ob = std::max(oa, d.testo.a_offset(b));
    std::string byte = d.testo.byte();
    // The new text is converted to code-page bytes first, so it splices into byte_ one byte per
    // character.
    byte.replace(oa, ob - oa, testo_documento::da_utf8(testo).byte());
    d.testo = testo_documento::da_byte(std::move(byte));
  }
  // The kind is worked out again only while it is still unknown, so an edit never changes a text
  // that has already been recognised.
  if (d.tipo == tipo_testo::nessuno) d.tipo = riconosci(nome_in(d.uri), d.lingua, d.testo.byte());
  programma(uri, ritardo_);
}

void server::chiudi_documento(const json& params) {
  const std::string uri = uri_da(params);
  auto it = documenti_.find(uri);
  // The train runs that read this line description read the file from now on.
  std::vector<std::string> corse;
  // The kind must be read before the erase. The runs found here then read the line description
  // from disk through leggi_accanto.
  if (it != documenti_.end() && it->second.tipo == tipo_testo::linea) corse = corse_accanto(uri);
  documenti_.erase(uri);
  // Drops any pending check for the closed text, so the worker will not act on it.
  in_attesa_.erase(uri);
  for (const std::string& u : corse) programma(u, std::chrono::milliseconds(0));
  // An empty list clears the editor's markers for the closed text.
  invia_({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
}

std::vector<std::string> server::corse_accanto(const std::string& uri) const {
  std::vector<std::string> corse;
  // Texts count as beside each other when their decoded paths share a folder. A non-file URI gives
  // an empty folder for both texts.
  const std::string cartella = cartella_di(uri_a_percorso(uri));
  for (const auto& [u, d] : documenti_) {
    if (d.tipo == tipo_testo::treno && cartella_di(uri_a_percorso(u)) == cartella) corse.push_back(u);
  }
  return corse;
}

void server::programma(const std::string& uri, std::chrono::milliseconds dopo) {
  auto it = documenti_.find(uri);
  if (it == documenti_.end()) return;
  std::vector<std::string> da_controllare{uri};
  // The train runs beside a line description are checked with it.
  if (it->second.tipo == tipo_testo::linea) {
    for (std::string& u : corse_accanto(uri)) da_controllare.push_back(std::move(u));
  }
  // With no worker, the texts are checked right away while the caller still holds the lock.
  if (!thread_.joinable()) {
    for (const std::string& u : da_controllare) pubblica(u);
    return;
  }
  const auto quando = orologio::now() + dopo;
  // A new due time overwrites the old one, so quick edits push the check back. With a 300 ms
  // delay, edits at 0 and 100 ms give one check at 400 ms.
  for (const std::string& u : da_controllare) in_attesa_[u] = quando;
  cv_.notify_all();
}

void server::pubblica(const std::string& uri) {
  auto it = documenti_.find(uri);
  if (it == documenti_.end()) return;
  // The version is captured before the check so that an edit made while the lock is released can
  // be detected afterwards.
  const std::int64_t versione = it->second.versione;
  std::optional<coppia> c = prepara(uri);
  json diagnostiche = json::array();
  if (c) {
    // The check runs without the lock: the editor's messages go on.
    std::unique_lock lk(m_, std::adopt_lock);
    if (thread_.joinable()) lk.unlock();
    diagnostiche = diagnostiche_lsp(*c, controlla_coppia(*c));
    if (thread_.joinable()) lk.lock();
    lk.release();
    // A newer text, or a closed one, has its own turn.
    it = documenti_.find(uri);
    // The result is dropped if the text was closed, edited or rescheduled during the check; that
    // later turn will publish instead.
    if (it == documenti_.end() || it->second.versione != versione || in_attesa_.count(uri)) return;
  }
  invia_({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"version", versione}, {"diagnostics", std::move(diagnostiche)}}}});
}

void server::lavoratore() {
  std::unique_lock lk(m_);
  while (!fine_) {
    if (in_attesa_.empty()) {
      cv_.wait(lk);
      continue;
    }
    // A linear scan picks the earliest due time. Ties go to the first entry in map order.
    auto prima = std::min_element(in_attesa_.begin(), in_attesa_.end(),
                                  [](const auto& a, const auto& b) { return a.second < b.second; });
    if (orologio::now() < prima->second) {
      // A new schedule calls notify_all, which wakes this wait early so the earliest time is
      // recomputed.
      cv_.wait_until(lk, prima->second);
      continue;
    }
    std::string uri = prima->first;
    in_attesa_.erase(prima);
    // Ownership is given up so pubblica can adopt the locked mutex. It is adopted back afterwards,
    // still locked, for the next loop test.
    lk.release();
    pubblica(uri);  // with the lock held, as it expects
    lk = std::unique_lock(m_, std::adopt_lock);
  }
}

// An open text is preferred to the file on disk, so unsaved edits are what the check sees. A URI
// without a folder gives nothing.
std::optional<documento> server::leggi_accanto(const documento& d, const std::string& nome) {
  const std::string cartella = cartella_di(uri_a_percorso(d.uri));
  if (cartella.empty()) return std::nullopt;
  const std::string percorso = cartella + "/" + nome;
  for (const auto& [u, altro] : documenti_) {
    if (uri_a_percorso(u) == percorso) return altro;
  }
  if (!fs_.esiste(percorso)) return std::nullopt;
  std::string byte;
  platform::Errore err;
  if (!fs_.leggi(percorso, byte, err)) return std::nullopt;
  documento letto;
  letto.uri = uri_accanto(d.uri, nome);
  letto.testo = testo_documento::da_byte(std::move(byte));
  // A text read from disk has no language id, so only its name and bytes decide its kind.
  letto.tipo = riconosci(nome, "", letto.testo.byte());
  return letto;
}

std::optional<coppia> server::prepara(const std::string& uri) {
  auto it = documenti_.find(uri);
  // A text of unknown kind gets no pair, so pubblica sends empty diagnostics and hover returns
  // null.
  if (it == documenti_.end() || it->second.tipo == tipo_testo::nessuno) return std::nullopt;
  const documento& d = it->second;
  const std::string nome = nome_in(uri);
  const std::string cartella = cartella_di(uri_a_percorso(uri));
  const std::vector<std::string> nomi = cartella.empty() ? std::vector<std::string>{} : elenca(fs_, cartella);
  coppia c;
  c.proprio = d.tipo;
  if (d.tipo == tipo_testo::treno) {
    c.treno = d.testo;
    c.uri_treno = uri;
    // The build names the texts "NAME_linea.txt" and "NAME_CODE-.txt": the
    // line description is the one whose name the train run's begins with.
    std::optional<documento> linea;
    // "-.txt" is 5 bytes, so "A_B_R1-.txt" gives the root "A_B_R1".
    std::string radice = finisce_con(nome, "-.txt") ? nome.substr(0, nome.size() - 5) : nome;
    // Each '_' is tried from the right, so "A_B_R1" tries "A_B_linea.txt" and then "A_linea.txt".
    // The u > 0 test skips a leading underscore and keeps u - 1 from wrapping.
    for (std::size_t u = radice.rfind('_'); !linea && u != std::string::npos && u > 0;
         u = radice.rfind('_', u - 1)) {
      linea = leggi_accanto(d, radice.substr(0, u) + "_linea.txt");
    }
    // Otherwise the folder's only line description.
    if (!linea) {
      std::vector<std::string> trovate;
      for (const std::string& n : nomi) {
        if (finisce_con(n, "_linea.txt")) trovate.push_back(n);
      }
      // With two or more candidates none is picked, and the run is reported as lacking its line
      // description.
      if (trovate.size() == 1) linea = leggi_accanto(d, trovate.front());
    }
    if (linea) {
      c.linea = linea->testo;
      c.uri_linea = linea->uri;
    } else {
      c.mancante =
          "no line description found beside this train run (a file named \"" +
          (radice.find('_') != std::string::npos ? radice.substr(0, radice.rfind('_')) : std::string("NAME")) +
          "_linea.txt\" in the same folder): a train run is checked against the line's cells";
    }
  } else {
    c.linea = d.testo;
    c.uri_linea = uri;
    // "_linea.txt" is 10 bytes, so "A_linea.txt" gives "A". A name of 10 bytes or fewer gives an
    // empty root, which any name beginning with "_" then matches.
    std::string radice = nome.size() > 10 ? nome.substr(0, nome.size() - 10) : std::string();
    std::optional<documento> corsa;
    // Open train runs are searched first, in URI order. Only if none matches are the folder's
    // files searched, in sorted order; the first match wins in each search.
    for (const auto& [u, altro] : documenti_) {
      std::string n = nome_in(u);
      if (!corsa && altro.tipo == tipo_testo::treno && cartella_di(uri_a_percorso(u)) == cartella &&
          n.rfind(radice + "_", 0) == 0) {
        corsa = altro;
      }
    }
    for (const std::string& n : nomi) {
      if (!corsa && finisce_con(n, "-.txt") && n.rfind(radice + "_", 0) == 0) corsa = leggi_accanto(d, n);
    }
    if (corsa) {
      c.treno = corsa->testo;
      c.uri_treno = corsa->uri;
    } else {
      // Without a train run the line description is checked alone.
      c.treno = testo_documento::da_byte(std::string(corsa_vuota));
      // The URI given to the empty run follows the NAME_CODE-.txt pattern with an empty code,
      // beside the line description.
      c.uri_treno = uri_accanto(uri, radice + "_-.txt");
    }
  }
  return c;
}

json server::hover(const json& params) {
  const std::string uri = uri_da(params);
  const posizione p = posizione_da(params);
  std::optional<coppia> c = prepara(uri);
  // Returning null tells the editor there is no hover. A hover runs the full check again rather
  // than reusing a published result.
  if (!c) return nullptr;
  return hover_riga(*c, controlla_coppia(*c), p);
}

json server::completamento(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return json::array();
  // Completion looks only at the text itself, not its pair, and offers snippets only when the
  // client said it supports them.
  return completa(it->second.tipo, it->second.testo, posizione_da(params), snippet_);
}

json server::simboli_documento(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return json::array();
  // The symbols come back as a tree or flat, depending on the client's
  // hierarchicalDocumentSymbolSupport flag.
  return simboli(it->second.tipo, it->second.testo, it->first, gerarchia_);
}

}  // namespace tool::lsp
