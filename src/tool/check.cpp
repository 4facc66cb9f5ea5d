// `scenario-tool check`: every error and warning of a scenario's two texts
// in one run, each at its row, with nothing written; and `scenario-tool
// explain`: what a code means, from the codes table.
#include <ostream>

#include "build/build.hpp"
#include "model/codici.hpp"
#include "tool/codici_md.hpp"
#include "tool/correggi.hpp"
#include "tool/ingressi.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"
#include "tool/opzioni.hpp"
#include "tool/rendering.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

namespace tool {
namespace {

// The text claims --deny-warnings is accepted for parity with compile, and the code bears that
// out: riporta_controllo returns 1 on any warning whether or not the option is given.
constexpr std::string_view uso_check =
    "usage: scenario-tool check --line FILE --run FILE [--deny-warnings] [--json]\n"
    "                           [--color auto|always|never] [--fix [--dry-run]]\n"
    "\n"
    "Reports every error and warning of a line description and a train run in one run,\n"
    "each at its line and column, and writes nothing. Past a fault that ends a text's\n"
    "compilation, checking goes on with the rows after it. A clean scenario is told by\n"
    "one line on stderr.\n"
    "  --deny-warnings exit 1 when there is any warning (as check always does; the\n"
    "                  option is compile's, accepted here alike)\n"
    "  --json          print one JSON object with the diagnostics on stdout\n"
    "  --color WHEN    colour the report: auto (on a terminal, unless NO_COLOR is set),\n"
    "                  always or never\n"
    "  --fix           make the edits that surely answer a diagnostic in the texts\n"
    "                  themselves (their bytes, encoding and line ends otherwise kept),\n"
    "                  say what changed, then check the texts as fixed\n"
    "  --dry-run       with --fix: print the edits as a unified diff on stdout and\n"
    "                  write nothing\n";

// verbo_explain tests --list, --markdown, --rows and --statuses before it looks at a positional
// CODE, in that order, so any of these flags wins over a code given beside it.
constexpr std::string_view uso_explain =
    "usage: scenario-tool explain CODE\n"
    "       scenario-tool explain --list\n"
    "       scenario-tool explain --markdown\n"
    "       scenario-tool explain --rows\n"
    "       scenario-tool explain --statuses\n"
    "\n"
    "Explains a code (\"16\", \"W1\", or its name): what the author wrote, what the build\n"
    "does with it, how to fix it. --list lists every code; --markdown prints every\n"
    "code with its explanation as the page docs/codes.md; --rows prints every kind of\n"
    "row, item by item, as the page docs/rows.md; --statuses prints the exit statuses\n"
    "of both programs as the README's table.\n";

}  // namespace

// The JSON object always has the keys "diagnostics", "errors" and "warnings". "error" is added
// only when a file problem is passed: verbo_check passes the load failure, and riporta_controllo
// passes nullptr.
json documento_check(json diagnostiche, int errori, int avvisi,
                     const platform::errore_file* problema) {
  json o = json::object();
  o["diagnostics"] = std::move(diagnostiche);
  o["errors"] = errori;
  o["warnings"] = avvisi;
  if (problema) o["error"] = json_errore(problema->file, problema->motivo);
  return o;
}

// In JSON mode the report goes to out. In text mode the rendered diagnostics go to err, and a
// clean scenario gets one line naming both texts.
int riporta_controllo(const checks::esito_controllo& e, const checks::testi_autore& t, bool in_json,
                      const resa& r, std::ostream& out, std::ostream& err, const json& aggiunte) {
  if (in_json) {
    json d = documento_check(json_diagnostiche(e.diagnostiche, t), e.errori, e.avvisi, nullptr);
    // The extra entries are copied after the base keys, so an entry named like "errors" or
    // "diagnostics" replaces the computed one.
    for (auto& [k, v] : aggiunte.items()) d[k] = v;
    scrivi_json(out, d);
  } else {
    rendi_tutte(e, t, r, err);
    if (e.diagnostiche.empty())
      err << "no errors and no warnings in " << per_terminale(t.nome_linea) << " and "
          << per_terminale(t.nome_treno) << "\n";
  }
  // Any warning counts like an error. For example, 0 errors and 2 warnings give 2 > 0, so the exit
  // status is 1.
  return e.errori + e.avvisi > 0 ? 1 : 0;
}

namespace {

// Checks run in a fixed order: help first, then parse errors, then option pairs, the two files,
// the colour choice, and last the --fix rule. A request with several faults is therefore told only
// of the first.
int verbo_check(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o = analizza(args, {"--line", "--run", "--color"},
                       {"--json", "--deny-warnings", "--fix", "--dry-run", "--help", "-h"});
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_check, "check"), 0;
  if (!o.errore.empty()) return errore_uso(err, "check", o.errore);
  if (o.ha("--dry-run") && !o.ha("--fix"))
    return errore_uso(err, "check", "--dry-run goes with --fix");
  if (o.ha("--dry-run") && o.ha("--json"))
    return errore_uso(err, "check", "--dry-run prints a diff, not JSON: give one of them");
  for (const char* richiesta : {"--line", "--run"}) {
    if (!o.valore(richiesta)) return errore_uso(err, "check", std::string("missing ") + richiesta);
  }
  auto colore = colore_da(o.valore("--color").value_or("auto"));
  if (!colore) return errore_uso(err, "check", "--color takes auto, always or never");
  // The two paths are compared as given, string to string.
  if (o.ha("--fix") && *o.valore("--line") == *o.valore("--run"))
    return errore_uso(err, "check", "--fix edits the two texts: give two different files");

