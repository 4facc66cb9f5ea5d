// The author's guide stays true: docs/authoring.md is read for its marked
// blocks, and each is compared with what it claims to show.
//
//   <!-- guide-file: NAME -->       the fenced block that follows is the text
//                                   docs/examples/NAME (Windows-1252, CR LF)
//   <!-- guide-run -->              the fenced block that follows is a
//   <!-- guide-run: exit N -->      terminal session: lines "$ COMMAND" and,
//                                   after each, what it prints (stdout and
//                                   stderr together); every command must end
//                                   with status 0, the block's last with N
//                                   when the marker says so
//
// The sessions run one after another, in the order of the guide, with
// /bin/sh in one folder that starts as a copy of docs/examples, with the
// built scenario-tool first on the PATH: as a reader following the guide.
// Besides, every code span in a paragraph that begins with "Example:" or
// "Examples:" must be a whole line of one of the embedded scenario texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checks/controllo.hpp"
#include "model/codepage.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path docs = SB_DOCS;
const fs::path esempi = docs / "examples";

std::vector<std::string> dividi(const std::string& t, const std::string& sep) {
  std::vector<std::string> v;
  std::size_t i = 0;
  for (;;) {
    std::size_t k = t.find(sep, i);
    if (k == std::string::npos) {
      v.push_back(t.substr(i));
      return v;
    }
    v.push_back(t.substr(i, k - i));
    i = k + sep.size();
  }
}

std::string unisci(const std::vector<std::string>& linee) {
  std::string t;
  for (const std::string& l : linee) t += l + "\n";
  return t;
}

struct blocco {
  std::string tipo;       // "file" or "run"
  std::string argomento;  // what follows the colon, trimmed
  int riga = 0;           // line of the marker in the guide
  std::vector<std::string> linee;
};

// The marked blocks of the guide, in order. A marker not followed by a
// fenced block is a fault of the guide.
std::vector<blocco> blocchi_marcati(const std::vector<std::string>& guida) {
  std::vector<blocco> v;
  for (std::size_t i = 0; i < guida.size(); ++i) {
    const std::string& l = guida[i];
    const std::string apre = "<!-- guide-";
    if (l.rfind(apre, 0) != 0 || l.size() < apre.size() + 4 || l.substr(l.size() - 4) != " -->")
      continue;
    std::string dentro = l.substr(apre.size(), l.size() - apre.size() - 4);
    blocco b;
    b.riga = static_cast<int>(i) + 1;
    std::size_t due_punti = dentro.find(':');
    b.tipo = dentro.substr(0, due_punti);
    if (due_punti != std::string::npos) {
      b.argomento = dentro.substr(due_punti + 1);
      b.argomento.erase(0, b.argomento.find_first_not_of(' '));
    }
    if (i + 1 >= guida.size() || guida[i + 1].rfind("```", 0) != 0) {
      ADD_FAILURE() << "authoring.md:" << b.riga
                    << ": the marker is not followed by a fenced block";
      continue;
    }
    std::size_t j = i + 2;
    while (j < guida.size() && guida[j] != "```") b.linee.push_back(guida[j++]);
    if (j == guida.size())
      ADD_FAILURE() << "authoring.md:" << b.riga << ": the fenced block is not closed";
    v.push_back(b);
    i = j;
  }
  return v;
}

std::vector<std::string> guida() {
  std::string t = prova::leggi_file(docs / "authoring.md");
  std::vector<std::string> linee = dividi(t, "\n");
  if (!linee.empty() && linee.back().empty()) linee.pop_back();
  return linee;
}

// A text as the builder writes it: every line ends with CR LF, no lone CR or
// LF, and nothing that looks like UTF-8. Returns its lines, in UTF-8.
std::optional<std::vector<std::string>> righe_cp1252(const std::string& nome,
                                                     const std::string& byte) {
  if (byte.size() < 2 || byte.substr(byte.size() - 2) != "\r\n") return std::nullopt;
  std::vector<std::string> linee = dividi(byte.substr(0, byte.size() - 2), "\r\n");
  for (const std::string& l : linee) {
    if (l.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  }
  // The warnings of the text itself (the encoding among them), read beside
  // a stand-in for the other text: a route of the greatest length, or a
  // train run with no rows.
  const bool linea = nome.find("_linea") != std::string::npos;
  checks::testi_autore t;
  t.linea = {true, true, linea ? byte : "[generale]\r\nlunghezza percorso, 1000000\r\n[curve]\r\n",
             false};
  t.treno = {true, true, linea ? "[generale]\r\n" : byte, false};
  const model::testo_sorgente proprio =
      linea ? model::testo_sorgente::linea : model::testo_sorgente::treno;
  for (const model::diagnostica& d : checks::controlla(t).diagnostiche) {
    if (d.testo == proprio && d.grav == model::gravita::avviso) return std::nullopt;
  }
  for (std::string& l : linee) l = model::cp1252_a_utf8(l);
  return linee;
}

TEST(Guida, ITestiDegliEsempiSonoComeLiScriveIlBuilder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(esempi)) {
    if (e.path().extension() != ".txt") continue;
    ++n;
    EXPECT_TRUE(righe_cp1252(e.path().filename().string(), prova::leggi_file(e.path())))
        << e.path() << ": not Windows-1252 text with CR LF line ends";
  }
  EXPECT_GT(n, 0) << "no texts in " << esempi;
}

