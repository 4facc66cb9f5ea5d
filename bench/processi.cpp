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
  double cpu_ms = 0;  // user and system time: what a busy machine adds to the wall time is not in it
  long max_kb = 0;
  int stato = -1;
};

// `muto`: its standard error goes nowhere too (check's report of thousands
// of diagnostics).
misura esegui(const std::vector<std::string>& args, const std::string& cartella, bool muto = false) {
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
  auto ms = [](const timeval& t) { return 1000.0 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1000.0; };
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
  std::vector<std::string> build;   // the command
  std::string cartella;             // where it runs
  std::vector<std::string> pavimento;  // sb_pavimento's operations
  std::vector<std::string> uscite;  // the files it writes, in order (for the floor)
  std::vector<std::string> prima;   // floor operations before the outputs
  std::vector<std::string> dopo;    // …and the deletions between
  fs::path dir_uscite;
  std::vector<int> stati_ok = {0};
  bool scrive = true;  // false for check, which writes nothing: its floor is a process that writes nothing
};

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
    std::size_t fine = riga.rfind("lunghezza", 0) == 0 ? std::string::npos : riga.find_last_not_of("\r\n");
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

}  // namespace

int main(int argc, char** argv) {
  std::string tool, builder, floor, dir, filtro;
  int coppie = 30;
  for (int k = 1; k + 1 < argc; k += 2) {
    const std::string a = argv[k], v = argv[k + 1];
    if (a == "--tool") tool = v;
    else if (a == "--builder") builder = v;
    else if (a == "--floor") floor = v;
    else if (a == "--dir") dir = v;
    else if (a == "--pairs") coppie = std::stoi(v);
    else if (a == "--filter") filtro = v;
  }
  if (tool.empty() || builder.empty() || floor.empty() || dir.empty()) {
    std::fprintf(stderr, "usage: sb_processi --tool PATH --builder PATH --floor PATH --dir DIR [--pairs N] [--filter TEXT]\n");
    return 64;
  }
  tool = fs::absolute(tool).string();
  builder = fs::absolute(builder).string();
  floor = fs::absolute(floor).string();
  const fs::path base = fs::path(dir) / ("sb-processi-" + std::to_string(::getpid()));
  fs::create_directories(base);
  const build::nomi_file n = build::nomi(build::nome_predefinito, build::codice_predefinito);
  const std::string linea_emb = reader::componi_righe(scenario::tabella_linea());
  const std::string treno_emb = reader::componi_righe(scenario::tabella_treno());

  std::vector<caso> casi;
  auto compile = [&](const std::string& nome, const std::string& linea, const std::string& treno) {
    std::string cartella = nome;
    std::replace(cartella.begin(), cartella.end(), '/', '_');
    const fs::path d = base / cartella;
    fs::create_directories(d / "in");
    fs::create_directories(d / "out");
    scrivi(d / "in" / "linea.txt", linea);
    scrivi(d / "in" / "corsa.txt", treno);
    caso c;
    c.nome = "compile " + nome;
    c.build = {tool, "compile", "--line", (d / "in" / "linea.txt").string(), "--run", (d / "in" / "corsa.txt").string(),
               "--out", (d / "out").string()};
    c.cartella = d.string();
    c.dir_uscite = d / "out";
    c.uscite = {n.piano, n.record, n.celle};
    c.stati_ok = {0, 1};
    casi.push_back(c);
  };
  // Route length at full density, then fewer rows at the longest route.
  for (std::int32_t l : {125000, 250000, 500000, 1000000}) {
    const banco::scenario_sintetico sc = banco::genera(l, 1);
    compile("L" + std::to_string(l), sc.linea, sc.treno);
  }
  for (int passo : {8, 4, 2}) {
    const banco::scenario_sintetico sc = banco::genera(1000000, passo);
    compile("L1000000_rows/" + std::to_string(passo), sc.linea, sc.treno);
  }
  // check: clean, with a hundred faults that stop the texts, and with one
  // warning on every row whose last item is a number, at two route lengths.
  auto check = [&](const std::string& nome, const std::string& linea, const std::string& treno) {
    std::string cartella = "check_" + nome;
    std::replace(cartella.begin(), cartella.end(), '/', '_');
    const fs::path d = base / cartella;
    fs::create_directories(d / "in");
    scrivi(d / "in" / "linea.txt", linea);
    scrivi(d / "in" / "corsa.txt", treno);
    caso c;
    c.nome = "check " + nome;
    c.build = {tool, "check", "--line", (d / "in" / "linea.txt").string(), "--run", (d / "in" / "corsa.txt").string()};
    c.cartella = d.string();
    c.dir_uscite = d;
    c.stati_ok = {0, 1};
    c.scrive = false;
    casi.push_back(c);
  };
  {
    const banco::scenario_sintetico sc = banco::genera(1000000, 1);
    check("L1000000", sc.linea, sc.treno);
    check("L1000000_100_faults", sc.linea, cento_fermi(sc.treno, 100));
    check("L1000000_warning_per_row", un_avviso_per_riga(sc.linea), un_avviso_per_riga(sc.treno));
    const banco::scenario_sintetico corto = banco::genera(100000, 1);
    check("L100000", corto.linea, corto.treno);
    check("L100000_warning_per_row", un_avviso_per_riga(corto.linea), un_avviso_per_riga(corto.treno));
  }
  // The embedded build: texts and documents written, texts read and deleted, outputs.
  auto incorporato = [&](const std::string& nome, bool r47093) {
    const fs::path d = base / nome;
    fs::create_directories(d);
    caso c;
    c.nome = nome;
    if (r47093) {
      fs::copy_file(builder, d / "R47093");
      c.build = {(d / "R47093").string()};
    } else {
      c.build = {tool, "build", "--out", d.string(), "--force"};  // the floor program wrote its own texts there
    }
    c.cartella = d.string();
    c.dir_uscite = d;
    c.prima = {"+" + n.linea_txt + ":" + std::to_string(linea_emb.size()),
               "+" + n.treno_txt + ":" + std::to_string(treno_emb.size())};
    c.uscite = {n.note, n.rallentamenti, n.scheda};
    c.dopo = {"-" + n.linea_txt, "-" + n.treno_txt};
    casi.push_back(c);
  };
  incorporato("R47093", true);
  incorporato("tool build", false);
  // One long row in the line description's body, of growing length.
  for (std::size_t mb : {6, 12, 25, 50}) {
    const std::size_t byte = mb == 6 ? (25u << 20) / 4 : mb == 12 ? (25u << 20) / 2 : mb << 20;
    std::string linea = "[generale]\r\nlunghezza percorso, 5000\r\n[curve]\r\n" + std::string(byte, 'x') + "\r\n[fine]\r\n";
    compile("riga_" + std::to_string(byte >> 10) + "KiB", linea, "[generale]\r\n[fine]\r\n");
    if (mb == 50) check("riga_" + std::to_string(byte >> 10) + "KiB", linea, "[generale]\r\n[fine]\r\n");
  }
  // What this process holds when it starts the others (see esegui).
  ::malloc_trim(0);

  std::printf("%-22s %9s %9s %7s %7s %9s %9s %9s %9s\n", "case", "build_ms", "floor_ms", "ratio", "r_pair", "b_cpu_ms",
              "f_cpu_ms", "build_MiB", "floor_MiB");
  for (caso& c : casi) {
    if (!filtro.empty() && c.nome.find(filtro) == std::string::npos) continue;
    // A first run says what the build writes, and checks it ends as it must.
    misura m = esegui(c.build, c.cartella, !c.scrive);
    if (std::find(c.stati_ok.begin(), c.stati_ok.end(), m.stato) == c.stati_ok.end()) {
      std::fprintf(stderr, "%s: the build ended with status %d\n", c.nome.c_str(), m.stato);
      return 1;
    }
    std::vector<std::string> pav = {floor, c.dir_uscite.string()};
    pav.insert(pav.end(), c.prima.begin(), c.prima.end());
    for (const auto& f : c.uscite) pav.push_back("+" + f + ":" + std::to_string(fs::file_size(c.dir_uscite / f)));
    pav.insert(pav.end(), c.dopo.begin(), c.dopo.end());
    for (const auto& f : {n.piano, n.record, n.celle}) {
      if (c.scrive && std::find(c.uscite.begin(), c.uscite.end(), f) == c.uscite.end())
        pav.push_back("+" + f + ":" + std::to_string(fs::file_size(c.dir_uscite / f)));
    }
    std::vector<double> tb, tp, rapporti, cb, cp;
    long kb_b = 0, kb_p = 0;
    for (int i = 0; i < coppie; ++i) {
      misura b, p;
      if (i % 2 == 0) {
        b = esegui(c.build, c.cartella, !c.scrive);
        p = esegui(pav, c.cartella);
      } else {
        p = esegui(pav, c.cartella);
        b = esegui(c.build, c.cartella, !c.scrive);
      }
      if (p.stato != 0) {
        std::fprintf(stderr, "%s: the floor ended with status %d\n", c.nome.c_str(), p.stato);
        return 1;
      }
      tb.push_back(b.ms);
      tp.push_back(p.ms);
      rapporti.push_back(b.ms / p.ms);
      cb.push_back(b.cpu_ms);
      cp.push_back(p.cpu_ms);
      kb_b = std::max(kb_b, b.max_kb);
      kb_p = std::max(kb_p, p.max_kb);
    }
    std::printf("%-22s %9.2f %9.2f %7.3f %7.3f %9.2f %9.2f %9.2f %9.2f\n", c.nome.c_str(), mediana(tb), mediana(tp),
                mediana(tb) / mediana(tp), mediana(rapporti), mediana(cb), mediana(cp), kb_b / 1024.0, kb_p / 1024.0);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
