// The package replaced as one set. The new files, written whole and put on
// the disk beside their targets, take their places one after another; the
// earlier files are kept aside until all of them are in place. A journal in
// the folder, written and put on the disk before the first rename, names the
// replace, so that a run killed in the middle of it leaves what the next run
// in the folder needs to finish it: forward when every new file was in place,
// back to the whole earlier package otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/nomi_file.hpp"
#include "platform/platform.hpp"

namespace build {

// The journal (nome_giornale) holds the line "sostituzione pacchetto 1", one
// line per file of the package in the order of the replace (the file's name,
// a tab, and the name its earlier file is kept aside under, empty when there
// was none), and the line "fine".

// One file of the package: its name in the folder, and the step that puts the
// new file (already complete) in its place.
struct file_nuovo {
  std::string nome;
  std::function<bool(platform::Errore&)> metti;
};

// How a replace ended.
enum class esito_sostituzione {
  fatta,          // every new file in place
  annullata,      // a step failed; the earlier package is back, whole
  non_annullata,  // a step failed and so did putting the earlier package back:
                  // the journal stays for the next run in the folder
};

// Replaces the package in `cartella` by `nuovi`, as one set. The requests to
// end the program wait until it is done. On a failure, `err` is the step that
// failed.
esito_sostituzione sostituisci_pacchetto(platform::FileSystem& fs, const std::string& cartella,
                                         const std::vector<file_nuovo>& nuovi, platform::Errore& err);

// What the start of a run that writes into a folder did there.
struct riordino {
  enum class giornale { nessuno, completato, annullato } sostituzione = giornale::nessuno;
  int temporanei_tolti = 0;  // leftovers of runs that were killed
};

// Finishes a replace a killed run left in `cartella` (forward when all its new
// files are in place, else back to the earlier package) and removes the
// temporary files runs that are gone left there. False, with `err`, when the
// journal cannot be read or a step of finishing it fails: nothing else is to
// be done in the folder then. For a run that holds the folder.
bool riordina_cartella(platform::FileSystem& fs, const std::string& cartella, riordino& r, platform::Errore& err);

// The journal's full name when a replace is unfinished in `cartella`.
std::optional<std::string> sostituzione_in_sospeso(platform::FileSystem& fs, const std::string& cartella);

// What a run says of `r`: one sentence for each thing done (none when nothing was).
std::vector<std::string> descrivi(const riordino& r);

}  // namespace build
