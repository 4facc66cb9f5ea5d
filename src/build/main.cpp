// The one-shot builder: started without arguments in the folder where the
// scenario package should appear, it writes the scenario there, compiles it
// and ends.
#include <iostream>
#include <new>

#include "build/build.hpp"
#include "platform/platform.hpp"

int main() {
  auto fs = platform::file_system_nativo();
  auto finestra = platform::finestra_nativa();
  build::ambiente amb{*fs, *finestra, platform::cartella_eseguibile()};
  amb.in_attesa = [&amb] {
    std::cerr << "R47093: waiting for another build in " << amb.cartella << " to finish\n" << std::flush;
  };
  model::stato_build s;
  s.registro.attivo = false;  // the builder shows no diagnostic: none is recorded
  build::esito e;
  try {
    e = build::form_load(s, amb);
  } catch (const std::bad_alloc&) {
    // Every file being written has been dropped on the way here.
    finestra->messaggio(amb.titolo, "not enough memory: the build stopped, no file was left half-written");
    return build::uscita_memoria;
  }
  if (e.errore) {
    finestra->messaggio(amb.titolo, e.errore->testo());
  }
  return e.uscita;
}
