// Reading a railway line out of a large OpenStreetMap extract: a synthetic
// PBF of about 50 MB, written once by a child process (so that its writing
// stays out of this process's memory) into the build tree, mostly streets
// as a real extract is, with one railway line of 100 km and its stations.
//
//   OsmPbf/ScanLinea   leggi_osm choosing the line by its name
//
// Counters: file_MB, scan_s (mean wall time per iteration), cpu_s (the
// processor time of the whole process, every reading thread, per
// iteration: what the scan costs on a machine shared with others), peak_MB (the most
// resident memory the scan added: VmHWM after it, reset before it, less
// VmRSS before it), heap_MB (the most heap it held at once, counted by the
// operator new of memoria_heap.cpp; the compression library's own buffers
// are not counted there), points and stations (of the line read).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <osmium/builder/attr.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/memory/buffer.hpp>
#include <random>
#include <string>
#include <vector>

#include "geo/osm.hpp"
#include "memoria_heap.hpp"

namespace {

// The file's version: change it when its content changes, so that an old
// one in the build tree is written again.
const std::string nome_pbf = "sintetico-osm-v2.osm.pbf";

constexpr std::int64_t isolati = 1160000;      // streets of 10 nodes each
constexpr std::int64_t nodi_ferrovia = 20000;  // 100 km: one node every 5 m
constexpr const char* nome_linea = "Ferrovia Sintetica";

// The writer and its buffer, handed over whenever it fills.
struct scrittura_pbf {
  osmium::io::Writer w;
  osmium::memory::Buffer b{1 << 22, osmium::memory::Buffer::auto_grow::yes};

