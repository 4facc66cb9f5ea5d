// Whole processes against the write floor, interleaved: each pair runs the
// build (a program of this project, started afresh) and sb_pavimento
// writing the same files, in alternating order, and times both from the
// start of the process to its end. Medians over the pairs (ratio: of the
// medians; r_pair: median of each pair's ratio), and the most
// resident memory each process held (ru_maxrss; it counts from what this
// program holds when it starts the child, about 4 MiB: an upper bound).
//
//   sb_processi --tool PATH --builder PATH --floor PATH --dir DIR [--pairs N] [--filter TEXT]
//
// Cases: scenario-tool compile at L = 125000 to 1000000, and at 1000000
// with an eighth to a half of the rows (bench/scenario_sintetico);
// R47093 in its folder and scenario-tool build (the embedded scenario);
// scenario-tool compile with one row of 6.25 to 50 MB.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "build/build.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "scenario_sintetico.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct misura {
  double ms = 0;
  double cpu_ms =
      0;  // user and system time: what a busy machine adds to the wall time is not in it
  long max_kb = 0;
  int stato = -1;
};

// `muto`: its standard error goes nowhere too (check's report of thousands
// of diagnostics, the builder's notes on every run).
misura esegui(const std::vector<std::string>& args, const std::string& cartella,
              bool muto = false) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_addopen(&azioni, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
  if (muto) posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&azioni, cartella.c_str());
  // The child shares this process's memory until it starts its program, and
  // its high-water mark starts from there: reset ours to what we hold now.
  std::ofstream("/proc/self/clear_refs") << "5";
  misura m;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &azioni, nullptr, argv.data(), environ) != 0) return m;
  int stato = 0;
  struct rusage uso {};
  ::wait4(pid, &stato, 0, &uso);
  const auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&azioni);
  m.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  m.max_kb = uso.ru_maxrss;
  auto ms = [](const timeval& t) {
    return 1000.0 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1000.0;
  };
  m.cpu_ms = ms(uso.ru_utime) + ms(uso.ru_stime);
  m.stato = WIFEXITED(stato) ? WEXITSTATUS(stato) : 128;
  return m;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void scrivi(const fs::path& p, const std::string& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(b.data(), static_cast<std::streamsize>(b.size()));
}

struct caso {
  std::string nome;
  std::vector<std::string> build;      // the command
  std::string cartella;                // where it runs
  std::vector<std::string> pavimento;  // sb_pavimento's operations
  std::vector<std::string> uscite;     // the files it writes, in order (for the floor)
  std::vector<std::string> prima;      // floor operations before the outputs
  std::vector<std::string> dopo;       // …and the deletions between
  fs::path dir_uscite;
  std::vector<int> stati_ok = {0};
  bool scrive =
      true;  // false for check, which writes nothing: its floor is a process that writes nothing
  // A case the target sets this one against (the clean check, for the
  // checks with faults or warnings): run in the same pairs, so that both are
  // timed under the same load and the ratio between them is read pair by pair.
  std::vector<std::string> riferimento;
  std::string cartella_riferimento, nome_riferimento;
};

struct opzioni {
  std::string tool, builder, floor, dir, filtro;
  int coppie = 30;
};

// The command line; false when a path is missing.
bool leggi_opzioni(int argc, char** argv, opzioni& o) {
  for (int k = 1; k + 1 < argc; k += 2) {
    const std::string a = argv[k], v = argv[k + 1];
    if (a == "--tool")
      o.tool = v;
    else if (a == "--builder")
      o.builder = v;
    else if (a == "--floor")
      o.floor = v;
    else if (a == "--dir")
      o.dir = v;
    else if (a == "--pairs")
      o.coppie = std::stoi(v);
    else if (a == "--filter")
      o.filtro = v;
  }
  if (o.tool.empty() || o.builder.empty() || o.floor.empty() || o.dir.empty()) return false;
  o.tool = fs::absolute(o.tool).string();
  o.builder = fs::absolute(o.builder).string();
  o.floor = fs::absolute(o.floor).string();
  return true;
}

