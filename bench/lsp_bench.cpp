// The language server as an editor drives it, in process: both texts of the
// synthetic scenario at 1000 km open, messages handed to the server as the
// editor frames them, every answer and publication serialised as it would be
// sent. The server checks in the caller's thread (no worker, no delay), so
// the CPU time of an iteration is what the message costs the server.
//
//   Lsp_Modifica/treno   one character of the train run changed (a digit of
//                        a speed limit, back and forth): the check of the
//                        pair and the train run's diagnostics published
//   Lsp_Modifica/linea   one character of the line description changed: the
//                        line's diagnostics and those of the open train run
//                        beside it
//   Lsp_Controllo        `checks::controlla` alone on the same two texts: the
//                        part of an edit that is the check itself
//   Lsp_Hover/…          a hover on a signal row of the train run, and one
//                        on the train run after its line description changed
//   Lsp_Simboli, Lsp_Completamento   the outline and a keyword completion
//
// CPU times are the figure to read (the machine is shared); the targets are
// in bench/README.md.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "checks/controllo.hpp"
#include "lsp/server.hpp"
#include "lsp/testo.hpp"
#include "platform/platform.hpp"
#include "scenario_sintetico.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::int32_t lunghezza = 1000000;
const std::string nome_linea = "SINTETICO_linea.txt";
const std::string nome_corsa = "SINTETICO_R1-.txt";

// A folder of its own for the texts' URIs, removed at the end.
class cartella {
 public:
  cartella() {
    static std::atomic<int> n{0};
    p_ = fs::temp_directory_path() /
         ("sb_lsp_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::create_directories(p_);
  }
  ~cartella() {
    std::error_code ec;
    fs::remove_all(p_, ec);
  }
  const fs::path& path() const { return p_; }

 private:
  fs::path p_;
};

// A server with both texts open and checked once.
struct sessione {
  cartella dir;
  std::unique_ptr<platform::file_system> fs = platform::file_system_nativo();
  std::size_t byte_inviati = 0;
  json ultima_diagnostica;  // of the last publication, for the sanity checks
  std::unique_ptr<tool::lsp::server> srv;
  banco::scenario_sintetico s = banco::genera(lunghezza, 1);
  int versione = 1, prossimo_id = 10;

