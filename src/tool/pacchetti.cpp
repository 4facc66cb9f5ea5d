/*
 * Finds and names scenario packages in a folder and reads a package's two binary files. Names for
 * a package come from its text files' names (nomi_dai_testi) or from the binary files present
 * (pacchetti_in). scegli_pacchetto uses that listing to settle which --name and --code to use.
 * leggi_record_e_celle reads the chosen package's record table and cells, sorting failures into
 * input errors and data errors by exit code.
 */
#include "tool/pacchetti.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include "build/nomi_file.hpp"
#include "model/lettura_binari.hpp"
#include "tool/decodifica.hpp"
#include "tool/nomi.hpp"
#include "tool/uscite.hpp"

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
  // Folders are removed so only the file names are matched against the naming pattern.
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
  // Both the name and the code must be usable in file names, because they make up the package's
  // binary file names.
  for (const std::string* parte : {&n.nome, &n.codice}) {
    if (auto difetto = difetto_nome(*parte)) {
      perche =
          "'" + per_terminale(*parte) + "' from the texts' names cannot name a file: " + *difetto;
      return std::nullopt;
    }
  }
  // A pair that would produce one of the tool's reserved file names is refused, since a later run
  // would treat that file as its own and remove it.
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
  // On a listing failure, err is filled and pacchetti is left untouched, since it is cleared only
  // further down.
  if (!fs.elenca(cartella, nomi, err)) return false;
  const std::set<std::string> presenti(nomi.begin(), nomi.end());
  std::vector<std::string> linee;
  for (const std::string& n : nomi) {
    const std::size_t k = build::coda_piano.size();
    // The name must be longer than the suffix, so a bare suffix never yields an empty line name.
    if (n.size() > k && n.ends_with(build::coda_piano)) linee.push_back(n.substr(0, n.size() - k));
  }
  // The longest line name first: "A_B" before "A" for "A_B_R1.sim".
  std::sort(linee.begin(), linee.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  pacchetti.clear();
  for (const std::string& n : nomi) {
    // A record file counts as a package only when the cells file with the same root is also
    // present.
    if (n.size() <= build::coda_record.size() || !n.ends_with(build::coda_record)) continue;
    const std::string radice = n.substr(0, n.size() - build::coda_record.size());
    if (!presenti.count(radice + std::string(build::coda_celle))) continue;
    std::optional<nome_e_codice> p;
    for (const std::string& l : linee) {
      // A line name matches only when followed by '_' and at least one more byte, so the code is
      // never empty. With lines {"A_B", "A"}, the root "A_B_R1" gives name "A_B" and code "R1".
      if (radice.size() > l.size() + 1 && radice.compare(0, l.size(), l) == 0 &&
          radice[l.size()] == '_') {
        p = nome_e_codice{l, radice.substr(l.size() + 1)};
        break;
      }
    }
    const std::size_t u = radice.rfind('_');
    // With no line file, the split is at the last '_', so "A_B_R1" gives "A_B" / "R1". A root
    // without an inner '_', or ending in '_', is skipped.
    if (!p && u != std::string::npos && u > 0 && u + 1 < radice.size())
      p = nome_e_codice{radice.substr(0, u), radice.substr(u + 1)};
    if (p) pacchetti.push_back(std::move(*p));
  }
  // Sorted by name and then code, so the list shown when several packages match is in a stable
  // order.
  std::sort(pacchetti.begin(), pacchetti.end(), [](const nome_e_codice& a, const nome_e_codice& b) {
    return std::tie(a.nome, a.codice) < std::tie(b.nome, b.codice);
  });
  return true;
}

std::optional<errore_pacchetto> scegli_pacchetto(platform::file_system& fs,
                                                 const std::string& cartella,
                                                 const std::optional<std::string>& nome_dato,
                                                 const std::optional<std::string>& codice_dato,
                                                 const char* azione, std::string& nome,
                                                 std::string& codice) {
  const auto& n = nome_dato;
  const auto& c = codice_dato;
  // When both are given, the folder is not listed at all, and the names are used even if no such
  // files exist.
  if (n && c) {
    nome = *n, codice = *c;
    return std::nullopt;
  }
  std::vector<nome_e_codice> trovati;
  platform::errore_file perche;
  if (!pacchetti_in(fs, cartella, trovati, perche))
    return errore_pacchetto{uscita_ingresso, per_terminale(perche.testo())};
  // A partial choice narrows the list. --name alone keeps every code of that name.
  std::erase_if(trovati, [&](const nome_e_codice& p) {
    return (n && p.nome != *n) || (c && p.codice != *c);
  });
  if (trovati.size() == 1) {
    nome = trovati[0].nome, codice = trovati[0].codice;
    return std::nullopt;
  }
  if (trovati.empty()) {
    // The embedded scenario's names, as before: reading them says what is missing.
    nome = n.value_or(std::string(build::nome_predefinito));
    codice = c.value_or(std::string(build::codice_predefinito));
    return std::nullopt;
  }
  // Two or more matches become a usage error that lists one ready-to-use --name/--code line per
  // package.
  std::string elenco = per_terminale(cartella) + " holds " + std::to_string(trovati.size()) +
                       " packages: give --name and --code of the one to " + azione;
  for (const nome_e_codice& p : trovati)
    elenco +=
        "\n  --name \"" + per_terminale(p.nome) + "\" --code \"" + per_terminale(p.codice) + "\"";
  return errore_pacchetto{uscita_uso, elenco};
}

std::optional<errore_pacchetto> leggi_record_e_celle(platform::file_system& fs,
                                                     const std::string& cartella,
                                                     const build::nomi_file& n,
                                                     model::tabella_stazioni& tabella,
                                                     model::percorso& celle) {
  // A file that cannot be opened, or whose reading fails.
  auto illeggibile = [](const platform::errore_file& e) {
    return errore_pacchetto{uscita_ingresso, e.testo()};
  };
  // A parse failure counts as a read error when the stream recorded one, and as a data error
  // naming the file otherwise.
  auto dati = [&](const file_binario& f, const model::errore_formato& e) {
    if (f.errore()) return illeggibile(*f.errore());
    return errore_pacchetto{uscita_dati, f.nome() + ": " + e.testo()};
  };
  platform::errore_file perche;
  model::errore_formato e;
  {
    // The record file's object goes out of scope at the closing brace, before the cells file is
    // opened.
    auto f = file_binario::apri(fs, platform::unisci(cartella, n.record), perche);
    if (!f) return illeggibile(perche);
    model::cursore_byte c(f->flusso(), f->dimensione());
    // A failed read may cut the file short right after the last record.
    if (!model::leggi_record(c, tabella, e) || f->errore()) return dati(*f, e);
  }
  auto f = file_binario::apri(fs, platform::unisci(cartella, n.celle), perche);
  if (!f) return illeggibile(perche);
  model::cursore_byte c(f->flusso(), f->dimensione());
  if (!model::leggi_celle(c, celle, e)) return dati(*f, e);
  return std::nullopt;
}

}  // namespace tool