const build::nomi_file nomi = build::nomi(build::nome_predefinito, build::codice_predefinito);

// A folder of its own under `base` for a case, with its two texts in "in".
fs::path cartella_con_testi(const fs::path& base, std::string cartella, const std::string& linea,
                            const std::string& treno) {
  std::replace(cartella.begin(), cartella.end(), '/', '_');
  const fs::path d = base / cartella;
  fs::create_directories(d / "in");
  scrivi(d / "in" / "linea.txt", linea);
  scrivi(d / "in" / "corsa.txt", treno);
  return d;
}

// scenario-tool compile on two texts written into a folder of their own under `base`.
caso compile(const fs::path& base, const std::string& tool, const std::string& nome,
             const std::string& linea, const std::string& treno) {
  const fs::path d = cartella_con_testi(base, nome, linea, treno);
  fs::create_directories(d / "out");
  caso c;
  c.nome = "compile " + nome;
  c.build = {tool,     "compile",
             "--line", (d / "in" / "linea.txt").string(),
             "--run",  (d / "in" / "corsa.txt").string(),
             "--out",  (d / "out").string()};
  c.cartella = d.string();
  c.dir_uscite = d / "out";
  c.uscite = {nomi.piano, nomi.record, nomi.celle};
  c.stati_ok = {0, 1};
  return c;
}

// scenario-tool check on two texts written into a folder of their own.
caso check(const fs::path& base, const std::string& tool, const std::string& nome,
           const std::string& linea, const std::string& treno) {
  const fs::path d = cartella_con_testi(base, "check_" + nome, linea, treno);
  caso c;
  c.nome = "check " + nome;
  c.build = {tool,     "check",
             "--line", (d / "in" / "linea.txt").string(),
             "--run",  (d / "in" / "corsa.txt").string()};
  c.cartella = d.string();
  c.dir_uscite = d;
  c.stati_ok = {0, 1};
  c.scrive = false;
  return c;
}

// Case `c`, timed in the same pairs as `riferimento` and set against it.
caso contro(caso c, const caso& riferimento) {
  c.riferimento = riferimento.build;
  c.cartella_riferimento = riferimento.cartella;
  c.nome_riferimento = riferimento.nome;
  return c;
}

// The embedded build: texts and documents written, texts read and deleted, outputs.
caso incorporato(const fs::path& base, const opzioni& o, const std::string& nome, bool r47093) {
  static const std::string linea = reader::componi_righe(scenario::tabella_linea());
  static const std::string treno = reader::componi_righe(scenario::tabella_treno());
  const fs::path d = base / nome;
  fs::create_directories(d);
  caso c;
  c.nome = nome;
  if (r47093) {
    fs::copy_file(o.builder, d / "R47093");
    c.build = {(d / "R47093").string()};
  } else {
    c.build = {o.tool, "build", "--out", d.string(),
               "--force"};  // the floor program wrote its own texts there
  }
  c.cartella = d.string();
  c.dir_uscite = d;
  c.prima = {"+" + nomi.linea_txt + ":" + std::to_string(linea.size()),
             "+" + nomi.treno_txt + ":" + std::to_string(treno.size())};
  c.uscite = {nomi.note, nomi.rallentamenti, nomi.scheda};
  c.dopo = {"-" + nomi.linea_txt, "-" + nomi.treno_txt};
  return c;
}

// Every row whose last item is a number gets ".0" after it: a warning (a
// number with a decimal point) on every such row, and nothing else changed
// in what the build reads but those values.
std::string un_avviso_per_riga(const std::string& t) {
  std::string out;
  std::size_t a = 0;
  while (a < t.size()) {
    std::size_t b = t.find('\n', a);
    b = b == std::string::npos ? t.size() : b + 1;
    std::string riga = t.substr(a, b - a);
    std::size_t fine =
        riga.rfind("lunghezza", 0) == 0 ? std::string::npos : riga.find_last_not_of("\r\n");
    const std::size_t virgola = riga.rfind(',');
    if (fine != std::string::npos && virgola != std::string::npos && virgola < fine &&
        riga.find_first_not_of("0123456789 -", virgola + 1) > fine)
      riga.insert(fine + 1, ".0");
    out += riga;
    a = b;
  }
  return out;
}

