#include "tool/nomi.hpp"

#include "build/build.hpp"
#include "model/codepage.hpp"

namespace tool {
namespace {

using build::codice_predefinito;
using build::nome_predefinito;

}  // namespace

std::optional<std::string> fuori_dal_code_page(std::string_view nome) {
  for (std::size_t k = 0; k < nome.size();) {
    const std::size_t n = model::lunghezza_utf8(nome, k);
    if (n == 0) return std::string("it is not UTF-8 text");
    const std::string_view carattere = nome.substr(k, n);
    // The package's names and texts are Windows-1252: a character it lacks
    // would become "?" in the file names and in the record file.
    if (carattere != "?" && model::utf8_a_cp1252(carattere) == "?")
      return "'" + std::string(carattere) +
             "' is not a Windows-1252 character, which the package's names are written in";
    k += n;
  }
  return std::nullopt;
}

std::optional<std::string> nomi_non_validi(const opzioni& o, bool scrive) {
  for (const char* opzione : {"--name", "--code"}) {
    const auto v = o.valore(opzione);
    if (!v) continue;
    if (auto perche = difetto_nome(*v))
      return std::string(opzione) + " '" + per_terminale(*v) +
             "' is a name, not a path: " + *perche;
    if (auto perche = fuori_dal_code_page(*v))
      return std::string(opzione) + " '" + per_terminale(*v) + "': " + *perche;
  }
  if (!scrive) return std::nullopt;
  const std::string nome = o.valore("--name").value_or(std::string(nome_predefinito));
  const std::string codice = o.valore("--code").value_or(std::string(codice_predefinito));
  // A name the run would write that a later run takes for its own temporary
  // file, kept-aside file or journal, and removes.
  if (auto riservato = build::nome_riservato_di(nome, codice))
    return "--name and --code make the file name \"" + per_terminale(*riservato) +
           "\", which the tool keeps for its temporary files and the journal of a package replace";
  // The longest name the run writes ("NAME_CODE.sim", "NAME_CODE.dat" or
  // "NAME_linea.dat") must fit the file systems' limit, checked before any
  // work so that no package is left half-written for it.
  const std::string piu_lungo = build::nome_binario_piu_lungo(nome, codice);
  if (piu_lungo.size() > build::lunghezza_nome_massima)
    return "--name and --code make a file name of " + std::to_string(piu_lungo.size()) +
           " bytes (\"" + per_terminale(piu_lungo) + "\"), more than the " +
           std::to_string(build::lunghezza_nome_massima) + " a file system allows";
  return std::nullopt;
}

}  // namespace tool
