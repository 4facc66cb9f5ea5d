// What the server's files share: the parameters every request names, the
// folder of a text and its listing, and the kind of a text by its name.
#pragma once

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/righe.hpp"
#include "lsp/testo.hpp"
#include "platform/platform.hpp"

namespace tool::lsp {

using orologio = std::chrono::steady_clock;

// The folder part of a path ("" when there is none).
inline std::string cartella_di(const std::string& percorso) {
  std::size_t barra = percorso.find_last_of("/\\");
  return barra == std::string::npos ? std::string() : percorso.substr(0, barra);
}

// The names in a folder, sorted; none when it cannot be listed.
inline std::vector<std::string> elenca(platform::file_system& fs, const std::string& cartella) {
  std::vector<std::string> nomi;
  platform::errore_file err;
  if (!fs.elenca(cartella, nomi, err)) nomi.clear();
  std::sort(nomi.begin(), nomi.end());
  return nomi;
}

inline const nlohmann::json& richiesto(const nlohmann::json& j, const char* chiave) {
  return j.at(chiave);
}

inline posizione posizione_da(const nlohmann::json& params) {
  const nlohmann::json& p = richiesto(params, "position");
  return {p.at("line").get<std::size_t>(), p.at("character").get<std::size_t>()};
}

inline std::string uri_da(const nlohmann::json& params) {
  return richiesto(params, "textDocument").at("uri").get<std::string>();
}

inline bool e_linea(const std::string& nome) {
  return riconosci(nome, "", "") == tipo_testo::linea;
}
inline bool e_corsa(const std::string& nome) {
  return riconosci(nome, "", "") == tipo_testo::treno;
}

}  // namespace tool::lsp
