/*
 * Implements the terminal-side helpers a verb uses around a build: loading both author texts
 * whole, printing failed file operations after the program's and verb's names, a window that
 * forwards the build's messages to a stream, and reading `--wait`. The two notice functions return
 * lambdas that capture `cartella` and `err` by reference, so both must outlive every call of the
 * returned function.
 */
#include "tool/ingressi.hpp"

#include <ostream>

#include "tool/nomi.hpp"

namespace tool {

bool carica_testi_autore(platform::file_system& fs, const std::string& linea,
                         const std::string& treno, reader::testi_scenario& testi,
                         platform::errore_file& err) {
  // The line is read before the train run, so a failure on the line returns before the train's
  // text is touched.
  for (auto [testo, percorso] :
       {std::pair{&testi.linea, &linea}, std::pair{&testi.treno, &treno}}) {
    *testo = reader::testo_scenario{};
    if (!fs.leggi(*percorso, testo->byte, err)) return false;
    testo->presente = true;
    testo->leggibile = true;
  }
  return true;
}

// The title is dropped; with a null stream, as in a JSON run, nothing is printed.
void finestra_console::messaggio(std::string_view, std::string_view testo) {
  if (err_) *err_ << testo << "\n";
}

void riporta_errore(std::ostream& err, const platform::errore_file& e, std::string_view verbo) {
  // With an empty verb the prefix is "scenario-tool: "; with verb "build" it is "scenario-tool
  // build: ".
  err << "scenario-tool" << (verbo.empty() ? "" : " ") << verbo << ": " << per_terminale(e.testo())
      << "\n";
}

void riporta_errore(std::ostream& err, const build::esito& e, std::string_view verbo) {
  // A result without an error prints nothing at all.
  if (!e.errore) return;
  riporta_errore(err, *e.errore, verbo);
  // The package's state is a second line, printed only when the build gives one.
  const std::string pacchetto = build::stato_pacchetto(e);
  if (!pacchetto.empty())
    err << "scenario-tool" << (verbo.empty() ? "" : " ") << verbo << ": " << pacchetto << "\n";
}

std::function<void(const std::string&)> avviso_riordino(const std::string& cartella,
                                                        std::ostream& err) {
  return [&cartella, &err](const std::string& frase) {
    err << "scenario-tool: " << per_terminale(cartella) << ": " << frase << "\n" << std::flush;
  };
}

std::optional<std::string> leggi_attesa(const opzioni& o, std::chrono::milliseconds& attesa) {
  // Set before anything else, so the default stays in `attesa` both when `--wait` is absent and
  // when its value is rejected.
  attesa = build::attesa_predefinita;
  const auto v = o.valore("--wait");
  if (!v) return std::nullopt;
  constexpr long massimo = 86400;
  long secondi = 0;
  // At most five digits and no sign: "86400" passes, "86401" fails the bound below, and "100000"
  // is rejected by its length before it is summed, so the sum cannot overflow a long.
  bool ok = !v->empty() && v->size() <= 5;
  for (char c : *v) ok = ok && c >= '0' && c <= '9';
  if (ok) {
    for (char c : *v) secondi = secondi * 10 + (c - '0');
    ok = secondi <= massimo;
  }
  if (!ok) return "--wait takes whole seconds, from 0 to " + std::to_string(massimo);
  attesa = std::chrono::seconds(secondi);
  return std::nullopt;
}

std::function<void(const std::string&)> avviso_attesa(const std::string& cartella,
                                                      std::ostream& err) {
  return [&cartella, &err](const std::string& chi) {
    // The holder's name is added only when it is known.
    err << "scenario-tool: waiting for another run in " << per_terminale(cartella) << " to finish"
        << (chi.empty() ? "" : " (held by " + per_terminale(chi) + ")") << "\n"
        << std::flush;
  };
}

}  // namespace tool
