// The one-shot builder: started without arguments in the folder where the
// scenario package should appear, it writes the scenario there, compiles it
// and ends.
#include <iostream>
#include <new>

#include "build/build.hpp"
#include "model/codepage.hpp"
#include "platform/platform.hpp"

int main() {
  // A closed standard output is a write error, not a silent death.
  platform::scritture_su_pipe_chiusa_falliscono();
  auto fs = platform::file_system_nativo();
  auto finestra = platform::finestra_nativa();
  build::ambiente amb{*fs, *finestra, platform::cartella_eseguibile()};
  amb.in_attesa = [&amb] {
    std::cerr << "R47093: waiting for another build in " << model::per_terminale(amb.cartella) << " to finish\n"
              << std::flush;
  };
  // What it did to the folder before the build (a replace an interrupted run
  // left finished, leftovers removed) is no error: said on stderr, where
  // there is one, never in a message box.
  amb.avviso = [&amb](const std::string& frase) {
    std::cerr << "R47093: " << model::per_terminale(amb.cartella) << ": " << frase << "\n" << std::flush;
  };
  model::stato_build s;
  build::esito e;
  try {
    e = build::form_load(s, amb);
  } catch (const std::bad_alloc&) {
    // Every file being written has been dropped on the way here.
    finestra->messaggio(amb.titolo, "not enough memory: the build stopped, no file was left half-written");
    return build::uscita_memoria;
  }
  if (e.errore) {
    const std::string pacchetto = build::stato_pacchetto(e);
    finestra->messaggio(amb.titolo,
                        model::per_terminale(e.errore->testo()) + (pacchetto.empty() ? "" : "\n" + pacchetto));
  }
  // Its status is the package's; a failed write of its own output is said.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "R47093: standard output: " << "not all of it could be written (a closed pipe, a full disk)\n";
  }
  return e.uscita;
}
