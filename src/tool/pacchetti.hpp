// Scenario names and codes found in file names: those of an author's texts,
// when they follow the builder's naming (NAME_linea.txt, NAME_CODE-.txt), and
// the packages a folder holds (NAME_CODE.sim beside NAME_CODE.dat).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "build/nomi_file.hpp"
#include "model/percorso.hpp"
#include "model/stazioni.hpp"
#include "platform/platform.hpp"

namespace tool {

struct nome_e_codice {
  std::string nome, codice;  // UTF-8, as in the file names
};

// The name and code the texts' file names give (their folders aside), or
// nothing, with `perche` saying why, when they do not follow the builder's
// naming: the line description NAME_linea.txt, the train run NAME_CODE-.txt
// of the same NAME. Letter case of "_linea.txt" and "-.txt" does not matter;
// a name or code that cannot name a file (difetto_nome) is not taken.
std::optional<nome_e_codice> nomi_dai_testi(const std::string& linea, const std::string& treno,
                                            std::string& perche);

// The packages in `cartella`: every NAME_CODE.sim with its NAME_CODE.dat,
// sorted. NAME is the name of a NAME_linea.dat there when one fits, else
// what comes before the last "_". False, with the reason, when the folder
// cannot be listed.
bool pacchetti_in(platform::file_system& fs, const std::string& cartella,
                  std::vector<nome_e_codice>& pacchetti, platform::errore_file& err);

// Why a package could not be chosen or read: the exit status and the
// message (file names as they are; the caller makes them fit a terminal).
struct errore_pacchetto {
  int uscita = 0;
  std::string testo;
};

// The package a reader of `cartella` takes: the one `nome` and `codice`
// name; without them, the only package in the folder that fits the one
// given, or a list to choose from (`azione` says what the choice is for:
// "draw", "export"); with none, the embedded scenario's names.
std::optional<errore_pacchetto> scegli_pacchetto(platform::file_system& fs,
                                                 const std::string& cartella,
                                                 const std::optional<std::string>& nome_dato,
                                                 const std::optional<std::string>& codice_dato,
                                                 const char* azione, std::string& nome,
                                                 std::string& codice);

// Reads the package's record file and cell file from `cartella`.
std::optional<errore_pacchetto> leggi_record_e_celle(platform::file_system& fs,
                                                     const std::string& cartella,
                                                     const build::nomi_file& n,
                                                     model::tabella_stazioni& tabella,
                                                     model::percorso& celle);

}  // namespace tool
