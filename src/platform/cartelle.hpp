// What both platforms share when they make a folder and the folders above it:
// the walk up the path, with the system's own call for one folder.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.hpp"

namespace platform {

// One folder asked of the system: made (or there already as a folder), not
// made because the folder above it is missing, or refused; with the
// system's reason when not made.
struct livello_cartella {
  enum class esito { fatta, manca_sopra, rifiutata } e;
  std::string motivo;
};

// Makes `cartella` with `una`; when the folder above it is missing, makes
// that first (and so on up), then tries again. On failure `err` names
// `cartella` with the reason of the step that failed.
bool crea_cartelle(const std::string& cartella,
                   const std::function<livello_cartella(const std::string&)>& una,
                   errore_file& err);

}  // namespace platform
