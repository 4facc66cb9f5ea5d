#include "tool/ingressi.hpp"

#include <filesystem>
#include <system_error>

namespace tool {

bool carica_testi_autore(platform::FileSystem& fs, const std::string& linea, const std::string& treno,
                         reader::testi_scenario& testi, platform::Errore& err) {
  for (auto [testo, percorso] : {std::pair{&testi.linea, &linea}, std::pair{&testi.treno, &treno}}) {
    *testo = reader::testo_scenario{};
    if (!fs.leggi(*percorso, testo->byte, err)) return false;
    testo->presente = true;
    testo->leggibile = true;
  }
  return true;
}

bool prepara_cartella(const std::string& cartella, platform::Errore& err) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(cartella), ec);
  if (ec) {
    err = {cartella, ec.message()};
    return false;
  }
  return true;
}

}  // namespace tool