  explicit scrittura_pbf(const std::string& percorso, const osmium::io::Header& testa)
      : w(osmium::io::File(percorso, "pbf"), testa, osmium::io::overwrite::allow) {}
  void svuota(bool sempre) {
    if (sempre || b.committed() > (1 << 21)) {
      w(std::move(b));
      b = osmium::memory::Buffer(1 << 22, osmium::memory::Buffer::auto_grow::yes);
    }
  }
};

// Nodes, in id order: the streets on a grid around 45.5 N, 9.5 E, then the
// railway running east along 45.0 N with a gentle wave, then stations.
// Gives the railway's first node id.
std::int64_t scrivi_nodi(scrittura_pbf& s) {
  using namespace osmium::builder::attr;
  using osmium::builder::add_node;
  std::mt19937_64 caso(47093);
  std::uniform_real_distribution<double> scosta(-0.00005, 0.00005);
  std::int64_t id = 1;
  for (std::int64_t k = 0; k < isolati; ++k) {
    const double lat0 = 45.2 + 0.6 * static_cast<double>(k % 800) / 800,
                 lon0 = 9.0 + 1.2 * static_cast<double>(k / 800) / 700;
    for (int i = 0; i < 10; ++i) {
      if (i == 3 && k % 50 == 0)
        add_node(s.b, _id(id++), _version(1),
                 _location(lon0 + 0.0001 * i + scosta(caso), lat0 + scosta(caso)),
                 _tag("amenity", "bench"));
      else
        add_node(s.b, _id(id++), _version(1),
                 _location(lon0 + 0.0001 * i + scosta(caso), lat0 + scosta(caso)));
    }
    s.svuota(false);
  }
  const std::int64_t primo_binario = id;
  for (std::int64_t i = 0; i < nodi_ferrovia; ++i) {
    const double x = static_cast<double>(i) * 5.0 / 78710.0;  // degrees of longitude at 45 N
    add_node(s.b, _id(id++), _version(1), _location(8.5 + x, 45.0 + 0.01 * std::sin(x * 20)));
    s.svuota(false);
  }
  for (int k = 0; k < 10; ++k) {
    const double x = (k * 10000.0 + 1000) / 78710.0;
    const std::string nome = "Stazione " + std::to_string(k);
    add_node(s.b, _id(id++), _version(1), _location(8.5 + x, 45.0003 + 0.01 * std::sin(x * 20)),
             _tag("railway", "station"), _tag("name", nome));
  }
  s.svuota(true);
  return primo_binario;
}

// Ways: the streets, then the railway in ways of 100 nodes.
void scrivi_vie(scrittura_pbf& s, std::int64_t primo_binario) {
  using namespace osmium::builder::attr;
  using osmium::builder::add_way;
  std::int64_t via = 1;
  for (std::int64_t k = 0; k < isolati; ++k) {
    std::vector<osmium::object_id_type> nodi;
    for (int i = 0; i < 10; ++i) nodi.push_back(1 + 10 * k + i);
    add_way(s.b, _id(via++), _version(1), _nodes(nodi), _tag("highway", "residential"),
            _tag("name", "Via " + std::to_string(k)));
    s.svuota(false);
  }
  for (std::int64_t i = 0; i + 1 < nodi_ferrovia; i += 99) {
    std::vector<osmium::object_id_type> nodi;
    for (std::int64_t j = i; j <= std::min(i + 99, nodi_ferrovia - 1); ++j)
      nodi.push_back(primo_binario + j);
    add_way(s.b, _id(via++), _version(1), _nodes(nodi), _tag("railway", "rail"),
            _tag("name", nome_linea));
    s.svuota(false);
  }
  s.svuota(true);
}

void scrivi_pbf(const std::string& percorso) {
  osmium::io::Header testa;
  testa.set("generator", "sb_osm_bench");
  scrittura_pbf s(percorso, testa);
  scrivi_vie(s, scrivi_nodi(s));
  s.w.close();
}

// The file, written by a child process where the build tree lacks it.
std::string pbf_sintetico() {
  const auto percorso = (std::filesystem::path(SB_BENCH_DIR) / nome_pbf).string();
  if (std::filesystem::exists(percorso)) return percorso;
  const auto provvisorio = percorso + ".parziale";
  const pid_t figlio = fork();
  if (figlio == 0) {
    scrivi_pbf(provvisorio);
    _exit(0);
  }
  int stato = 0;
  waitpid(figlio, &stato, 0);
  if (WIFEXITED(stato) && WEXITSTATUS(stato) == 0) std::filesystem::rename(provvisorio, percorso);
  return percorso;
}

// Processor time of this process so far, every thread, in seconds.
double cpu_processo() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void OsmPbf_ScanLinea(benchmark::State& st) {
  const std::string pbf = pbf_sintetico();
  using orologio = std::chrono::steady_clock;
  double secondi = 0, cpu = 0;
  long picco_kb = 0;
  std::int64_t picco_heap = 0;
  std::size_t punti = 0, stazioni = 0;
  for (auto _ : st) {
    banco::azzera_picco_residente();
    banco::azzera_picco_heap();
    const long prima = banco::stato_kb("VmRSS");
    const std::int64_t heap_prima = banco::heap_in_uso();
    const auto t0 = orologio::now();
    const double c0 = cpu_processo();
    const auto l = geo::leggi_osm(pbf, {nome_linea, "", ""});
    cpu += cpu_processo() - c0;
    secondi += std::chrono::duration<double>(orologio::now() - t0).count();
    picco_kb = std::max(picco_kb, banco::stato_kb("VmHWM") - prima);
    picco_heap = std::max(picco_heap, banco::heap_picco() - heap_prima);
    if (l.errore) return st.SkipWithError(l.errore->messaggio.c_str());
    punti = l.t.punti.size();
    stazioni = l.t.stazioni.size();
  }
  const auto it = static_cast<double>(st.iterations());
  st.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(pbf)) / 1e6;
  st.counters["scan_s"] = secondi / it;
  st.counters["cpu_s"] = cpu / it;
  st.counters["peak_MB"] = static_cast<double>(picco_kb) * 1024 / 1e6;
  st.counters["heap_MB"] = static_cast<double>(picco_heap) / 1e6;
  st.counters["points"] = static_cast<double>(punti);
  st.counters["stations"] = static_cast<double>(stazioni);
}
BENCHMARK(OsmPbf_ScanLinea)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