  checks::testi_autore t;
  t.nome_linea = *o.valore("--line");
  t.nome_treno = *o.valore("--run");
  // Unlike compile, check does not derive the name and code from the texts' file names; it always
  // uses the embedded scenario's.
  t.nome = std::string(build::nome_predefinito);
  t.codice = std::string(build::codice_predefinito);
  auto fs = platform::file_system_nativo();
  reader::testi_scenario testi;
  platform::errore_file problema;
  // When either text cannot be loaded, nothing is checked, and the exit status is uscita_ingresso
  // rather than 1.
  if (!carica_testi_autore(*fs, t.nome_linea, t.nome_treno, testi, problema)) {
    riporta_errore(err, problema, "check");
    // The document is printed all the same: a program reading it learns why
    // nothing was checked.
    if (o.ha("--json")) scrivi_json(out, documento_check(json::array(), 0, 0, &problema));
    return tool::uscita_ingresso;
  }
  t.linea = std::move(testi.linea);
  t.treno = std::move(testi.treno);

  const checks::esito_controllo& e = tieni_fino_alla_fine(checks::controlla(t));
  // Colour is decided for stderr, because the text report is written to err.
  const resa r{usa_colore(*colore, stderr_terminale())};
  // With --fix, the exit status is whatever correggi_testi returns. It gets the check's result, so
  // its edits answer these diagnostics.
  if (o.ha("--fix"))
    return correggi_testi(*fs, t, e, {o.ha("--dry-run"), o.ha("--json"), r}, out, err);
  return riporta_controllo(e, t, o.ha("--json"), r, out, err);
}

// Lists error codes, then warning codes. The key is padded to 6 columns and the name to 24; a
// longer key or name gets a single space instead. For example, "W1" gets 4 blanks, so its name
// starts at column 6.
void elenca(std::ostream& out) {
  for (auto tabella : {model::codici_errore(), model::codici_avviso()}) {
    for (const model::voce_codice& v : tabella) {
      std::string k(v.chiave), n(v.nome);
      out << k << std::string(k.size() < 6 ? 6 - k.size() : 1, ' ') << n
          << std::string(n.size() < 24 ? 24 - n.size() : 1, ' ') << v.messaggio << "\n";
    }
  }
}

int verbo_explain(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o =
      analizza(args, {}, {"--list", "--markdown", "--rows", "--statuses", "--help", "-h"}, 1);
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_explain, "explain"), 0;
  if (!o.errore.empty()) return errore_uso(err, "explain", o.errore);
  if (o.ha("--list")) return elenca(out), 0;
  if (o.ha("--markdown")) return out << codici_in_markdown(), 0;
  if (o.ha("--rows")) return out << righe_in_markdown(), 0;
  if (o.ha("--statuses")) return out << build::tabella_uscite_markdown(), 0;
  if (o.posizionali.empty()) return errore_uso(err, "explain", "missing CODE");
  std::string chiave = o.posizionali[0];
  // Only a leading lowercase 'w' is raised, so "w1" finds the same entry as "W1".
  if (!chiave.empty() && chiave[0] == 'w') chiave[0] = 'W';
  const model::voce_codice* v = model::cerca_codice(chiave);
  // If the key lookup finds nothing, the argument as typed is matched against the names, errors
  // first. The first match is kept, because v is set only while it is still null.
  for (auto tabella : {model::codici_errore(), model::codici_avviso()}) {
    for (const model::voce_codice& x : tabella) {
      if (!v && x.nome == o.posizionali[0]) v = &x;
    }
  }
  if (!v)
    return errore_uso(
        err, "explain",
        "unknown code '" + o.posizionali[0] + "'; 'scenario-tool explain --list' lists them");
  // Prints the severity, the key in brackets, the name and the message on one line, then a blank
  // line and the explanation.
  out << checks::nome_gravita(v->grav) << "[" << v->chiave << "] " << v->nome << ": "
      << v->messaggio << "\n\n"
      << v->spiegazione << "\n";
  return 0;
}

}  // namespace

// Returns -1 for a verb that is neither check nor explain, which is distinct from the non-negative
// statuses the verbs return.
int verbi_controllo(const std::string& verbo, std::span<const std::string> args, std::ostream& out,
                    std::ostream& err) {
  if (verbo == "check") return verbo_check(args, out, err);
  if (verbo == "explain") return verbo_explain(args, out, err);
  return -1;
}

}  // namespace tool
