// The build run: the start-up sequence, the build step that compiles,
// validates, stores the codes and writes the outputs, and the file names.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "build/nomi_file.hpp"
#include "build/sostituzione.hpp"
#include "build/uscite.hpp"
#include "model/stato.hpp"
#include "platform/platform.hpp"
#include "reader/compila.hpp"

namespace build {

// Where a failed replace of the package left it.
enum class pacchetto_dopo_errore {
  non_toccato,    // the failure came before the replace began
  com_era,        // a step of the replace failed, and the earlier package is back, whole
  da_completare,  // so did putting it back: the next run in the folder finishes it
};

// What a run did.
struct esito {
  int uscita = uscita_ok;
  std::vector<std::string> scritti;             // output files written, in order
  std::optional<platform::errore_file> errore;  // the file operation that failed
  pacchetto_dopo_errore pacchetto = pacchetto_dopo_errore::non_toccato;
  std::int32_t fermo = 0;  // 1250 or 1251 when the run stopped
  // The two texts the compilation read, as it read them: what its
  // diagnostics point into. Empty when the run stopped before compiling.
  reader::testi_scenario testi;
};

// How long a run waits for a folder another run holds, unless told.
constexpr std::chrono::milliseconds attesa_predefinita = std::chrono::seconds(30);

// Where a run reads and writes.
struct ambiente {
  platform::file_system& fs;
  platform::finestra_sistema& finestra;
  std::string cartella;  // UTF-8
  std::string titolo = std::string(codice_predefinito);
  // Called once when another run holds the folder and this one waits for it,
  // with who holds it where the system says ("" otherwise).
  std::function<void(const std::string& chi)> in_attesa = {};
  // How long a run waits for the folder another run holds; past that it
  // writes nothing and ends with status 3.
  std::chrono::milliseconds attesa = attesa_predefinita;
  // Told what the run did to the folder before its work (finishing a replace
  // an interrupted run left, removing its leftovers): one sentence a call.
  std::function<void(const std::string&)> avviso = {};
  // The start-up sequence refuses (status 3, nothing written) to replace a
  // text or document of the folder whose bytes differ from what it writes.
  bool testi_intatti = false;
};

// What the report of a failed file operation adds about the package: where a
// failed replace left it ("" when the failure came before it).
std::string stato_pacchetto(const esito& e);

// The plan file of one build, written while the compilation computes the
// plan: a temporary file beside the target, created with the first bytes,
// put on the disk and in the target's place at the output step, removed when
// dropped before that (a run that ends without outputs). A failure is kept
// and reported at the output step, when the plan is to be put in place.
class file_piano final : public model::destinazione_piano {
 public:
  file_piano(platform::file_system& fs, std::string percorso)
      : fs_(fs), percorso_(std::move(percorso)) {}
  void scrivi_a(std::uint64_t offset, const std::uint8_t* dati, std::size_t n) override;
  void ricomincia() override;
  // The temporary file is there, unharmed so far; else the failure kept.
  bool apri(platform::errore_file& err);
  // Puts the plan on the disk, then in the target's place: the two steps of
  // the output step.
  bool completa(platform::errore_file& err);
  bool sostituisci(platform::errore_file& err);

 private:
  bool apri();
  platform::file_system& fs_;
  std::string percorso_;
  std::unique_ptr<platform::file_in_scrittura> f_;
  std::optional<platform::errore_file> errore_;
};

// Writes one line table as a text file, replacing any earlier one.
bool scrivi_righe(platform::file_system& fs, const std::string& percorso,
                  std::span<const std::string_view> righe, platform::errore_file& err);

// Writes the scenario's two texts and three documents into the folder.
bool scrivi_scenario(ambiente& amb, std::string_view nome, std::string_view codice, esito& e);

// Compiles the texts into `s` and makes the validation and the competition
// codes: steps 1 to 5 of the build step, with no file operation of its own.
// Returns 0, 1250 or 1251 (a reserved place taken: the run stops there).
std::int32_t compila(model::stato_build& s, std::int32_t j, reader::testi_scenario& testi);

// The plan file's full name for the scenario in `s`.
std::string percorso_piano(const model::stato_build& s, const ambiente& amb);

// Writes the plan (when flag_tracciato is 1), record and cell files, as one
// package: every target is taken before anything is written, all are written
// and put on the disk, and only then does each replace its earlier file, in
// that order. A failure before the replacing leaves every earlier file as it
// was and no temporary file. The plan is the one `piano` received during the
// compilation; without it the plan file is written here, its points computed
// again.
// The folder must be held (`presa`, from blocca_cartella).
bool scrivi_uscite(const model::stato_build& s, ambiente& amb, const cartella_presa& presa,
                   esito& e, file_piano* piano = nullptr);

// The files a build step's texts came from, when the step deletes those the
// compilation has done with (the builder's own texts; an author's texts are
// never deleted).
struct testi_da_cancellare {
  std::string linea, treno;
};

// The build step on two texts already read, and its outcome: compiles them
// into `s`, the plan going into its file as it is computed; deletes the texts
// the compilation says (when `cancella` names their files); then writes the
// outputs, unless the compilation left no cell table or stopped at a taken
// reserved place (its message shown in the window). The exit status says
// which: the one outcome of a build for the builder and every verb.
esito costruisci(model::stato_build& s, std::int32_t j, reader::testi_scenario testi, ambiente& amb,
                 const cartella_presa& presa, const testi_da_cancellare* cancella);

// The build step: reads the two texts from the folder (and deletes them, as
// the compilation says), compiles, validates, stores the codes and writes the
// outputs. `s` carries the name, the code and the tables afterwards.
esito memorizza_percorso(model::stato_build& s, std::int32_t j, ambiente& amb,
                         const cartella_presa& presa);

// Takes the folder for one run (waiting for another run that holds it), then
// finishes a replace of the package an interrupted run left there and removes
// the temporary files such runs left, telling `amb.avviso` what it did: the
// first step of every run that writes into a folder. An empty result and the
// failure in `e` when the folder cannot be taken or the replace cannot be
// finished.
std::unique_ptr<cartella_presa> blocca_cartella(ambiente& amb, esito& e);

// The whole start-up sequence: window, the folder taken for the run, texts
// and documents, build step. A run that stops before the compilation has read
// the two scenario texts removes those it wrote.
esito form_load(model::stato_build& s, ambiente& amb, bool finestra = true);
// The same for the scenario given (one packed into the builder).
struct scenario_portato;
esito form_load(model::stato_build& s, ambiente& amb, const scenario_portato& sc,
                bool finestra = true);

// The message of codes 1250 and 1251.
std::string messaggio_errore(std::int32_t codice);

// The scenario text's state in a folder, as the compilation wants it.
reader::testo_scenario carica_testo(platform::file_system& fs, const std::string& percorso,
                                    std::optional<platform::errore_file>& err);

}  // namespace build
