#include "tool/codici_md.hpp"

#include <vector>

#include "model/codici.hpp"

namespace tool {
namespace {

// A table cell's text: a bar would end the cell.
std::string cella(std::string_view t) {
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
  std::vector<model::voce_codice> avvisi, strumenti;
  for (const model::voce_codice& v : model::codici_avviso())
    (v.grav == model::gravita::avviso ? avvisi : strumenti).push_back(v);
  const parte parti[] = {{"Errors", {model::codici_errore().begin(), model::codici_errore().end()}},
                         {"Warnings", avvisi},
                         {"Errors of the tools", strumenti}};
  for (const parte& p : parti) {
    t += "\n## ";
    t += p.titolo;
    t += "\n\n| Code | Name | Message |\n|---|---|---|\n";
    for (const model::voce_codice& v : p.voci) {
      t += "| [" + std::string(v.chiave) + "](#code-" + std::string(v.chiave) + ") | `" + std::string(v.nome) +
           "` | " + cella(v.messaggio) + " |\n";
    }
    for (const model::voce_codice& v : p.voci) {
      t += "\n<a id=\"code-" + std::string(v.chiave) + "\"></a>\n### " + std::string(v.chiave) + " `" +
           std::string(v.nome) + "`\n\n" + std::string(v.messaggio) + "\n\n" + std::string(v.spiegazione) + "\n";
    }
  }
  return t;
}

}  // namespace tool