  sessione() {
    srv = std::make_unique<tool::lsp::server>(
        *fs,
        [this](const json& m) {
          // As the server's writer does: the whole message serialised.
          byte_inviati += m.dump(-1, ' ', false, json::error_handler_t::replace).size();
          if (m.value("method", "") == "textDocument/publishDiagnostics")
            ultima_diagnostica = m["params"];
        },
        std::chrono::milliseconds(0), false);
    manda({{"jsonrpc", "2.0"},
           {"id", 1},
           {"method", "initialize"},
           {"params", {{"capabilities", json::object()}}}});
    manda({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    apri(nome_linea, s.linea);
    apri(nome_corsa, s.treno);
  }

  std::string uri(const std::string& nome) const {
    return tool::lsp::percorso_a_uri((dir.path() / nome).generic_string());
  }
  void manda(const json& m) { srv->gestisci(m.dump()); }
  void apri(const std::string& nome, const std::string& testo) {
    manda(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", uri(nome)}, {"languageId", "plaintext"}, {"version", 1}, {"text", testo}}}}}});
  }
  // The message text of a change of the one character at byte `offset` of
  // `testo` into `c`, as version `v`.
  std::string modifica(const std::string& nome, const std::string& testo, std::size_t offset,
                       char c, int v) {
    const tool::lsp::testo_documento d = tool::lsp::testo_documento::da_byte(testo);
    const tool::lsp::posizione p = d.a_posizione(offset);
    const json pos = {{"line", p.riga}, {"character", p.carattere}};
    const json fine = {{"line", p.riga}, {"character", p.carattere + 1}};
    return json{{"jsonrpc", "2.0"},
                {"method", "textDocument/didChange"},
                {"params",
                 {{"textDocument", {{"uri", uri(nome)}, {"version", v}}},
                  {"contentChanges", json::array({{{"range", {{"start", pos}, {"end", fine}}},
                                                   {"text", std::string(1, c)}}})}}}}
        .dump();
  }
  // A request at a signal row half-way down the train run, `dentro` bytes
  // into the row.
  std::string sul_segnale(const std::string& metodo, std::size_t dentro) {
    const tool::lsp::testo_documento d = tool::lsp::testo_documento::da_byte(s.treno);
    const tool::lsp::posizione p =
        d.a_posizione(s.treno.find("segnale, ", s.treno.size() / 2) + dentro);
    return json{{"jsonrpc", "2.0"},
                {"id", prossimo_id++},
                {"method", metodo},
                {"params",
                 {{"textDocument", {{"uri", uri(nome_corsa)}}},
                  {"position", {{"line", p.riga}, {"character", p.carattere}}}}}}
        .dump();
  }
};

// One changed character: a digit of a value that keeps the row valid either
// way. In the train run the middle digit of a speed limit half-way down the
// text ("100" and "110", "120" and "130" km/h); in the line description the
// second background value ("2" and "3").
struct punto_di_modifica {
  std::size_t offset;
  char a, b;
};

punto_di_modifica punto_in(const std::string& testo, bool linea) {
  const std::size_t riga =
      linea ? testo.find("sfondo due, ") : testo.find("velocita, ", testo.size() / 2);
  const std::size_t offset = testo.find("\r\n", riga) - (linea ? 1 : 2);
  return {offset, testo[offset], static_cast<char>(testo[offset] + 1)};
}

void Lsp_Modifica(benchmark::State& state, bool linea) {
  sessione x;
  const std::string& testo = linea ? x.s.linea : x.s.treno;
  const std::string& nome = linea ? nome_linea : nome_corsa;
  const punto_di_modifica p = punto_in(testo, linea);
  // Each version's message made before it is timed, as an editor numbers them.
  std::size_t diagnostiche = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++x.versione;
    const std::string m = x.modifica(nome, testo, p.offset, x.versione % 2 ? p.a : p.b, x.versione);
    state.ResumeTiming();
    x.srv->gestisci(m);
    diagnostiche = x.ultima_diagnostica["diagnostics"].size();
  }
  state.counters["diagnostics"] = static_cast<double>(diagnostiche);
  state.counters["sent_KB"] = benchmark::Counter(static_cast<double>(x.byte_inviati) / 1000.0,
                                                 benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(Lsp_Modifica, treno, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lsp_Modifica, linea, true)->Unit(benchmark::kMillisecond);

void Lsp_Controllo(benchmark::State& state) {
  banco::scenario_sintetico s = banco::genera(lunghezza, 1);
  checks::testi_autore t;
  t.nome_linea = nome_linea;
  t.nome_treno = nome_corsa;
  t.linea.presente = true;
  t.linea.byte = std::move(s.linea);
  t.treno.presente = true;
  t.treno.byte = std::move(s.treno);
  for (auto _ : state) {
    auto e = checks::controlla(t);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(Lsp_Controllo)->Unit(benchmark::kMillisecond);

void Lsp_Hover(benchmark::State& state, bool dopo_la_linea) {
  sessione x;
  if (dopo_la_linea) {
    const punto_di_modifica p = punto_in(x.s.linea, true);
    x.srv->gestisci(x.modifica(nome_linea, x.s.linea, p.offset, p.b, ++x.versione));
  }
  const std::string m = x.sul_segnale("textDocument/hover", 2);
  const std::size_t prima = x.byte_inviati;
  for (auto _ : state) x.srv->gestisci(m);
  state.counters["answer_B"] = benchmark::Counter(static_cast<double>(x.byte_inviati - prima),
                                                  benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(Lsp_Hover, corsa, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Lsp_Hover, corsa_dopo_modifica_linea, true)->Unit(benchmark::kMicrosecond);

void Lsp_Simboli(benchmark::State& state) {
  sessione x;
  const std::string m = json{{"jsonrpc", "2.0"},
                             {"id", 2},
                             {"method", "textDocument/documentSymbol"},
                             {"params", {{"textDocument", {{"uri", x.uri(nome_corsa)}}}}}}
                            .dump();
  for (auto _ : state) x.srv->gestisci(m);
}
BENCHMARK(Lsp_Simboli)->Unit(benchmark::kMillisecond);

void Lsp_Completamento(benchmark::State& state) {
  sessione x;
  const std::string m = x.sul_segnale("textDocument/completion", 3);
  for (auto _ : state) x.srv->gestisci(m);
}
BENCHMARK(Lsp_Completamento)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
