/*
 * Builds two Markdown pages as strings from shared tables. The first lists every code of the codes
 * tables, and the second every row kind of each section of the reader's table. Each page is a
 * fixed introduction followed by one part per group. A part is a summary table whose keys link to
 * anchors, then one anchored entry per row in the same order. The helpers escape table bars, make
 * anchors from keywords, strip the editor's placeholders and put a row kind's recognising test
 * into words. Neither function takes input, so the output changes only with the tables.
 */
#include "tool/codici_md.hpp"

#include <vector>

#include "model/codici.hpp"
#include "reader/generi.hpp"

namespace tool {
namespace {

// A table cell's text: a bar would end the cell.
std::string cella(std::string_view t) {
  // Each bar gets a backslash before it and every other character is copied as it is, so "a|b"
  // becomes "a\|b" and stays one cell.
  std::string c;
  for (char x : t) {
    if (x == '|') c += '\\';
    c += x;
  }
  return c;
}

}  // namespace

std::string codici_in_markdown() {
  std::string t =
      "# Codes and warnings\n"
      "\n"
      "Every code the build records and every warning `scenario-tool check` and\n"
      "`compile` give, with what it means and how to fix it: the same text as\n"
      "`scenario-tool explain CODE`. This page is generated from the codes table\n"
      "by `scripts/update-codes.sh`; a test fails when it and the table differ.\n"
      "\n"
      "An error (a number) is a code the build itself records; most of them end\n"
      "the reading of their text at that row, so the rows after it are not in the\n"
      "package (each entry says what the build does). A warning (W and a number)\n"
      "changes nothing in the package: it says that the build reads a row\n"
      "differently from what was surely meant. An error of the tools (E and a\n"
      "number) is found before the build's own codes, and reported instead of them.\n";
  struct parte {
    const char* titolo;
    std::vector<model::voce_codice> voci;
  };
  // The warnings table holds two groups, and each entry is sorted by its severity alone: avviso
  // goes to Warnings, and any other severity goes to the tools' errors.
  std::vector<model::voce_codice> avvisi, strumenti;
  for (const model::voce_codice& v : model::codici_avviso())
    (v.grav == model::gravita::avviso ? avvisi : strumenti).push_back(v);
  // The error codes are copied into a vector so that all three parts have one type; the parts are
  // written in this order.
  const parte parti[] = {{"Errors", {model::codici_errore().begin(), model::codici_errore().end()}},
                         {"Warnings", avvisi},
                         {"Errors of the tools", strumenti}};
  for (const parte& p : parti) {
    t += "\n## ";
    t += p.titolo;
    t += "\n\n| Code | Name | Message |\n|---|---|---|\n";
    // Each key links to "#code-KEY", which is the anchor the entry loop below writes, so both
    // loops must spell the key the same way.
    for (const model::voce_codice& v : p.voci) {
      t += "| [" + std::string(v.chiave) + "](#code-" + std::string(v.chiave) + ") | `" +
           std::string(v.nome) + "` | " + cella(v.messaggio) + " |\n";
    }
    // Outside a table the message needs no escaping, so it is written raw here, unlike in the
    // summary row.
    for (const model::voce_codice& v : p.voci) {
      t += "\n<a id=\"code-" + std::string(v.chiave) + "\"></a>\n### " + std::string(v.chiave) +
           " `" + std::string(v.nome) + "`\n\n" + std::string(v.messaggio) + "\n\n" +
           std::string(v.spiegazione) + "\n";
    }
  }
  return t;
}

namespace {

// An anchor of a row kind's entry: its keyword with blanks as dashes.
std::string ancora(std::string_view parola) {
  // Only blanks change, e.g. "end of line" gives "row-end-of-line"; the summary link and the
  // entry's anchor both come from here, so they always match.
  std::string a = "row-";
  for (char c : parola) a += c == ' ' ? '-' : c;
  return a;
}

// The editor's snippet as an author would type it: "${1:posizione}" becomes
// "posizione".
std::string senza_segnaposti(std::string_view modello) {
  std::string t;
  for (std::size_t i = 0; i < modello.size(); ++i) {
    // A placeholder is taken when a ':' comes before the next '}', and the text between them is
    // kept: "${1:posizione}, ${2:km}" gives "posizione, km". A "${" with no colon before its
    // brace, such as "${0}", is copied byte by byte.
    if (modello.substr(i, 2) == "${") {
      const std::size_t due_punti = modello.find(':', i), fine = modello.find('}', i);
      if (due_punti != std::string_view::npos && fine != std::string_view::npos &&
          due_punti < fine) {
        t += modello.substr(due_punti + 1, fine - due_punti - 1);
        // The loop's ++i then steps past the closing brace.
        i = fine;
        continue;
      }
    }
    t += modello[i];
  }
  return t;
}

std::string prova_in_parole(const reader::descrizione_genere& d) {
  std::string t = "a first item holding ";
  bool primo = true;
  // Empty words are skipped and the rest are quoted and joined with " and ": {"KM", "", "X"} gives
  // a first item holding "KM" and "X".
  for (std::string_view w : d.cerca) {
    if (w.empty()) continue;
    t += primo ? "" : " and ";
    t += "\"" + std::string(w) + "\"";
    primo = false;
  }
  return t + (d.caso == reader::maiuscole::esatte ? ", in exactly this case" : ", in any case");
}

}  // namespace

std::string letto_come(char w) {
  const reader::lettura_item& l = reader::lettura(w);
  // A letter that reads with no bits is text; any other letter reports its bit count and the range
  // the reading table gives it.
  if (l.bit == 0) return "text, up to the next comma";
  return "a whole number, stored in " + std::to_string(l.bit) + " bits (" +
         std::to_string(l.minimo) + " to " + std::to_string(l.massimo) + ")";
}

std::string righe_in_markdown() {
  std::string t =
      "# Row kinds\n"
      "\n"
      "Every kind of row of the two texts as the compilers read it: its keyword,\n"
      "the test that recognises it, and its items in order with what each is read\n"
      "as. This page is generated from the table of row kinds that the compilers,\n"
      "the warnings and the editor support share, by\n"
      "`scripts/update-codes.sh` (`scenario-tool explain --rows`); a test fails\n"
      "when it and the table differ. What each item means and what the build\n"
      "writes for it is in section 2 of [authoring.md](authoring.md).\n"
      "\n"
      "Within a section the compiler tries the kinds in the order below and takes\n"
      "the first whose test the row's first item passes. A number outside its\n"
      "range is a read failure (code 25); a row with too few items takes its last\n"
      "ones from the next line.\n";
  struct parte {
    reader::sezione sez;
    const char* titolo;
  };
  // The three sections are written in this order, and generi_di gives each section's kinds in the
  // order the intro says the compiler tries them.
  static constexpr parte parti[] = {
      {reader::sezione::generale, "Line description: general section"},
      {reader::sezione::corpo, "Line description: body"},
      {reader::sezione::treno, "Train run"}};
  for (const parte& p : parti) {
    t += "\n## ";
    t += p.titolo;
    t += "\n\n| Keyword | Row | Items after the keyword |\n|---|---|---|\n";
    for (reader::genere g : reader::generi_di(p.sez)) {
      const reader::descrizione_genere& d = reader::descrivi(g);
      // The third column is the count of items, taken from the number of letters in letture.
      t += "| [`" + std::string(d.parola) + "`](#" + ancora(d.parola) + ") | " +
           std::string(d.nome) + " | " + std::to_string(d.letture.size()) + " |\n";
    }
    for (reader::genere g : reader::generi_di(p.sez)) {
      const reader::descrizione_genere& d = reader::descrivi(g);
      t += "\n<a id=\"" + ancora(d.parola) + "\"></a>\n### `" + std::string(d.parola) +
           "`: " + std::string(d.nome) + "\n\n";
      t += "Recognised by " + prova_in_parole(d) + ".\n\n";
      t += "| # | Item | Read as |\n|---|---|---|\n";
      for (std::size_t k = 0; k < d.letture.size(); ++k) {
        // Items are numbered from 1, each item's name is escaped as a cell, and letture[k] is the
        // letter that letto_come words.
        t += "| " + std::to_string(k + 1) + " | " + cella(reader::campo(g, k)) + " | " +
             letto_come(d.letture[k]) + " |\n";
      }
      t += "\nThe items as the editor's completion writes them after the keyword: `" +
           senza_segnaposti(d.modello) + "`\n";
    }
  }
  return t;
}

}  // namespace tool