// A "sabbia" row whose value does not fit its 16 bits (a fault that stops
// both texts) after every `passo`-th line of a train run, `n` times.
std::string cento_fermi(const std::string& t, int n) {
  std::size_t righe = 0;
  for (char c : t) righe += c == '\n';
  const std::size_t passo = std::max<std::size_t>(1, righe / static_cast<std::size_t>(n + 1));
  std::string out;
  std::size_t a = 0, contate = 0;
  int messe = 0;
  while (a < t.size()) {
    std::size_t b = t.find('\n', a);
    b = b == std::string::npos ? t.size() : b + 1;
    out += t.substr(a, b - a);
    if (++contate % passo == 0 && messe < n && contate > 2) {
      out += "sabbia, 70000\r\n";
      ++messe;
    }
    a = b;
  }
  return out;
}

std::vector<caso> prepara_casi(const fs::path& base, const opzioni& o) {
  std::vector<caso> casi;
  // Route length at full density, then fewer rows at the longest route.
  for (std::int32_t l : {125000, 250000, 500000, 1000000}) {
    const banco::scenario_sintetico sc = banco::genera(l, 1);
    casi.push_back(compile(base, o.tool, "L" + std::to_string(l), sc.linea, sc.treno));
  }
  for (int passo : {8, 4, 2}) {
    const banco::scenario_sintetico sc = banco::genera(1000000, passo);
    casi.push_back(
        compile(base, o.tool, "L1000000_rows/" + std::to_string(passo), sc.linea, sc.treno));
  }
  // check: clean, with a hundred faults that stop the texts, and with one
  // warning on every row whose last item is a number, at two route lengths.
  {
    const banco::scenario_sintetico sc = banco::genera(1000000, 1);
    const caso pulito = check(base, o.tool, "L1000000", sc.linea, sc.treno);
    casi.push_back(pulito);
    casi.push_back(contro(
        check(base, o.tool, "L1000000_100_faults", sc.linea, cento_fermi(sc.treno, 100)), pulito));
    casi.push_back(contro(check(base, o.tool, "L1000000_warning_per_row",
                                un_avviso_per_riga(sc.linea), un_avviso_per_riga(sc.treno)),
                          pulito));
    const banco::scenario_sintetico corto = banco::genera(100000, 1);
    const caso corto_pulito = check(base, o.tool, "L100000", corto.linea, corto.treno);
    casi.push_back(corto_pulito);
    casi.push_back(contro(check(base, o.tool, "L100000_warning_per_row",
                                un_avviso_per_riga(corto.linea), un_avviso_per_riga(corto.treno)),
                          corto_pulito));
  }
  casi.push_back(incorporato(base, o, "R47093", true));
  casi.push_back(incorporato(base, o, "tool build", false));
  // One long row in the line description's body, of growing length.
  for (std::size_t mb : {6, 12, 25, 50}) {
    const std::size_t byte = mb == 6 ? (25u << 20) / 4 : mb == 12 ? (25u << 20) / 2 : mb << 20;
    const std::string linea = "[generale]\r\nlunghezza percorso, 5000\r\n[curve]\r\n" +
                              std::string(byte, 'x') + "\r\n[fine]\r\n";
    const std::string nome = "riga_" + std::to_string(byte >> 10) + "KiB";
    casi.push_back(compile(base, o.tool, nome, linea, "[generale]\r\n[fine]\r\n"));
    if (mb == 50) casi.push_back(check(base, o.tool, nome, linea, "[generale]\r\n[fine]\r\n"));
  }
  return casi;
}

// sb_pavimento's command for a case: the files the build wrote, with their
// sizes, in the build's order.
std::vector<std::string> comando_pavimento(const caso& c, const std::string& floor) {
  std::vector<std::string> pav = {floor, c.dir_uscite.string()};
  pav.insert(pav.end(), c.prima.begin(), c.prima.end());
  for (const auto& f : c.uscite)
    pav.push_back("+" + f + ":" + std::to_string(fs::file_size(c.dir_uscite / f)));
  pav.insert(pav.end(), c.dopo.begin(), c.dopo.end());
  for (const auto& f : {nomi.piano, nomi.record, nomi.celle}) {
    if (c.scrive && std::find(c.uscite.begin(), c.uscite.end(), f) == c.uscite.end())
      pav.push_back("+" + f + ":" + std::to_string(fs::file_size(c.dir_uscite / f)));
  }
  return pav;
}

