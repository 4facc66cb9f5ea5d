/*
 * Receives each message body already unframed. It refuses bodies nested too deeply before parsing
 * them, checks the JSON-RPC shape, and dispatches requests, which always get a result or an error,
 * and notifications, which never get an answer. Before initialize, requests are answered "not
 * initialized" and notifications are dropped. After shutdown, requests are refused and only "exit"
 * is still acted on; it sets the exit status. The mutex `m_` is taken in gestisci after parsing
 * and held through all dispatch, so every handler and every reply runs under it. The constructor
 * may start the background worker, and the destructor stops and joins it.
 */
#include "lsp/server.hpp"

#include <filesystem>

#include "build/nomi_file.hpp"
#include "lsp/server_interno.hpp"
#include "model/versione.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

// The explanation of the codes shipped beside the executable, where it is.
std::string url_codici_accanto(platform::file_system& fs) {
  // With no executable folder there is no URL here, though initializationOptions can still supply
  // one.
  const std::string cartella = platform::cartella_eseguibile();
  if (cartella.empty()) return {};
  // Beside it (the Windows .zip, the editor's package), in the source tree,
  // and where the .deb and the .tar.gz install the documentation.
  for (const char* rel : {"/codes.md", "/docs/codes.md", "/../docs/codes.md",
                          "/../../docs/codes.md", "/../share/doc/scenario-builder/codes.md"}) {
    // lexically_normal folds the "/../" parts, so the URI names a clean path; the first candidate
    // that exists wins, in the order listed.
    const std::string p = std::filesystem::path(cartella + rel).lexically_normal().generic_string();
    if (fs.esiste(p)) return percorso_a_uri(p);
  }
  return {};
}

// No message of the protocol nests deeper than a few levels; a deeper one is
// refused before it is parsed, as copying and freeing a JSON value recurses.
constexpr int profondita_massima = 64;

// Counts brackets only outside strings; a backslash skips the next byte, so an escaped quote does
// not end a string. A body opening 65 brackets in a row is refused at the 65th. Closing brackets
// are not checked for balance, so an ill-formed body still reaches the parser and is rejected
// there.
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

server::server(platform::file_system& fs, invio invia, std::chrono::milliseconds ritardo,
               bool in_sottofondo)
    : fs_(fs), invia_(std::move(invia)), ritardo_(ritardo) {
  // The worker thread is started only in background mode; otherwise checks run in the caller's
  // thread.
  if (in_sottofondo) thread_ = std::thread([this] { lavoratore(); });
}

server::~server() {
  {
    // fine_ is set under the lock so that the worker, waiting on cv_, sees it when notified; join
    // runs only if a thread was started.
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

void server::gestisci(std::string corpo) {
  if (troppo_annidato(corpo)) {
    std::lock_guard lk(m_);
    return errore(
        nullptr, richiesta_non_valida,
        "the message nests deeper than " + std::to_string(profondita_massima) + " levels");
  }
  // Parsing happens without the lock and without exceptions; bad JSON becomes a discarded value,
  // tested below.
  json m = json::parse(corpo, nullptr, false);
  // Frees the body's buffer now, so the text and its parsed JSON are not both held during
  // handling.
  std::string().swap(corpo);
  std::unique_lock lk(m_);
  if (m.is_discarded()) return errore(nullptr, errore_sintassi, "the message is not valid JSON");
  if (!m.is_object()) return errore(nullptr, richiesta_non_valida, "a message is a JSON object");
  const bool ha_id = m.contains("id");
  // A message with no id is answered, on error, with a null id.
  const json id = ha_id ? m["id"] : json(nullptr);
  if (ha_id && !id.is_string() && !id.is_number_integer() && !id.is_null()) {
    return errore(nullptr, richiesta_non_valida, "a request's id is a number or a string");
  }
  auto metodo = m.find("method");
  // No method and both result and error absent: this is a request without a method, which gets an
  // error only when it has an id.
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
  json params =
      m.contains("params") && !m["params"].is_null() ? std::move(m["params"]) : json::object();
  if (!params.is_object() && !params.is_array()) {
    if (ha_id) errore(id, parametri_non_validi, "params are an object or an array");
    return;
  }
  const std::string nome = metodo->get<std::string>();
  if (ha_id) {
    // An id that is present, even a null one, makes this a request.
    richiesta(id, nome, params);
  } else {
    notifica(nome, params);
  }
}

void server::richiesta(const json& id, const std::string& metodo, const json& params) {
  // Once shutdown has arrived, every later request is refused, including a second shutdown.
  if (chiusura_) return errore(id, richiesta_non_valida, "the server is shutting down");
  if (metodo != "initialize" && !inizializzato_)
    return errore(id, non_inizializzato, "the server is not initialized yet");
  try {
    if (metodo == "initialize") return inizializza(id, params);
    if (metodo == "shutdown") {
      chiusura_ = true;
      // Pending checks and folder listings are dropped so the worker has nothing left to do.
      in_attesa_.clear();
      elenchi_.clear();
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
  // A second initialize is refused and keeps the first one's settings.
  if (inizializzato_) return errore(id, richiesta_non_valida, "the server is initialized already");
  auto capacita_client = [&](const char* puntatore) {
    const json::json_pointer p(puntatore);
    // True only when the pointer exists and holds boolean true; params given as an array yield
    // false.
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
  // The default is UTF-16; any "utf-8" entry in the list selects UTF-8, whatever its position.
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
    // An explicit codesUrl replaces the one found beside the executable.
    if (o.contains("codesUrl") && o["codesUrl"].is_string())
      url_codici_ = o["codesUrl"].get<std::string>();
    if (o.contains("kmPostHints") && o["kmPostHints"].is_boolean())
      km_ = o["kmPostHints"].get<bool>();
  }
  // Set before the reply, so requests that follow the response are accepted.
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
  // Registration is sent only when the client allows dynamic registration.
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
    // Handled even before initialize: the status is 0 after shutdown and 1 otherwise.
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
      // A save checks the text again at once, without the usual delay after a change.
      programma(uri_da(params), std::chrono::milliseconds(0));
    } else if (metodo == "textDocument/didClose") {
      chiudi_documento(params);
    } else if (metodo == "workspace/didChangeWatchedFiles") {
      file_cambiati(params);
    } else if (metodo == "workspace/didChangeConfiguration") {
      const json::json_pointer p("/settings/scenarioTexts/kmPostHints");
      // Only an actual change of the setting acts, and a refresh request is sent only when the
      // client supports it.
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

}  // namespace tool::lsp
