// The import of a real line at 100 km: a track of arcs and straights with a
// point every 10 m and an elevation, fitted, written, compiled again and
// measured (out/default/bench/sb_importa_bench). The target is one second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "geo/importazione.hpp"
#include "geo/proiezione.hpp"

namespace {

// Straights and arcs of radius 400 m to 8 km, either side, with grades of
// up to 25 per mille; `rumore`: GPS scatter (horizontal RMS, m) and 5 m on
// the elevation when it is not 0.
geo::traccia traccia_sintetica(double lunghezza, double rumore) {
  std::mt19937_64 g(42);
  std::uniform_real_distribution<double> u(0, 1);
  std::normal_distribution<double> n(0, 1);
  const geo::proiezione pr(geo::ancora{46.0, 8.0, 20.0});
  geo::traccia t;
  double x = 0, y = 0, dir = 0, z = 500, s = 0;
  double k = 0, resto = 0, pendenza = 0;
  while (s <= lunghezza) {
    if (resto <= 0) {
      k = u(g) < 0.4 ? 0 : (u(g) < 0.5 ? -1 : 1) / (400 + 7600 * u(g));
      resto = 200 + 1500 * u(g);
      pendenza = (u(g) - 0.5) * 0.05;
    }
    if (std::fmod(s, 10.0) < 1e-9) {
      double lat = 0, lon = 0;
      const double sx = rumore / std::sqrt(2.0);
      pr.alla_mappa({x + sx * n(g), y + sx * n(g)}, lat, lon);
      t.punti.push_back({lat, lon, z + (rumore > 0 ? 5 * n(g) : 0)});
    }
    x += std::sin(dir);
    y += std::cos(dir);
    dir += k;
    z += pendenza;
    s += 1;
    resto -= 1;
  }
  return t;
}

void Importa_100km(benchmark::State& state) {
  const geo::traccia t = traccia_sintetica(100000, static_cast<double>(state.range(0)));
  for (auto _ : state) {
    geo::esito_importazione e = geo::importa(t, "track.gpx", {});
    benchmark::DoNotOptimize(e.misura.max);
  }
}
BENCHMARK(Importa_100km)
    ->ArgName("rumore_m")
    ->Arg(0)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
