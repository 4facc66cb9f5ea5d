// The one-shot builder: started without arguments in the folder where the
// scenario package should appear, it writes the scenario there, compiles it
// and ends. The scenario is the one packed onto the end of the executable
// (`scenario-tool pack`) or, without one, the embedded scenario.
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "build/build.hpp"
#include "build/pacco.hpp"
#include "model/codepage.hpp"
#include "model/versione.hpp"
#include "platform/platform.hpp"

namespace {

// What the builder says on stderr, where there is one, while it works: that
// it waits for another build in its folder, and what it did to the folder
// before the build.
void annunci_su_stderr(build::ambiente& amb) {
  amb.in_attesa = [&amb](const std::string& chi) {
    std::cerr << amb.titolo << ": waiting for another build in "
              << model::per_terminale(amb.cartella) << " to finish"
              << (chi.empty() ? "" : " (held by " + model::per_terminale(chi) + ")") << "\n"
              << std::flush;
  };
  // What it did to the folder before the build (a replace an interrupted run
  // left finished, leftovers removed) is no error: said on stderr, where
  // there is one, never in a message box.
  amb.avviso = [&amb](const std::string& frase) {
    std::cerr << amb.titolo << ": " << model::per_terminale(amb.cartella) << ": " << frase << "\n"
              << std::flush;
  };
}

int esegui(int argc, char** argv, platform::file_system& fs, platform::finestra_sistema& finestra,
           std::string& titolo) {
  build::lettura_pacco pacco = build::leggi_pacco(fs, platform::percorso_eseguibile());
  const bool portato = pacco.stato == build::stato_pacco::presente;
  if (portato) titolo = pacco.scenario.codice;

  // The only argument the builder knows. Any other is refused, with nothing
  // written: a builder started with "--help" or a file dropped on it must
  // not put a package into its folder.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    const std::string riga = titolo + " " + std::string(model::versione) + "\n";
    if (!platform::scrivi_uscita(riga)) finestra.messaggio(titolo, riga);
    return 0;
  }
  if (argc > 1) {
    finestra.messaggio(
        titolo, " unknown argument '" + model::per_terminale(argv[1]) +
                    "': this builder takes no argument but --version. Run it with none, in the "
                    "folder where the scenario package should appear. Nothing was written.");
    return build::uscita_uso;
  }
  if (pacco.stato == build::stato_pacco::danneggiato) {
    const build::scenario_portato& sc = pacco.scenario;
    if (!sc.codice.empty()) titolo = sc.codice;
    const std::string quale = sc.nome.empty() ? "the scenario"
                                              : "the scenario '" + model::per_terminale(sc.nome) +
                                                    "' (" + model::per_terminale(sc.codice) + ")";
    finestra.messaggio(titolo, " " + quale +
                                   " packed into this builder is damaged: " + pacco.motivo +
                                   ". Nothing was written; ask its author for the file again.");
    return build::uscita_pacco_danneggiato;
  }

  build::ambiente amb{fs, finestra, platform::cartella_eseguibile()};
  amb.titolo = titolo;
  annunci_su_stderr(amb);
  model::stato_build s;
  s.registro.attivo = false;  // the builder shows no diagnostic: none is recorded
  build::esito e = portato ? build::form_load(s, amb, pacco.scenario) : build::form_load(s, amb);
  if (e.errore) {
    const std::string pacchetto = build::stato_pacchetto(e);
    finestra.messaggio(amb.titolo, model::per_terminale(e.errore->testo()) +
                                       (pacchetto.empty() ? "" : "\n" + pacchetto));
  }
  // Its status is the package's; a failed write of its own output is said.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << amb.titolo
              << ": standard output: not all of it could be written (a closed pipe, a full disk)\n";
  }
  return e.uscita;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output is a write error, not a silent death.
  platform::scritture_su_pipe_chiusa_falliscono();
  auto fs = platform::file_system_nativo();
  auto finestra = platform::finestra_nativa();
  std::string titolo(build::codice_predefinito);
  try {
    return esegui(argc, argv, *fs, *finestra, titolo);
  } catch (const std::bad_alloc&) {
    // Every file being written has been dropped on the way here.
    finestra->messaggio(titolo,
                        "not enough memory: the build stopped, no file was left half-written");
    return build::uscita_memoria;
  }
}
