// Small helpers the tests share: compiling texts held in memory, temporary
// folders, reading files, and a minimal line description to build on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/stato.hpp"
#include "model/tracciato.hpp"
#include "reader/compila.hpp"

namespace prova {

// Lines joined with CR LF, each line ending with one.
std::string righe(const std::vector<std::string>& linee);

// A line description whose general section holds only the route length L,
// followed by `corpo` rows.
std::string linea_minima(std::int32_t lunghezza, const std::vector<std::string>& corpo = {});
// A train run with the given rows after "[generale]".
std::string treno_minimo(const std::vector<std::string>& righe_treno = {});

// A plan file read back by the decoders: its points' tagged values.
struct piano_letto {
  std::vector<model::valore_tracciato> vx, vy;
  std::int64_t M() const { return static_cast<std::int64_t>(vx.size()) - 1; }
  // Points with a value, counted from point 0.
  std::int64_t calcolati() const;
  model::valore_tracciato valore(std::int64_t j, int c) const;
  double x(std::int64_t j) const { return valore(j, 0).valore; }
  double y(std::int64_t j) const { return valore(j, 1).valore; }
};
// Decodes a plan file; a file the decoders refuse fails the test.
piano_letto leggi_piano(const std::string& byte);

struct compilato {
  model::stato_build s;
  reader::testi_scenario testi;
  std::int32_t fermo = 0;
  model::piano_in_memoria file_piano;  // the plan file, as the compilation streamed it
  piano_letto piano;                   // its points
};

// Runs the build step's compilation, validation and codes on texts in memory.
compilato compila(const std::string& linea, const std::string& treno, std::int32_t piano = 1);

// The embedded scenario, compiled as the builder does.
const compilato& embedded();

// A fresh temporary folder, removed at the end of the test.
class cartella_temporanea {
 public:
  cartella_temporanea();
  ~cartella_temporanea();
  const std::filesystem::path& path() const { return p_; }
  std::string str() const { return p_.string(); }

 private:
  std::filesystem::path p_;
};

std::string leggi_file(const std::filesystem::path& p);
void scrivi_file(const std::filesystem::path& p, const std::string& byte);
// Compares what a test saw with its golden file; with SB_UPDATE_GOLDEN=1 in
// the environment the golden file is written afresh instead.
void confronta_golden(const std::filesystem::path& golden, const std::string& visto);
// The names of the folders in `cartella`, sorted: golden cases, one a folder.
std::vector<std::string> sottocartelle(const std::filesystem::path& cartella);

#ifndef _WIN32
// Runs a program with arguments; captures stdout and stderr; returns its exit status.
int esegui(const std::string& programma, const std::vector<std::string>& args,
           std::string* out = nullptr, std::string* err = nullptr,
           const std::string& cartella = "");

// Starts a program without waiting for it; its stderr goes to the file `err`.
pid_t avvia(const std::string& programma, const std::vector<std::string>& args,
            const std::string& err);
// Waits for a program started by `avvia`; its exit status (128 + signal when a
// signal ended it).
int aspetta(pid_t pid);

// The words that run a program as an ordinary user (nobody) when the tests run
// as root (empty when they do not); nothing when that is not possible here.
std::optional<std::vector<std::string>> come_utente_normale();
// Runs a program as that user; the test is skipped by the caller when
// come_utente_normale() gives nothing.
int esegui_come_utente(const std::string& programma, const std::vector<std::string>& args,
                       std::string* out = nullptr, std::string* err = nullptr);
// Gives the folder `p` (and what is in it) to that user when running as root.
void cedi_a_utente(const std::filesystem::path& p);
#endif

}  // namespace prova
