/*
 * Describes every exit status of the tool and who gives it, from two constant tables, and turns
 * them into text. `voci` holds one meaning per status, and `uscite` holds one row per giver and
 * status with a short wording; the givers are the builders and the fourteen verbs in `verbi`.
 * `righe_uscita` renders one giver's rows as a wrapped "Exit status:" paragraph for its usage
 * text. `tabella_uscite_markdown` joins the two tables into the README's table, asking `uscite`
 * who gives each status of `voci`. Only these constant tables are shared, so the functions may be
 * called in any order.
 */
#include "build/uscite.hpp"

#include <algorithm>
#include <array>

namespace build {

namespace {

// `tabella_uscite_markdown` prints one row per entry here, in this order. A status listed twice
// gets two rows, and one left out gets no row.
constexpr voce_uscita voci[] = {
    {uscita_ok,
     "done: the package written with no code recorded; the texts written (`example`); the file "
     "decoded "
     "(`dump`); the picture written (`plot`); no error and no warning (`check`)"},
    {uscita_con_codice,
     "the package written, and a code recorded (printed on stderr, or in the JSON); for `check`, "
     "any error "
     "or warning; for `compile --deny-warnings`, any warning, and nothing written; for `pack`, an "
     "error, "
     "or a warning with `--deny-warnings` (nothing written); for `lsp`, the editor ended the "
     "server without asking it to shut down first; for `import`, the texts "
     "written but their check found an error; for `compare`, the largest distance passes "
     "`--tolerance`"},
    {uscita_senza_uscite,
     "no package written: codes 1250/1251, or the compilation ended before a route length row made "
     "the cell "
     "table (codes 1, 101, 102, 104, or a read failure before that row)"},
    {uscita_errore_file,
     "a file operation failed, or the `--out` folder cannot be made or locked (or another run "
     "holds it past "
     "`--wait`), or a replace an interrupted run left there cannot be finished or its journal is "
     "not one the "
     "tool wrote; the report names the file and the system's reason, and for a "
     "failure in the middle of the package's replace where the package is (\"the earlier package "
     "is as it "
     "was\"). `build` also refuses, writing nothing, a text or document in the folder that differs "
     "from the "
     "embedded one unless `--force`"},
    {uscita_pacco_danneggiato,
     "the scenario packed into the builder is damaged (cut short or altered): nothing written"},
    {uscita_uso,
     "bad command line: unknown verb or option, any argument of a builder but `--version` (nothing "
     "written), a missing option, a file name `dump` cannot tell the kind "
     "of, a folder of several packages for `plot` or `export` without `--name` and `--code`, or a "
     "`--name`/`--code` "
     "that is a path, holds a character Windows-1252 lacks, makes a file name longer than 255 "
     "bytes, or makes "
     "a file name the tool keeps for its temporary files and journal (checked before any work: "
     "nothing "
     "written)"},
    {uscita_dati,
     "a binary file does not have its layout; the message names the byte offset. A plan file "
     "larger than "
     "the plan of the longest route (20139996 bytes), or (`plot`) of a size the record file's "
     "route length "
     "does not allow, is refused by its size, which the message names; for `import`, `export` and "
     "`compare`, "
     "a track or line description no line can be made of (the message names the file and the "
     "place)"},
    {uscita_ingresso,
     "an input cannot be read: a text that is missing, unreadable, not a regular file (a folder, a "
     "pipe, a "
     "device) or larger than 64 MiB (nothing is written), or a binary file that cannot be opened "
     "or read "
     "(a folder, a pipe, a device; the message gives the system's reason), or one in a folder "
     "where a "
     "replace of the package is unfinished (the message names its journal) or that another run "
     "holds past "
     "`--wait`; for `pack`, also a builder "
     "that is missing or not one for the target"},
    {uscita_memoria,
     "the system gave no more memory; the run stopped and left no file half-written"},
    {uscita_scrittura,
     "the picture or the timetable card (`card`) cannot be written, or a card is there already "
     "and `--force` is not given, or something other than a file or a link is at `--out`; or "
     "standard "
     "output could not be written (a closed pipe, a full disk) by a run that otherwise succeeded"},
};

// Who gives which status, in the order of the usage texts.
constexpr std::string_view riga_uso = "bad command line";
// Wordings shared by many givers below, so that the same cause reads the same in every verb's
// usage text.
constexpr std::string_view memoria = "out of memory";
constexpr std::string_view stdout_perso = "standard output could not be written";

// A giver's rows print in the order they stand here, which `righe_uscita` keeps. The giver strings
// must match the entries of `verbi`, "R47093" or "packed builder" exactly, since `da` compares
// them as they are. A giver spelt any other way is never found.
constexpr uscita_di uscite[] = {
    {"R47093", uscita_ok, "built"},
    {"R47093", uscita_con_codice, "built with a code recorded"},
    {"R47093", uscita_senza_uscite, "no outputs written"},
    {"R47093", uscita_errore_file, "a file operation failed"},
    {"R47093", uscita_uso, "an argument other than --version (nothing written)"},
    {"R47093", uscita_memoria, memoria},
    {"packed builder", uscita_ok, "built"},
    {"packed builder", uscita_con_codice, "built with a code recorded"},
    {"packed builder", uscita_senza_uscite, "no outputs written"},
    {"packed builder", uscita_errore_file, "a file operation failed"},
    {"packed builder", uscita_pacco_danneggiato,
     "the packed scenario is damaged (nothing written)"},
    {"packed builder", uscita_uso, "an argument other than --version (nothing written)"},
    {"packed builder", uscita_memoria, memoria},

    {"build", uscita_ok, "built"},
    {"build", uscita_con_codice, "built with a code recorded"},
    {"build", uscita_senza_uscite, "no outputs written"},
    {"build", uscita_errore_file,
     "a file operation failed, or another run held DIR past --wait (or a text or document edited, "
     "without "
     "--force)"},
    {"build", uscita_uso, riga_uso},
    {"build", uscita_memoria, memoria},
    {"build", uscita_scrittura, stdout_perso},

    {"example", uscita_ok, "written"},
    {"example", uscita_errore_file, "a file operation failed, or another run held DIR past --wait"},
    {"example", uscita_uso, riga_uso},
    {"example", uscita_memoria, memoria},
    {"example", uscita_scrittura, stdout_perso},

    {"compile", uscita_ok, "written with no code"},
    {"compile", uscita_con_codice,
     "written with a code recorded (or, with --deny-warnings, a warning and nothing written)"},
    {"compile", uscita_senza_uscite, "no outputs written"},
    {"compile", uscita_errore_file, "a file operation failed, or another run held DIR past --wait"},
    {"compile", uscita_uso, riga_uso},
    {"compile", uscita_ingresso, "a text cannot be read (nothing written)"},
    {"compile", uscita_memoria, memoria},
    {"compile", uscita_scrittura, stdout_perso},

    {"check", uscita_ok, "no error and no warning (with --fix, in the texts as fixed)"},
    {"check", uscita_con_codice, "any error or warning (with --fix, any left)"},
    {"check", uscita_errore_file,
     "--fix could not write a fixed text (each text is either fixed whole or as it was)"},
    {"check", uscita_uso, riga_uso},
    {"check", uscita_ingresso, "an input that cannot be read"},
    {"check", uscita_memoria, memoria},
    {"check", uscita_scrittura, stdout_perso},

    {"explain", uscita_ok, "explained"},
    {"explain", uscita_uso, "bad command line or an unknown code"},
    {"explain", uscita_memoria, memoria},
    {"explain", uscita_scrittura, stdout_perso},

    {"dump", uscita_ok, "decoded"},
    {"dump", uscita_uso, riga_uso},
    {"dump", uscita_dati, "the file does not have its layout (the message names the byte offset)"},
    {"dump", uscita_ingresso,
     "the file cannot be opened or read, or a run replacing the package held it past --wait"},
    {"dump", uscita_memoria, memoria},
    {"dump", uscita_scrittura, stdout_perso},

    {"plot", uscita_ok, "written"},
    {"plot", uscita_uso, "bad command line (or several packages to choose from)"},
    {"plot", uscita_dati, "a file does not have its layout"},
    {"plot", uscita_ingresso,
     "a file cannot be opened or read, or a run replacing the package held it past --wait"},
    {"plot", uscita_memoria, memoria},
    {"plot", uscita_scrittura, "the picture cannot be written"},

    {"lsp", uscita_ok, "ended after the editor's shutdown request"},
    {"lsp", uscita_con_codice, "ended without it"},
    {"lsp", uscita_uso, riga_uso},
    {"lsp", uscita_memoria, memoria},

    {"pack", uscita_ok, "packed"},
    {"pack", uscita_con_codice,
     "the check found errors, or warnings with --deny-warnings (nothing written)"},
    {"pack", uscita_errore_file, "the executable cannot be written"},
    {"pack", uscita_uso, riga_uso},
    {"pack", uscita_ingresso,
     "an input or the builder cannot be read or is not a builder for the target"},
    {"pack", uscita_memoria, memoria},
    {"pack", uscita_scrittura, stdout_perso},

    {"card", uscita_ok, "written"},
    {"card", uscita_uso, riga_uso},
    {"card", uscita_ingresso, "the train run cannot be read"},
    {"card", uscita_memoria, memoria},
    {"card", uscita_scrittura,
     "the card cannot be written, or one is there already and --force is not given (nothing "
     "written); or standard output was lost"},

    {"import", uscita_ok, "written"},
    {"import", uscita_con_codice, "written, but the check of the pair found an error"},
    {"import", uscita_errore_file, "a text could not be written"},
    {"import", uscita_uso, riga_uso},
    {"import", uscita_dati,
     "the track is not one a line can be made of (the message names the file and the place)"},
    {"import", uscita_ingresso, "it cannot be read"},
    {"import", uscita_memoria, memoria},
    {"import", uscita_scrittura, stdout_perso},

    {"export", uscita_ok, "written"},
    {"export", uscita_uso, riga_uso},
    {"export", uscita_dati,
     "the line does not compile, or a package's file does not have its layout"},
    {"export", uscita_ingresso,
     "it cannot be read, or a run replacing the package held it past --wait"},
    {"export", uscita_memoria, memoria},
    {"export", uscita_scrittura, "the file cannot be written"},

    {"compare", uscita_ok, "within the tolerance (or none given)"},
    {"compare", uscita_con_codice, "the largest distance passes --tolerance"},
    {"compare", uscita_uso, riga_uso},
    {"compare", uscita_dati, "the line does not compile or the track is not one"},
    {"compare", uscita_ingresso, "a file cannot be read"},
    {"compare", uscita_memoria, memoria},
    {"compare", uscita_scrittura, stdout_perso},

    {"version", uscita_ok, "printed"},
    {"version", uscita_memoria, memoria},
    {"version", uscita_scrittura, stdout_perso},
};

// The verbs of scenario-tool, as the README's table counts "every verb".
constexpr std::array<std::string_view, 14> verbi = {
    "build", "example", "compile", "check",  "explain", "dump",    "plot",
    "lsp",   "pack",    "card",    "import", "export",  "compare", "version"};

// Scans all of `uscite` and is true only when one row matches both the giver and the status. A
// giver with no rows gives nothing.
bool da(std::string_view chi, int stato) {
  return std::any_of(std::begin(uscite), std::end(uscite),
                     [&](const uscita_di& u) { return u.chi == chi && u.stato == stato; });
}

// Who gives `stato`, for the README: the builders, then "every verb" when
// every verb does, else the verbs one by one.
std::string chi_da(int stato) {
  // Stays empty when nobody gives `stato`, so that status's "Given by" cell is blank.
  std::string s;
  // Puts ", " before every item but the first.
  auto aggiungi = [&](std::string_view t) {
    if (!s.empty()) s += ", ";
    s += t;
  };
  if (da("R47093", stato)) aggiungi("`R47093`");
  // The packed builder is named only for a status `R47093` does not give. By the table, only
  // `uscita_pacco_danneggiato` qualifies, since every other status of the packed builder is also
  // one of `R47093`'s.
  if (da("packed builder", stato) && !da("R47093", stato)) aggiungi("a builder made by `pack`");
  // For `uscita_memoria`, each of the fourteen verbs has a row, so the cell reads "`R47093`, every
  // verb". `version` has no `uscita_uso` row, so that status lists the verbs one by one.
  if (std::all_of(verbi.begin(), verbi.end(), [&](std::string_view v) { return da(v, stato); })) {
    aggiungi("every verb");
  } else {
    // Verbs come out in `verbi`'s order, not in the order of `uscite`.
    for (std::string_view v : verbi)
      if (da(v, stato)) aggiungi("`" + std::string(v) + "`");
  }
  return s;
}

}  // namespace

// Both spans view the constant arrays of this file, so they stay valid for the whole run.
std::span<const voce_uscita> voci_uscita() { return voci; }
std::span<const uscita_di> uscite_di() { return uscite; }

// Builds one giver's exit-status paragraph for its usage text, and gives an empty string when
// `chi` has no row.
std::string righe_uscita(std::string_view chi) {
  // The items "N wording", joined by ", " and ended by ".", wrapped at the
  // last blank that keeps a line within 80 columns.
  std::string testo;
  // Rows of other givers are skipped, so a giver's rows could stand anywhere in `uscite` and still
  // be gathered in table order.
  for (const uscita_di& u : uscite) {
    if (u.chi != chi) continue;
    // The first item opens the paragraph, and each later one is joined by ", ". For example,
    // "version" gives "Exit status: 0 printed, …".
    testo += testo.empty() ? "Exit status: " : ", ";
    testo += std::to_string(u.stato) + " " + std::string(u.breve);
  }
  // Without any row there is no paragraph at all, rather than a bare "Exit status: .".
  if (testo.empty()) return testo;
  testo += ".";
  std::string righe;
  std::string_view resto = testo;
  constexpr std::size_t larghezza = 80;
  // Each pass emits one line and drops it from `resto`. A remainder of 80 characters or fewer is
  // left whole for the last line.
  while (resto.size() > larghezza) {
    // `rfind` with position 80 looks at indices 0 to 80, so a blank at index 80 still gives a line
    // of exactly 80 characters.
    std::size_t taglio = resto.rfind(' ', larghezza);
    // When no blank falls within the first 81 characters, the first blank further on is used. A
    // word longer than the width then stays whole on a line longer than 80.
    if (taglio == std::string_view::npos || taglio == 0) taglio = resto.find(' ');
    // With no blank left at all, the rest goes out as one line, however long.
    if (taglio == std::string_view::npos) break;
    // The blank at `taglio` is not kept: the newline takes its place, so no line ends with a
    // space.
    righe.append(resto.substr(0, taglio)).push_back('\n');
    resto.remove_prefix(taglio + 1);
  }
  // The last piece also gets its newline, so the paragraph always ends with one.
  righe.append(resto).push_back('\n');
  return righe;
}

// Gives the README's table: a header and separator row, then one row per entry of `voci`.
std::string tabella_uscite_markdown() {
  std::string s = "| Status | Meaning | Given by |\n|---|---|---|\n";
  // The "Given by" cell comes from `chi_da`, which reads `uscite`. The two tables are joined only
  // by the status number.
  for (const voce_uscita& v : voci) {
    s += "| " + std::to_string(v.stato) + " | " + std::string(v.significato) + " | " +
         chi_da(v.stato) + " |\n";
  }
  return s;
}

}  // namespace build
