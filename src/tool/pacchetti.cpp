#include "tool/pacchetti.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include "build/nomi_file.hpp"
#include "tool/nomi.hpp"

namespace tool {
namespace {

// The file name without its folders.
std::string base(const std::string& percorso) {
  const std::size_t barra = percorso.find_last_of("/\\");
  return barra == std::string::npos ? percorso : percorso.substr(barra + 1);
}

}  // namespace

std::optional<nome_e_codice> nomi_dai_testi(const std::string& linea, const std::string& treno,
                                            std::string& perche) {
  const std::string bl = base(linea), bt = base(treno);
  const auto nome = build::nome_da_linea_txt(bl);
  if (!nome || nome->empty()) {
    perche = "the line description is not named NAME_linea.txt";
    return std::nullopt;
  }
  const auto coppia = build::accoppia_testi(bl, bt);
  if (!coppia) {
    perche = "the train run is not named " + per_terminale(*nome) +
             "_CODE-.txt after the line description";
    return std::nullopt;
  }
  nome_e_codice n{std::string(coppia->nome), std::string(coppia->codice)};
  for (const std::string* parte : {&n.nome, &n.codice}) {
    if (auto difetto = difetto_nome(*parte)) {
      perche =
          "'" + per_terminale(*parte) + "' from the texts' names cannot name a file: " + *difetto;
      return std::nullopt;
    }
  }
  if (auto riservato = build::nome_riservato_di(n.nome, n.codice)) {
    perche = "the texts' names make the file name '" + per_terminale(*riservato) +
             "', which the tool keeps for its temporary files and journal";
    return std::nullopt;
  }
  return n;
}

bool pacchetti_in(platform::file_system& fs, const std::string& cartella,
                  std::vector<nome_e_codice>& pacchetti, platform::errore_file& err) {
  std::vector<std::string> nomi;
  if (!fs.elenca(cartella, nomi, err)) return false;
  const std::set<std::string> presenti(nomi.begin(), nomi.end());
  std::vector<std::string> linee;
  for (const std::string& n : nomi) {
    const std::size_t k = build::coda_piano.size();
    if (n.size() > k && n.ends_with(build::coda_piano)) linee.push_back(n.substr(0, n.size() - k));
  }
  // The longest line name first: "A_B" before "A" for "A_B_R1.sim".
  std::sort(linee.begin(), linee.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  pacchetti.clear();
  for (const std::string& n : nomi) {
    if (n.size() <= build::coda_record.size() || !n.ends_with(build::coda_record)) continue;
    const std::string radice = n.substr(0, n.size() - build::coda_record.size());
    if (!presenti.count(radice + std::string(build::coda_celle))) continue;
    std::optional<nome_e_codice> p;
    for (const std::string& l : linee) {
      if (radice.size() > l.size() + 1 && radice.compare(0, l.size(), l) == 0 &&
          radice[l.size()] == '_') {
        p = nome_e_codice{l, radice.substr(l.size() + 1)};
        break;
      }
    }
    const std::size_t u = radice.rfind('_');
    if (!p && u != std::string::npos && u > 0 && u + 1 < radice.size())
      p = nome_e_codice{radice.substr(0, u), radice.substr(u + 1)};
    if (p) pacchetti.push_back(std::move(*p));
  }
  std::sort(pacchetti.begin(), pacchetti.end(), [](const nome_e_codice& a, const nome_e_codice& b) {
    return std::tie(a.nome, a.codice) < std::tie(b.nome, b.codice);
  });
  return true;
}

}  // namespace tool