TEST(Guida, ITestiMostratiSonoQuelliDegliEsempi) {
  std::set<std::string> mostrati;
  for (const blocco& b : blocchi_marcati(guida())) {
    if (b.tipo != "file") continue;
    mostrati.insert(b.argomento);
    auto linee = righe_cp1252(b.argomento, prova::leggi_file(esempi / b.argomento));
    ASSERT_TRUE(linee) << "authoring.md:" << b.riga << ": docs/examples/" << b.argomento
                       << " is missing or not Windows-1252 with CR LF";
    EXPECT_EQ(unisci(b.linee), unisci(*linee)) << "authoring.md:" << b.riga << ": " << b.argomento;
  }
  // The walk-through shows both texts of its line.
  EXPECT_EQ(mostrati, (std::set<std::string>{"VALLETTA_linea.txt", "VALLETTA_R90001-.txt"}));
}

TEST(Guida, IComandiStampanoCioCheLaGuidaMostra) {
  prova::cartella_temporanea cartella;
  for (const auto& e : fs::directory_iterator(esempi))
    fs::copy(e.path(), cartella.path() / e.path().filename());
  const std::string bin = fs::path(SB_TOOL_PATH).parent_path().string();

  int sessioni = 0;
  for (const blocco& b : blocchi_marcati(guida())) {
    if (b.tipo != "run") continue;
    ++sessioni;
    int uscita_attesa = 0;
    if (!b.argomento.empty()) {
      ASSERT_EQ(b.argomento.rfind("exit ", 0), 0u)
          << "authoring.md:" << b.riga << ": unknown marker argument";
      uscita_attesa = std::stoi(b.argomento.substr(5));
    }
    // Commands with the lines they print.
    std::vector<std::pair<std::string, std::vector<std::string>>> comandi;
    for (const std::string& l : b.linee) {
      if (l.rfind("$ ", 0) == 0) {
        comandi.push_back({l.substr(2), {}});
      } else {
        ASSERT_FALSE(comandi.empty())
            << "authoring.md:" << b.riga << ": output before the first command";
        comandi.back().second.push_back(l);
      }
    }
    ASSERT_FALSE(comandi.empty()) << "authoring.md:" << b.riga << ": a session without a command";
    for (std::size_t k = 0; k < comandi.size(); ++k) {
      const auto& [comando, attese] = comandi[k];
      const std::string script =
          "PATH='" + bin + "':\"$PATH\"; export PATH; { " + comando + "\n} 2>&1";
      std::string out;
      int uscita = prova::esegui("/bin/sh", {"-c", script}, &out, nullptr, cartella.str());
      const int attesa = k + 1 == comandi.size() ? uscita_attesa : 0;
      EXPECT_EQ(uscita, attesa) << "authoring.md:" << b.riga << ": $ " << comando << "\n" << out;
      EXPECT_EQ(out, unisci(attese)) << "authoring.md:" << b.riga << ": $ " << comando;
    }
  }
  EXPECT_GT(sessioni, 0) << "no guide-run blocks found";
}

// The code spans of the "Example:" paragraphs, each with its guide line.
std::vector<std::pair<int, std::string>> righe_di_esempio(const std::vector<std::string>& g) {
  std::vector<std::pair<int, std::string>> v;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].rfind("Example: ", 0) != 0 && g[i].rfind("Examples: ", 0) != 0) continue;
    std::string paragrafo;
    std::size_t j = i;
    for (; j < g.size() && !g[j].empty(); ++j) paragrafo += g[j] + "\n";
    std::size_t a = 0;
    while ((a = paragrafo.find('`', a)) != std::string::npos) {
      std::size_t z = paragrafo.find('`', a + 1);
      if (z == std::string::npos) break;
      v.push_back({static_cast<int>(i) + 1, paragrafo.substr(a + 1, z - a - 1)});
      a = z + 1;
    }
    i = j;
  }
  return v;
}

TEST(Guida, GliEsempiDelRiferimentoSonoRigheDelloScenarioIncluso) {
  std::set<std::string> righe;
  for (auto tabella : {scenario::tabella_linea(), scenario::tabella_treno()}) {
    for (const std::string& l : dividi(reader::componi_righe(tabella), "\r\n"))
      righe.insert(model::cp1252_a_utf8(l));
  }
  auto esempi_guida = righe_di_esempio(guida());
  EXPECT_FALSE(esempi_guida.empty()) << "no Example paragraphs found";
  for (const auto& [riga, testo] : esempi_guida) {
    EXPECT_TRUE(righe.count(testo))
        << "authoring.md:" << riga << ": `" << testo << "` is not a row of the embedded texts";
  }
}

}  // namespace
