// The WebAssembly module of the page: the page's analysis as C functions
// its worker calls. Each answer is a JSON text kept until the next call.
// The package is compiled in the module's own in-memory file system.
#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

#include "build/pacco.hpp"
#include "lsp/esportata.hpp"

namespace {

std::optional<tool::analisi_pagina> ultima;  // the last analysis, for the hover
std::string risposta;

std::string opzione(const nlohmann::json& o, const char* chiave, std::string predefinita) {
  auto it = o.find(chiave);
  return it != o.end() && it->is_string() ? it->get<std::string>() : predefinita;
}

// A flag of the options: true only when given as true (a value of another
// kind is no flag, and reading it as one would throw).
bool flag(const nlohmann::json& o, const char* chiave) {
  auto it = o.find(chiave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

extern "C" {

// The two texts' bytes and the options as a JSON object: "lineName",
// "runName", "preview" ("line" or "run"), "outline" (true for each text's
// outline), "package" (true to compile it), "name" and "code" of the
// scenario.
const char* sb_analizza(const char* linea, std::size_t n_linea, const char* treno,
                        std::size_t n_treno, const char* opzioni) {
  const nlohmann::json o = nlohmann::json::parse(opzioni ? opzioni : "{}", nullptr, false);
  const nlohmann::json vuoto = nlohmann::json::object();
  const nlohmann::json& op = o.is_object() ? o : vuoto;
  tool::richiesta_analisi r;
  r.linea.assign(linea, n_linea);
  r.treno.assign(treno, n_treno);
  r.nome_linea = opzione(op, "lineName", r.nome_linea);
  r.nome_treno = opzione(op, "runName", r.nome_treno);
  r.anteprima = opzione(op, "preview", "");
  r.nome = opzione(op, "name", r.nome);
  r.codice = opzione(op, "code", r.codice);
  r.pacchetto = flag(op, "package");
  r.struttura = flag(op, "outline");
  // The module's system starts with a mask that takes every permission
  // away from the files made; a process's usual one instead.
  ::umask(022);
  auto fs = platform::file_system_nativo();
  ultima = tool::analizza_pagina(r, *fs, "/tmp/scenario-playground");
  risposta = std::move(ultima->documento);
  ultima->documento.clear();
  return risposta.c_str();
}

// The hover at a line and column (UTF-16 units) of the last analysis' line
// description (`linea` not zero) or train run.
const char* sb_hover(int linea, std::size_t riga, std::size_t carattere) {
  risposta = ultima ? tool::hover_pagina(*ultima, linea != 0, riga, carattere)
                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                    : "null";
  return risposta.c_str();
}

// The embedded scenario's line description (`linea` not zero) or train run,
// its bytes as base64: the texts the page starts with.
const char* sb_esempio(int linea) {
  const build::scenario_portato s = build::scenario_incorporato();
  risposta = tool::base64(linea != 0 ? s.linea : s.treno);
  return risposta.c_str();
}

// A track file dropped onto the page (its name and bytes) made a line as
// `import` makes it: the texts, as base64, and import's report.
const char* sb_importa(const char* nome_file, const char* byte, std::size_t n) {
  risposta = tool::importa_pagina(nome_file ? nome_file : "", std::string(byte, n));
  return risposta.c_str();
}

}  // extern "C"
