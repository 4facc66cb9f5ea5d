// The exit statuses of both programs, in one table: the builder (and a
// builder that `pack` made) and every verb of scenario-tool. Each status has
// its meaning; each program or verb that gives it has its own short wording.
// The usage texts' "Exit status:" lines and the README's table are made from
// this table (`scenario-tool explain --statuses` prints that table; a test
// holds the README to it), so a status is named in one place only.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace build {

enum stato_uscita : int {
  uscita_ok = 0,                 // done: the package written with no code recorded
  uscita_con_codice = 1,         // the package written, and a code recorded
  uscita_senza_uscite = 2,       // no package written (1250/1251, or no cell table)
  uscita_errore_file = 3,        // a file operation failed
  uscita_pacco_danneggiato = 4,  // the scenario packed into a builder is damaged
  uscita_uso = 64,               // bad command line
  uscita_dati = 65,              // a file read does not have its layout
  uscita_ingresso = 66,          // an input cannot be opened or read
  uscita_memoria = 71,           // the system gave no more memory
  uscita_scrittura = 73,         // a file the tool makes (not the package) cannot be written
};

// One status: what it means, in full.
struct voce_uscita {
  int stato;
  std::string_view significato;
};

// One program or verb that gives a status, with its own short wording of it
// (for the usage text). `chi` is "R47093", "packed builder" or a verb of
// scenario-tool.
struct uscita_di {
  std::string_view chi;
  int stato;
  std::string_view breve;
};

std::span<const voce_uscita> voci_uscita();
std::span<const uscita_di> uscite_di();

// "Exit status: 0 ..., 1 ....\n", wrapped at 80 columns, for the usage text
// of `chi`; empty when the table names no status for it.
std::string righe_uscita(std::string_view chi);

// The README's table of statuses: status, meaning, who gives it.
std::string tabella_uscite_markdown();

}  // namespace build
