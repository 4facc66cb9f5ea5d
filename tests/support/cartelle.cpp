/*
 * Snapshots a folder's top level as a map from names to bytes, seeds it with recognisable earlier
 * files, and checks a snapshot taken after a failed run. The snapshot before (prima), the snapshot
 * after (dopo) and the bytes a whole run would write (nuovo) are compared. A fault test calls
 * semina, then fotografa, lets the run fail, calls fotografa again and passes all three maps to
 * controlla_cartella.
 */
#include "support/cartelle.hpp"

#include <gtest/gtest.h>

#include "build/build.hpp"
#include "support/fixture.hpp"

namespace prova {
namespace {
// Computed once from the default scenario name and code, so both name lists below match what a
// default build writes.
const build::nomi_file nomi = build::nomi(build::nome_predefinito, build::codice_predefinito);
}  // namespace

istantanea fotografa(const std::filesystem::path& d) {
  istantanea f;
  // Only the top level is read: a subfolder is compared only by its marker, never by its contents.
  for (const auto& e : std::filesystem::directory_iterator(d)) {
    const std::string nome = e.path().filename().string();
    f[nome] = e.is_directory() ? marca_cartella : leggi_file(e.path());
  }
  return f;
}

std::vector<std::string> nomi_uscite() { return {nomi.piano, nomi.record, nomi.celle}; }
std::vector<std::string> nomi_build() {
  return {nomi.linea_txt, nomi.treno_txt, nomi.note,   nomi.rallentamenti,
          nomi.scheda,    nomi.piano,     nomi.record, nomi.celle};
}

void semina(const std::filesystem::path& d, const std::vector<std::string>& nomi_file) {
  for (const auto& n : nomi_file) scrivi_file(d / n, "earlier " + n);
  scrivi_file(d / "altro.txt", "not ours");
}

void controlla_cartella(const istantanea& prima, const istantanea& dopo, const istantanea& nuovo,
                        const std::string& colpito) {
  for (const auto& [nome, byte] : dopo) {
    SCOPED_TRACE(nome);
    EXPECT_EQ(nome.find(".tmp-"), std::string::npos) << "temporary file left behind";
    auto p = prima.find(nome);
    auto n = nuovo.find(nome);
    // ASSERT leaves the whole function at the first file no run writes, so the remaining checks
    // are skipped.
    ASSERT_TRUE(p != prima.end() || n != nuovo.end()) << "a file no run writes";
    const bool come_prima = p != prima.end() && p->second == byte;
    const bool come_nuovo = n != nuovo.end() && n->second == byte;
    EXPECT_TRUE(come_prima || come_nuovo)
        << "neither the earlier content nor this run's (" << byte.size() << " bytes)";
  }
  if (!colpito.empty()) {
    auto p = prima.find(colpito);
    auto d = dopo.find(colpito);
    // A failed file that did not exist before must still be absent; one that did exist must keep
    // its earlier bytes exactly.
    if (p == prima.end()) {
      EXPECT_EQ(d, dopo.end()) << colpito << " appeared although writing it failed";
    } else {
      ASSERT_NE(d, dopo.end()) << colpito << " is gone";
      EXPECT_TRUE(d->second == p->second)
          << colpito << " changed although writing it failed (" << d->second.size() << " bytes, "
          << p->second.size() << " before)";
    }
  }
  // altro.txt is checked only when the earlier snapshot had it, that is, when the folder was
  // seeded.
  auto altro = dopo.find("altro.txt");
  if (prima.count("altro.txt")) {
    ASSERT_NE(altro, dopo.end());
    EXPECT_EQ(altro->second, "not ours");
  }
}

}  // namespace prova
