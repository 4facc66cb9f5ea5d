// Everything a page shows of a scenario's two texts, from one check: the
// document `check --json` prints, each text's diagnostics with their quick
// fixes and its outline as the language server has them, the route picture
// with its marks, and on request the package `compile` writes. The
// WebAssembly build of the tool exports this (tool/pagina_wasm.cpp); the
// native tool reaches the same analysis through its verbs and the language
// server.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "build/build.hpp"
#include "lsp/analisi.hpp"
#include "platform/platform.hpp"

namespace tool {

struct richiesta_analisi {
  std::string linea, treno;  // the texts' bytes, Windows-1252 as the files hold them
  // The texts' names, as the diagnostics give them.
  std::string nome_linea = "linea.txt", nome_treno = "corsa.txt";
  // The text whose diagnostics are marked on the route picture ("line" or
  // "run"); none, no picture.
  std::string anteprima;
  // Each text's outline too (a walk of every row: asked for once typing
  // pauses, with the picture, not at each keystroke).
  bool struttura = false;
  // The package compiled too, with this scenario name and code (UTF-8).
  bool pacchetto = false;
  std::string nome = std::string(build::nome_predefinito),
              codice = std::string(build::codice_predefinito);
};

// The analysis kept: both texts' as the language server keeps them, for the
// hover asked of it afterwards, and the document answered.
struct analisi_pagina {
  lsp::analisi linea, treno;
  int uscita_check = 0;  // check's exit status: 1 with any error or warning
  // {"check": check --json's document, "line" and "run": {"diagnostics",
  // "fixes", and when asked "outline"}, "preview": {"svg", "marks"} or null, and with the
  // package "compile": {"status", "document": compile --json's, "files":
  // [{"name", "base64"}]}.
  std::string documento;
};

// The analysis of `r`. The package is compiled by `compile` itself, through
// `fs`, in `cartella` (made when missing; the texts and the package written
// there are removed again once read).
analisi_pagina analizza_pagina(const richiesta_analisi& r, platform::file_system& fs,
                               const std::string& cartella);

// The hover for line `riga`, column `carattere` (UTF-16 units) of the line
// description (`linea`) or the train run of an analysis; null off a row.
nlohmann::json hover_pagina(const analisi_pagina& a, bool linea, std::size_t riga,
                            std::size_t carattere);

// A track file dropped onto the page made a line as `import` makes it (the
// same reading, fit, texts, check and report): `nome_file` is the file's
// name, whose ending tells GPX from GeoJSON and whose stem names the
// scenario; `byte` its bytes. The document: {"status": import's exit
// status, "error": import's message or null, "name", "code", "line" and
// "run": {"name", "base64": the text's bytes, Windows-1252 with CR LF},
// "report": the document `import --json` prints, "text": the report
// `import` prints}.
std::string importa_pagina(const std::string& nome_file, const std::string& byte);

// Bytes as base64 (RFC 4648, with padding).
std::string base64(std::string_view byte);

}  // namespace tool
