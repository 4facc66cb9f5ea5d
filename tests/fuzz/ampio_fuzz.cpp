// `scenario-tool check` on texts made large from a small input: the input's
// first byte picks the text to grow and the second how its rows are repeated,
// the rest is a line description and a train run (split at
// fuzz::separatore). The chosen text's rows after its first are repeated
// until it holds about half a MiB, so that a cost growing with the square of
// the text (rows found from the start, a record copied for every row) shows
// as a run slower than the time given to each input (-timeout in
// scripts/fuzz.sh): a finding like any other. What is shown stays within the
// cap whatever the number of diagnostics.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "checks/controllo.hpp"
#include "comune.hpp"
#include "tool/rendering.hpp"

namespace {

constexpr std::size_t dimensione_voluta = std::size_t{1} << 19;

// `testo` with its rows after the first repeated, `prime` of them at a time,
// up to about dimensione_voluta bytes.
std::string cresci(std::string_view testo, std::size_t prime) {
  const std::size_t a_capo = testo.find('\n');
  if (a_capo == std::string_view::npos || a_capo + 1 >= testo.size()) return std::string(testo);
  std::string_view corpo = testo.substr(a_capo + 1);
  std::size_t k = 0;
  for (std::size_t i = 0; i < prime && k < corpo.size(); ++i) {
    const std::size_t fine = corpo.find('\n', k);
    k = fine == std::string_view::npos ? corpo.size() : fine + 1;
  }
  const std::string_view pezzo = corpo.substr(0, k);
  std::string out(testo);
  while (out.size() < dimensione_voluta) {
    out += pezzo;
    if (pezzo.back() != '\n') out += "\r\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  if (n < 2) return 0;
  const bool cresce_linea = (dati[0] & 1) != 0;
  const std::size_t prime = 1 + dati[1] % 8;
  const fuzz::testi f =
      fuzz::dividi(std::string_view(reinterpret_cast<const char*>(dati) + 2, n - 2));
  checks::testi_autore t;
  t.nome_linea = "linea.txt";
  t.nome_treno = "corsa.txt";
  t.linea = {true, true, cresce_linea ? cresci(f.linea, prime) : std::string(f.linea), false};
  t.treno = {true, true, cresce_linea ? std::string(f.treno) : cresci(f.treno, prime), false};

  const checks::esito_controllo e = checks::controlla(t);
  std::ostringstream resa;
  tool::rendi_tutte(e, t, tool::resa{}, resa);
  const std::string json = tool::testo_json(tool::json_diagnostiche(e.diagnostiche, t));
  // Each block is short (fuzz_controllo holds it to 4 KiB): with the cap, the
  // report of one text is bounded whatever the number of its diagnostics.
  FUZZ_CONTROLLA(resa.str().size() < 3 * (checks::diagnostiche_per_testo + 1) * 4096);
  FUZZ_CONTROLLA(!json.empty());
  return 0;
}
