// Diagnostics shown to authors in a compiler's style: the place, the
// severity and code, the message, the source line with a caret under the
// item at fault, then the notes and help lines; or the same as JSON.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/controllo.hpp"
#include "checks/correzioni.hpp"
#include "checks/presentazione.hpp"
#include "tool/json.hpp"

namespace tool {

enum class scelta_colore { automatico, sempre, mai };

// "auto", "always", "never".
std::optional<scelta_colore> colore_da(std::string_view s);
// Colour is used with `sempre`, or with `automatico` on a terminal when
// NO_COLOR is not set; `terminale` says whether the output is one.
bool usa_colore(scelta_colore c, bool terminale);
// Whether standard error is a terminal.
bool stderr_terminale();

struct resa {
  bool colore = false;
  std::size_t larghezza = 120;  // at most this many characters of a source line
};

// Where a diagnostic points: the file as given, 1-based line and columns
// (columns in bytes; `fine_colonna` is one past the item's last byte). Line
// 0 when it points into no text, no line when at a whole text.
struct luogo {
  std::string_view file;  // the texts' own name for it: valid while they are
  int riga = 0, colonna = 0, fine_colonna = 0;
  bool in_testo = false;  // at a row, not only at a file
};
luogo luogo_di(const model::diagnostica& d, const checks::testi_autore& t);
// Where an edit of the text `s` lies: its first byte and one past its last
// (an insertion has both at one column).
luogo luogo_correzione(const checks::correzione& k, model::testo_sorgente s,
                       const checks::testi_autore& t);
// An edit as JSON: {"file", "line", "column", "end_column", "replacement"}
// (the replacement as UTF-8).
json json_correzione(const checks::correzione& k, model::testo_sorgente s,
                     const checks::testi_autore& t);

// Of a run of diagnostics that follow from one cause, those shown in full;
// the rest are summed up in one note (the summary counts them all). How many
// of one text are shown, and the note for the rest, are
// checks::diagnostiche_per_testo, checks::da_mostrare and checks::nota_omesse.
constexpr std::size_t seguiti_mostrati = 3;

// A check's result as a verb reports it, held until the process ends: the
// tens of thousands of strings of a text with a warning on every row are
// not freed one by one just before the system takes back all the memory at
// once. One is held at a time; the next verb's replaces it.
const checks::esito_controllo& tieni_fino_alla_fine(checks::esito_controllo e);

// "run.txt:87:10: error[16]: signal at 3000 m ..." (no colour).
std::string riga_breve(const model::diagnostica& d, const checks::testi_autore& t);
// The whole block of one diagnostic, lines ending with "\n", appended to
// `out`; or as a string of its own.
void rendi_in(std::string& out, const model::diagnostica& d, const checks::testi_autore& t,
              const resa& r);
std::string rendi(const model::diagnostica& d, const checks::testi_autore& t, const resa& r);
// Every diagnostic shown (see checks::da_mostrare) with the notes of those left out,
// then "2 errors, 3 warnings" (all of them counted), or `chiusura` in its
// place, when there is any.
void rendi_tutte(const checks::esito_controllo& e, const checks::testi_autore& t, const resa& r,
                 std::ostream& out, const std::string& chiusura = {});
std::string riassunto(int errori, int avvisi);

// The JSON array of the diagnostics shown: [{"severity": ..., "code": ...,
// ...}], and for a text with more, one of severity "note" that says how many.
// A diagnostic with an edit that answers it carries it as "fixes".
json json_diagnostiche(const std::vector<model::diagnostica>& v, const checks::testi_autore& t);

}  // namespace tool
