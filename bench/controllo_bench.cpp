// The check an editor runs after each change: `checks::controlla` on both
// texts held in memory, every error and warning with its place, and the
// faithful build's tables for the hovers. Nothing is written.
//
//   Controllo/Embedded          the embedded scenario, as the editor's
//                               language server checks it (with the plan)
//   Controllo/Sintetico/L:…     the synthetic scenario of route length L
//   Controllo_RigaLunga         a body row of one 50 MiB item: what each
//                               pass over a row's bytes costs
//   Controllo_RigaIgnota        an unknown row whose keyword is 50 MiB long,
//                               numbers after it: warned of (W1) with its
//                               keyword quoted cut, never searched for a
//                               keyword it might have meant
//
// Times are wall-clock (UseRealTime): what the author waits for.
#include <benchmark/benchmark.h>

#include <string>

#include "checks/controllo.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "scenario_sintetico.hpp"

namespace {

checks::testi_autore testi(std::string linea, std::string treno) {
  checks::testi_autore t;
  t.nome_linea = "LORVENA-CASTIRO _linea.txt";
  t.nome_treno = "LORVENA-CASTIRO _R47093-.txt";
  t.linea.presente = true;
  t.linea.byte = std::move(linea);
  t.treno.presente = true;
  t.treno.byte = std::move(treno);
  return t;
}

void misura(benchmark::State& state, const checks::testi_autore& t) {
  for (auto _ : state) {
    checks::esito_controllo e = checks::controlla(t);
    benchmark::DoNotOptimize(e);
    if (e.errori != 0) state.SkipWithError("the scenario should check without errors");
  }
}

void Controllo_Embedded(benchmark::State& state) {
  const checks::testi_autore t = testi(reader::componi_righe(scenario::tabella_linea()),
                                       reader::componi_righe(scenario::tabella_treno()));
  misura(state, t);
}
BENCHMARK(Controllo_Embedded)->Unit(benchmark::kMillisecond)->UseRealTime();

void Controllo_Sintetico(benchmark::State& state) {
  banco::scenario_sintetico s = banco::genera(static_cast<std::int32_t>(state.range(0)));
  const checks::testi_autore t = testi(std::move(s.linea), std::move(s.treno));
  misura(state, t);
}
BENCHMARK(Controllo_Sintetico)
    ->ArgName("L")
    ->Arg(250000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void Controllo_RigaLunga(benchmark::State& state) {
  const checks::testi_autore t =
      testi("[generale]\r\nlunghezza percorso, 5000\r\n[curve]\r\n" +
                std::string(std::size_t{50} << 20, 'x') + "\r\n[fine]\r\n",
            "[generale]\r\n[fine]\r\n");
  misura(state, t);
}
BENCHMARK(Controllo_RigaLunga)->Unit(benchmark::kMillisecond)->UseRealTime();

void Controllo_RigaIgnota(benchmark::State& state) {
  const checks::testi_autore t =
      testi("[generale]\r\nlunghezza percorso, 5000\r\n[curve]\r\n" +
                std::string(std::size_t{50} << 20, 'q') + ", 1, 2\r\n[fine]\r\n",
            "[generale]\r\n[fine]\r\n");
  for (auto _ : state) {
    checks::esito_controllo e = checks::controlla(t);
    benchmark::DoNotOptimize(e);
    if (e.avvisi == 0) state.SkipWithError("the unknown row should be warned of");
  }
}
BENCHMARK(Controllo_RigaIgnota)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
