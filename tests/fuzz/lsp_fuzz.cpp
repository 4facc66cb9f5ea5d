// The language server on arbitrary input, two ways:
//  - input that begins "Content-Length": a raw byte stream from an editor,
//    through the framing reader into the server, as `scenario-tool lsp`
//    reads it (bad framing, bad JSON, odd requests, any order);
//  - anything else: a line description and a train run (split as for
//    fuzz_compila), opened in the editor side by side, then hovers,
//    completions and outlines at places the input chooses.
// What must hold: no crash; everything the server sends is a JSON-RPC
// message that serialises; every answer carries its request's id; every
// diagnostic's range lies inside its document.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "comune.hpp"
#include "lsp/cornice.hpp"
#include "lsp/server.hpp"
#include "model/codepage.hpp"
#include "platform/senza_disco.hpp"

namespace {

using nlohmann::json;

// Nothing on disk: every text comes from the editor.
class fs_vuoto final : public platform::file_system_senza_disco {
 public:
  bool esiste(const std::string&) override { return false; }
  bool leggi(const std::string& p, std::string&, platform::errore_file& e) override {
    e = {p, "no such file"};
    return false;
  }
  std::unique_ptr<platform::file_in_scrittura> crea(const std::string& p,
                                                    platform::errore_file& e) override {
    e = {p, "read-only"};
    return nullptr;
  }
  bool cancella(const std::string& p, platform::errore_file& e) override {
    e = {p, "read-only"};
    return false;
  }
};

struct sessione {
  fs_vuoto fs;
  std::vector<json> inviati;
  tool::lsp::server srv{fs, [this](const json& m) { inviati.push_back(m); },
                        std::chrono::milliseconds(0), false};

  json richiedi(int id, const std::string& metodo, const json& params) {
    inviati.clear();
    srv.gestisci(
        json{{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", params}}.dump());
    json risposta;
    for (const json& m : inviati) {
      if (m.contains("id") && m["id"] == id) risposta = m;
    }
    FUZZ_CONTROLLA(risposta.is_object());
    return risposta;
  }
  void notifica(const std::string& metodo, const json& params) {
    srv.gestisci(json{{"jsonrpc", "2.0"}, {"method", metodo}, {"params", params}}.dump());
  }
};

void controlla_messaggi(const std::vector<json>& inviati) {
  for (const json& m : inviati) {
    FUZZ_CONTROLLA(m.is_object() && m.value("jsonrpc", "") == "2.0");
    std::string testo = m.dump(-1, ' ', false, json::error_handler_t::replace);
    FUZZ_CONTROLLA(json::accept(testo));
  }
}

void flusso(std::string_view dati) {
  sessione s;
  std::istringstream in{std::string(dati)};
  std::string corpo, motivo;
  for (int n = 0; n < 200; ++n) {
    auto e = tool::lsp::leggi_messaggio(in, corpo, motivo);
    if (e == tool::lsp::esito_cornice::fine) break;
    std::size_t prima = s.inviati.size();
    if (e == tool::lsp::esito_cornice::errata) {
      s.srv.cornice_errata(motivo);
      FUZZ_CONTROLLA(s.inviati.size() == prima + 1);
    } else {
      s.srv.gestisci(corpo);
    }
    if (s.srv.uscita()) break;
  }
  controlla_messaggi(s.inviati);
}

void testi(std::string_view dati) {
  fuzz::testi t = fuzz::dividi(dati);
  sessione s;
  s.richiedi(
      1, "initialize",
      {{"capabilities",
        {{"textDocument",
          {{"completion", {{"completionItem", {{"snippetSupport", true}}}}},
           {"documentSymbol", {{"hierarchicalDocumentSymbolSupport", dati.size() % 2 == 0}}}}}}}});
  const std::string uri_linea = "file:///fuzz-nonexistent/A _linea.txt";
  const std::string uri_treno = "file:///fuzz-nonexistent/A _R1-.txt";
  const std::string linea = model::cp1252_a_utf8(t.linea), treno = model::cp1252_a_utf8(t.treno);
  s.inviati.clear();
  s.notifica("textDocument/didOpen",
             {{"textDocument",
               {{"uri", uri_linea}, {"languageId", "x"}, {"version", 1}, {"text", linea}}}});
  s.notifica("textDocument/didOpen",
             {{"textDocument",
               {{"uri", uri_treno}, {"languageId", "x"}, {"version", 1}, {"text", treno}}}});
  controlla_messaggi(s.inviati);
  // Diagnostics inside their documents.
  const std::size_t righe_linea = tool::lsp::testo_documento::da_utf8(linea).righe();
  const std::size_t righe_treno = tool::lsp::testo_documento::da_utf8(treno).righe();
  for (const json& m : s.inviati) {
    if (m.value("method", "") != "textDocument/publishDiagnostics") continue;
    const std::size_t righe = m["params"]["uri"] == uri_linea ? righe_linea : righe_treno;
    for (const json& d : m["params"]["diagnostics"]) {
      FUZZ_CONTROLLA(d["range"]["start"]["line"].get<std::size_t>() < righe);
      FUZZ_CONTROLLA(d["range"]["end"]["line"].get<std::size_t>() < righe);
    }
  }
  // Requests at places the input picks.
  int id = 10;
  for (std::size_t k = 0; k < 2 && k < dati.size(); ++k) {
    const auto b = static_cast<unsigned char>(dati[k]);
    const json pos = {{"line", b % 16}, {"character", b / 4}};
    for (const std::string& uri : {uri_linea, uri_treno}) {
      const json td = {{"uri", uri}};
      s.richiedi(id++, "textDocument/hover", {{"textDocument", td}, {"position", pos}});
      s.richiedi(id++, "textDocument/completion", {{"textDocument", td}, {"position", pos}});
    }
  }
  s.richiedi(id++, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri_treno}}}});
  s.richiedi(id++, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri_linea}}}});
  // An edit of the line description checks the train run again.
  s.inviati.clear();
  s.notifica("textDocument/didChange", {{"textDocument", {{"uri", uri_linea}, {"version", 2}}},
                                        {"contentChanges", json::array({{{"text", treno}}})}});
  controlla_messaggi(s.inviati);
  s.richiedi(id++, "shutdown", nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view dati(reinterpret_cast<const char*>(data), size);
  if (dati.substr(0, 14) == "Content-Length") {
    flusso(dati);
  } else {
    testi(dati);
  }
  return 0;
}
