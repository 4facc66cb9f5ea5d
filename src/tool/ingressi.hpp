// An author's two scenario texts, read whole before anything else happens,
// and what a run says while it waits for the folder the outputs go to.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "build/build.hpp"
#include "platform/platform.hpp"
#include "reader/compila.hpp"
#include "tool/opzioni.hpp"

namespace tool {

// Reads the line description at `linea` and the train run at `treno` into
// `testi`. False, with the file and the reason in `err`, when either is
// missing, unreadable, not a regular file or beyond the size limit: the verb
// then ends with status 66 (tool::uscita_ingresso) before it writes anything.
bool carica_testi_autore(platform::file_system& fs, const std::string& linea,
                         const std::string& treno, reader::testi_scenario& testi,
                         platform::errore_file& err);

// The build's window for a run in a terminal: no waiting window, and the
// messages on `err` (none when it is null: the run reports in JSON).
class finestra_console final : public platform::finestra_sistema {
 public:
  explicit finestra_console(std::ostream* err) : err_(err) {}
  void mostra_attesa(std::string_view) override {}
  void messaggio(std::string_view titolo, std::string_view testo) override;
  void chiudi() override {}

 private:
  std::ostream* err_;
};

// A failed file operation as a run reports it on `err`, after the program's
// name (and the verb's, when given): the file (escaped for the terminal) and
// the reason.
void riporta_errore(std::ostream& err, const platform::errore_file& e, std::string_view verbo = {});

// The same for a run's failed file operation, and where it left the package.
void riporta_errore(std::ostream& err, const build::esito& e, std::string_view verbo = {});

// What a run says on `err` of what it did in `cartella` before its work
// (finishing a replace an interrupted run left, removing leftovers).
std::function<void(const std::string&)> avviso_riordino(const std::string& cartella,
                                                        std::ostream& err);

// The time `--wait SECONDS` of `o` gives (0 to 86400 whole seconds), or the
// default; the usage error when it is not one.
std::optional<std::string> leggi_attesa(const opzioni& o, std::chrono::milliseconds& attesa);

// What a run says on `err` when another run holds `cartella` and it waits.
std::function<void(const std::string&)> avviso_attesa(const std::string& cartella,
                                                      std::ostream& err);

}  // namespace tool
