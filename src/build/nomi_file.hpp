// The names of the files a scenario is written as: formed from the scenario
// name NAME and code CODE, recognised again in the names an author gives, and
// the check that a name or code can be part of a file name at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace build {

// The embedded scenario's name (with its trailing blank) and code: the
// defaults of every verb that takes --name and --code, and the builder's own
// name (the executable is named after its code).
constexpr std::string_view nome_predefinito = "LORVENA-CASTIRO ";
constexpr std::string_view codice_predefinito = "R47093";

// What follows NAME, or NAME_CODE, in each file's name.
constexpr std::string_view coda_linea_txt = "_linea.txt";  // NAME_linea.txt, the line description
constexpr std::string_view coda_treno_txt = "-.txt";       // NAME_CODE-.txt, the train run
constexpr std::string_view coda_note = "_note.txt";
constexpr std::string_view coda_rallentamenti = "_rallentamenti.txt";
constexpr std::string_view coda_scheda = "_scheda_treno.txt";
constexpr std::string_view coda_piano = "_linea.dat";  // NAME_linea.dat, the plan file
constexpr std::string_view coda_record = ".sim";       // NAME_CODE.sim, the record file
constexpr std::string_view coda_celle = ".dat";        // NAME_CODE.dat, the cell file

// A replace of the package in a folder: its journal, and the names the earlier
// files wait under (this prefix and their number) while the new ones take
// their places.
constexpr std::string_view nome_giornale = ".sostituzione-pacchetto";
constexpr std::string_view prefisso_prima = ".tmp-prima-";

// Whether `file` (a name in a folder) is one this program keeps for its own
// work there: a temporary file, an earlier file kept aside, or the journal.
// No file of a package may take such a name: a later run would remove it.
bool nome_riservato(std::string_view file);

// The first file name the scenario NAME, CODE makes (its texts, documents,
// binary files, and CODE itself, the name `pack` gives the builder) that is
// reserved (nome_riservato), or nothing when none is.
std::optional<std::string> nome_riservato_di(std::string_view nome, std::string_view codice);

// Whether `file` is the name an earlier file is kept aside under (the prefix
// and the file's place in the package, in digits).
bool messo_da_parte(std::string_view file);

// File names, formed from the scenario name and code (UTF-8).
struct nomi_file {
  std::string linea_txt, treno_txt, note, rallentamenti, scheda, piano, record, celle;
};
nomi_file nomi(std::string_view nome, std::string_view codice);

// The longest file name a file system allows, in bytes.
constexpr std::size_t lunghezza_nome_massima = 255;

// The longest of the names of the three binary files, the ones a compilation
// writes (the plan file's on a tie).
std::string nome_binario_piu_lungo(std::string_view nome, std::string_view codice);

// `nome` without `coda` at its end, letter case aside ("X_LINEA.TXT" is a
// line description as "X_linea.txt" is); nothing when it does not end so.
std::optional<std::string_view> senza_coda(std::string_view nome, std::string_view coda);

// NAME of "NAME_linea.txt", and NAME_CODE of "NAME_CODE-.txt" (letter case of
// the endings aside); nothing for a name that is not one.
inline std::optional<std::string_view> nome_da_linea_txt(std::string_view file) {
  return senza_coda(file, coda_linea_txt);
}
inline std::optional<std::string_view> radice_da_treno_txt(std::string_view file) {
  return senza_coda(file, coda_treno_txt);
}

// A line description's and a train run's file names (their folders aside)
// that belong together: NAME_linea.txt and NAME_CODE-.txt of the same NAME,
// letter case of the endings aside. The one rule by which `compile`, `pack`
// and the language server pair the two texts. Gives NAME and CODE (views into
// the names given), or nothing when the two do not pair.
struct nome_e_codice_testi {
  std::string_view nome, codice;
};
std::optional<nome_e_codice_testi> accoppia_testi(std::string_view file_linea,
                                                  std::string_view file_treno);

// Why `nome` cannot be a scenario name or code (a part of the file names the
// build writes), or nothing when it can: a path separator, "..", a control
// character or a character no Windows file name may hold is refused, on every
// system alike.
std::optional<std::string> difetto_nome(std::string_view nome);

// Whether UTF-8 text has a Windows-1252 form (the build holds names in it).
bool in_cp1252(std::string_view utf8);

}  // namespace build