// Times a case against its floor, pair by pair, and prints its line; false
// when either ends as it must not.
bool misura_caso(const caso& c, const std::string& floor, int coppie) {
  // A first run says what the build writes, and checks it ends as it must;
  // when it does not, it runs once more with its messages shown. The timed
  // runs show none: they would bury the table.
  misura m = esegui(c.build, c.cartella, true);
  if (std::find(c.stati_ok.begin(), c.stati_ok.end(), m.stato) == c.stati_ok.end()) {
    esegui(c.build, c.cartella, false);
    std::fprintf(stderr, "%s: the build ended with status %d\n", c.nome.c_str(), m.stato);
    return false;
  }
  const std::vector<std::string> pav = comando_pavimento(c, floor);
  const bool con_riferimento = !c.riferimento.empty();
  std::vector<double> tb, tp, rapporti, cb, cp, tr, rapporti_r;
  long kb_b = 0, kb_p = 0;
  for (int i = 0; i < coppie; ++i) {
    misura b, p, r;
    if (i % 2 == 0) {
      b = esegui(c.build, c.cartella, true);
      p = esegui(pav, c.cartella);
      if (con_riferimento) r = esegui(c.riferimento, c.cartella_riferimento, true);
    } else {
      if (con_riferimento) r = esegui(c.riferimento, c.cartella_riferimento, true);
      p = esegui(pav, c.cartella);
      b = esegui(c.build, c.cartella, true);
    }
    if (con_riferimento) {
      tr.push_back(r.ms);
      rapporti_r.push_back(b.ms / r.ms);
    }
    if (p.stato != 0) {
      std::fprintf(stderr, "%s: the floor ended with status %d\n", c.nome.c_str(), p.stato);
      return false;
    }
    tb.push_back(b.ms);
    tp.push_back(p.ms);
    rapporti.push_back(b.ms / p.ms);
    cb.push_back(b.cpu_ms);
    cp.push_back(p.cpu_ms);
    kb_b = std::max(kb_b, b.max_kb);
    kb_p = std::max(kb_p, p.max_kb);
  }
  std::printf("%-22s %9.2f %9.2f %7.3f %7.3f %9.2f %9.2f %9.2f %9.2f\n", c.nome.c_str(),
              mediana(tb), mediana(tp), mediana(tb) / mediana(tp), mediana(rapporti), mediana(cb),
              mediana(cp), kb_b / 1024.0, kb_p / 1024.0);
  if (con_riferimento) {
    std::printf("  against %s in the same pairs: %.2f ms, ratio %.3f (pairs %.3f)\n",
                c.nome_riferimento.c_str(), mediana(tr), mediana(tb) / mediana(tr),
                mediana(rapporti_r));
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  opzioni o;
  if (!leggi_opzioni(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: sb_processi --tool PATH --builder PATH --floor PATH --dir DIR [--pairs N] "
                 "[--filter TEXT]\n");
    return 64;
  }
  const fs::path base = fs::path(o.dir) / ("sb-processi-" + std::to_string(::getpid()));
  fs::create_directories(base);
  const std::vector<caso> casi = prepara_casi(base, o);
  // What this process holds when it starts the others (see esegui).
  ::malloc_trim(0);

  std::printf("%-22s %9s %9s %7s %7s %9s %9s %9s %9s\n", "case", "build_ms", "floor_ms", "ratio",
              "r_pair", "b_cpu_ms", "f_cpu_ms", "build_MiB", "floor_MiB");
  for (const caso& c : casi) {
    if (!o.filtro.empty() && c.nome.find(o.filtro) == std::string::npos) continue;
    if (!misura_caso(c, o.floor, o.coppie)) return 1;
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
