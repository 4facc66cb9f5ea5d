// The package replaced as one set. The new files, written whole and put on
// the disk beside their targets, take their places one after another; the
// earlier files are kept aside until all of them are in place. A journal in
// the folder, written and put on the disk before the first rename, names the
// replace, so that a run killed in the middle of it leaves what the next run
// in the folder needs to finish it: forward when every new file was in place,
// back to the whole earlier package otherwise.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/nomi_file.hpp"
#include "platform/platform.hpp"

namespace build {

struct ambiente;
struct esito;
class cartella_presa;
// Takes the folder of `amb` for one run (build.hpp says the rest).
std::unique_ptr<cartella_presa> blocca_cartella(ambiente& amb, esito& e);

// A folder this run holds alone: the lock, and the folder it is on. Only
// `blocca_cartella` makes one, and a replace of the package asks for one, so
// that no package is replaced without the folder's lock in hand.
class cartella_presa {
 public:
  const std::string& cartella() const { return cartella_; }

 private:
  friend std::unique_ptr<cartella_presa> blocca_cartella(ambiente& amb, esito& e);
  cartella_presa(std::unique_ptr<platform::blocco_cartella> blocco, std::string cartella)
      : blocco_(std::move(blocco)), cartella_(std::move(cartella)) {}
  std::unique_ptr<platform::blocco_cartella> blocco_;
  std::string cartella_;
};

// The journal (nome_giornale) holds the line "sostituzione pacchetto 1", one
// line per file of the package in the order of the replace (the file's name,
// a tab, and the name its earlier file is kept aside under, empty when there
// was none), and the line "fine". It names only what this program writes:
// the package's own files (the plan file NAME_linea.dat when there is one,
// then NAME_CODE.sim and NAME_CODE.dat of one scenario) and the kept-aside
// names it makes (prefisso_prima and the file's place, from 1). A journal
// that names anything else, is larger than `giornale_al_piu` bytes, or
// belongs to another user is not acted on.
constexpr std::size_t giornale_al_piu = 4096;

// One file of the package: its name in the folder, and the step that puts the
// new file (already complete) in its place.
struct file_nuovo {
  std::string nome;
  std::function<bool(platform::errore_file&)> metti;
};

// How a replace ended.
enum class esito_sostituzione {
  fatta,           // every new file in place
  annullata,       // a step failed; the earlier package is back, whole
  non_annullata,   // a step failed and so did putting the earlier package back:
                   // the journal stays for the next run in the folder
  non_confermata,  // every new file in place, but the folder could not be put
                   // on the disk or the journal not removed: the journal and
                   // the earlier files kept aside stay for the next run
};

// Replaces the package in the folder `presa` holds by `nuovi`, as one set.
// The requests to end the program wait until it is done. On a failure, `err`
// is the step that failed.
esito_sostituzione sostituisci_pacchetto(platform::file_system& fs, const cartella_presa& presa,
                                         const std::vector<file_nuovo>& nuovi,
                                         platform::errore_file& err);

// What the start of a run that writes into a folder did there.
struct riordino {
  enum class stato_giornale {
    nessuno,     // no journal
    completato,  // every new file was in place: the new package stays
    annullato,   // some were not: the earlier package is back
    mantenuto,   // nothing had been moved yet (or all was already put back):
                 // the earlier package was there as it was
    svuotato,    // some new files were in, and there was no earlier package:
                 // they were removed, and the folder has no package again
  } sostituzione = stato_giornale::nessuno;
  int temporanei_tolti = 0;  // leftovers of runs that were killed
};

// Finishes a replace a killed run left in `cartella` (forward when all its new
// files are in place, else back to the earlier package) and removes the
// temporary files runs that are gone left there. False, with `err`, when the
// journal cannot be read, is not one this program wrote (then nothing in the
// folder is touched, and `err` says what is wrong and how to clear it), or a
// step of finishing it fails: nothing else is to be done in the folder then.
// For a run that holds the folder.
bool riordina_cartella(platform::file_system& fs, const std::string& cartella, riordino& r,
                       platform::errore_file& err);

// Removes from `cartella` the temporary files of runs that are gone and the
// earlier files a finished replace kept aside, counting them in `r`: for
// every run that writes into a folder, once it holds it.
void togli_avanzi(platform::file_system& fs, const std::string& cartella, riordino& r);

// Removes from `cartella` the temporary files of runs that are gone (never
// one of a run still going, nor a file kept aside, which a replace under way
// may need); gives how many. For a run that writes one file there without
// holding the folder (`pack`, `plot --out`).
int togli_temporanei_orfani(platform::file_system& fs, const std::string& cartella);

// The journal's full name when a replace is unfinished in `cartella`.
std::optional<std::string> sostituzione_in_sospeso(platform::file_system& fs,
                                                   const std::string& cartella);

// What a run says of `r`: one sentence for each thing done (none when nothing was).
std::vector<std::string> descrivi(const riordino& r);

}  // namespace build
