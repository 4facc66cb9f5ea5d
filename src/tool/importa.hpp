// `import` of a track's bytes, as the page asks for it: the same reading,
// fit, texts, check and report as the verb, given back instead of written.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tool {

struct importazione_testi {
  int uscita = 0;                        // import's exit status
  std::optional<std::string> errore;     // import's message when the track makes no line
  std::string linea_txt, treno_txt;      // NAME_linea.txt and NAME_CODE-.txt
  std::string testo_linea, testo_treno;  // their bytes, Windows-1252 with CR LF
  nlohmann::json rapporto;               // the document `import --json` prints
  std::string testo_rapporto;            // the report `import` prints, after its line of files
};

// The line of the track file `nome_file` (its name, whose ending tells GPX
// from GeoJSON, and which the run's description and the messages give)
// holding `byte`, as scenario `nome` with train run `codice`, as `import
// nome_file --name nome --code codice` run in the file's folder makes it.
importazione_testi importa_byte(const std::string& nome_file, const std::string& byte,
                                const std::string& nome, const std::string& codice);

}  // namespace tool
