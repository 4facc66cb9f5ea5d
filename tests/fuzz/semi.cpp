// Writes the seed corpora of the three harnesses into OUTDIR/lettore,
// OUTDIR/compila and OUTDIR/binari:
//   fuzz_semi OUTDIR LINE_OR_RUN_TEXT...
// The texts given on the command line (a line description is a text that
// names the route length) and the embedded scenario's two texts seed the item
// reader; each line description is joined with a train run the way
// fuzz_compila splits its input; and the files the build writes for them,
// with a short plan, seed the decoders.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "build/build.hpp"
#include "comune.hpp"
#include "model/file_binari.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"

namespace fs = std::filesystem;

namespace {

std::string leggi(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void scrivi(const fs::path& p, const std::string& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(b.data(), static_cast<std::streamsize>(b.size()));
}

template <class F>
std::string in_memoria(F&& f) {
  model::scrittore_memoria w;
  f(w);
  w.svuota();
  return w.dati;
}

struct testo {
  std::string nome, byte;
};

// The texts: the embedded ones, then each file named, sorted by kind (a
// line description says "lunghezza").
void leggi_testi(int argc, char** argv, std::vector<testo>& linee, std::vector<testo>& corse) {
  const std::string linea_inclusa = reader::componi_righe(scenario::tabella_linea());
  const std::string corsa_inclusa = reader::componi_righe(scenario::tabella_treno());
  if (!linea_inclusa.empty()) linee.push_back({"inclusa", linea_inclusa});
  if (!corsa_inclusa.empty()) corse.push_back({"inclusa", corsa_inclusa});
  for (int k = 2; k < argc; ++k) {
    const fs::path p = argv[k];
    testo t{p.stem().string(), leggi(p)};
    std::string minuscolo = t.byte;
    std::transform(minuscolo.begin(), minuscolo.end(), minuscolo.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    (minuscolo.find("lunghezza") != std::string::npos ? linee : corse).push_back(std::move(t));
  }
}

// The record and cell files of every build that makes a cell table (of the
// first four line descriptions, with the first train run).
void scrivi_binari(const fs::path& out, const std::vector<testo>& linee,
                   const std::vector<testo>& corse) {
  for (std::size_t i = 0; i < linee.size() && i < 4; ++i) {
    model::stato_build s;
    s.nome_scenario = std::string(build::nome_predefinito);
    s.codice_scenario = std::string(build::codice_predefinito);
    reader::testi_scenario testi;
    testi.linea = {true, true, linee[i].byte, false};
    testi.treno = {true, true, corse.empty() ? std::string() : corse.front().byte, false};
    build::compila(s, 0, testi);
    if (!s.celle.esiste()) continue;
    scrivi(out / "binari" / (linee[i].nome + ".sim"),
           in_memoria([&](model::scrittore_byte& w) { model::scrivi_record(s.tabella, w); }));
    scrivi(out / "binari" / (linee[i].nome + ".dat"),
           in_memoria([&](model::scrittore_byte& w) { model::scrivi_celle(s.celle, w); }));
  }
}

// A short plan: the tags of a whole one (integers, floats, empty points)
// in a few hundred bytes.
void scrivi_piano_corto(const fs::path& out) {
  model::tracciato t;
  model::piano_in_memoria piano;
  t.crea(24, &piano);
  t.punti_iniziali();
  t.avanza(6, 0.0, false);
  t.avanza(22, 0.003, true);
  t.completa();
  scrivi(out / "binari" / "piano_corto", piano.byte);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: fuzz_semi OUTDIR [TEXT...]\n";
    return 64;
  }
  const fs::path out = argv[1];
  for (const char* d : {"lettore", "compila", "binari", "controllo"})
    fs::create_directories(out / d);

  std::vector<testo> linee, corse;
  leggi_testi(argc, argv, linee, corse);
  int n = 0;
  for (const auto& t : linee) scrivi(out / "lettore" / ("linea_" + t.nome), t.byte);
  for (const auto& t : corse) scrivi(out / "lettore" / ("corsa_" + t.nome), t.byte);

  // Each line description with each of the first two train runs, and each
  // train run with each of the first two line descriptions.
  auto unisci = [&](const testo& l, const testo& c) {
    for (const char* h : {"compila", "controllo"})
      scrivi(out / h / (l.nome + "+" + c.nome), l.byte + std::string(fuzz::separatore) + c.byte);
    ++n;
  };
  for (std::size_t i = 0; i < linee.size(); ++i)
    for (std::size_t j = 0; j < corse.size(); ++j)
      if (i < 2 || j < 2) unisci(linee[i], corse[j]);

  scrivi_binari(out, linee, corse);
  scrivi_piano_corto(out);
  std::cout << "seeds: " << linee.size() + corse.size() << " texts, " << n << " joined inputs\n";
  return 0;
}
