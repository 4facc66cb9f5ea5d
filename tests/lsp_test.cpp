// The language server: its framing, the conversion between the editor's
// UTF-8 and UTF-16 columns and the texts' Windows-1252 bytes, and the
// protocol as a client meets it (life cycle, errors, diagnostics at their
// lines, hovers, completion, outline).
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "checks/avvisi.hpp"
#include "checks/presentazione.hpp"
#include "lsp/analisi.hpp"
#include "lsp/anteprima.hpp"
#include "lsp/completamento.hpp"
#include "lsp/cornice.hpp"
#include "lsp/diagnostiche.hpp"
#include "lsp/hover.hpp"
#include "lsp/pieghe.hpp"
#include "lsp/righe.hpp"
#include "lsp/server.hpp"
#include "lsp/simboli.hpp"
#include "lsp/suggerimenti.hpp"
#include "lsp/testo.hpp"
#include "reader/generi.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "support/fixture.hpp"

namespace {

using nlohmann::json;
using namespace tool::lsp;

// ---------------------------------------------------------------- framing

struct caso_cornice {
  const char* nome;
  std::string flusso;
  std::vector<esito_cornice> attesi;  // one per read, then `fine`
  std::vector<std::string> corpi;     // the bodies read, in order
  // The stream starts with a body one byte over the limit, made when the case
  // runs: every test program would otherwise build its 64 MiB at start-up.
  bool dopo_corpo_troppo_grande = false;
};

std::string corpo_troppo_grande() {
  return "Content-Length: " + std::to_string(corpo_massimo + 1) + "\r\n\r\n" +
         std::string(corpo_massimo + 1, ' ');
}

void PrintTo(const caso_cornice& c, std::ostream* os) { *os << c.nome; }

class Cornice : public testing::TestWithParam<caso_cornice> {};

TEST_P(Cornice, LetturaComeAttesa) {
  const caso_cornice& c = GetParam();
  std::istringstream in(c.dopo_corpo_troppo_grande ? corpo_troppo_grande() + c.flusso : c.flusso);
  std::vector<std::string> corpi;
  for (esito_cornice atteso : c.attesi) {
    std::string corpo, motivo;
    esito_cornice e = leggi_messaggio(in, corpo, motivo);
    ASSERT_EQ(e, atteso) << motivo;
    if (e == esito_cornice::messaggio) corpi.push_back(corpo);
    if (e == esito_cornice::errata) {
      EXPECT_FALSE(motivo.empty());
    }
  }
  EXPECT_EQ(corpi, c.corpi);
}

INSTANTIATE_TEST_SUITE_P(
    Lsp, Cornice,
    testing::Values(
        caso_cornice{"due_messaggi",
                     incornicia("{}") + incornicia("[1]"),
                     {esito_cornice::messaggio, esito_cornice::messaggio, esito_cornice::fine},
                     {"{}", "[1]"}},
        caso_cornice{"intestazioni_varie",
                     "content-length:  2\r\nContent-Type: application/vscode-jsonrpc; "
                     "charset=utf-8\r\n\r\n{}",
                     {esito_cornice::messaggio, esito_cornice::fine},
                     {"{}"}},
        caso_cornice{"solo_lf", "Content-Length: 2\n\n{}", {esito_cornice::messaggio}, {"{}"}},
        caso_cornice{"senza_lunghezza_poi_buono",
                     "Content-Type: x\r\n\r\n" + incornicia("{}"),
                     {esito_cornice::errata, esito_cornice::messaggio},
                     {"{}"}},
        caso_cornice{"lunghezza_non_numero",
                     "Content-Length: 1e3\r\n\r\n" + incornicia("{}"),
                     {esito_cornice::errata, esito_cornice::messaggio},
                     {"{}"}},
        caso_cornice{
            "lunghezza_negativa", "Content-Length: -5\r\n\r\n", {esito_cornice::errata}, {}},
        caso_cornice{"riga_enorme",
                     std::string(20000, 'x') + "\r\n\r\n" + incornicia("{}"),
                     {esito_cornice::errata, esito_cornice::messaggio},
                     {"{}"}},
        // Refused before a byte of it is read: a length of a terabyte must
        // not swallow the messages after it.
        caso_cornice{
            "corpo_troppo_grande", incornicia("{}"), {esito_cornice::troppo_grande}, {}, true},
        caso_cornice{"lunghezza_enorme",
                     "Content-Length: 1000000000000\r\n\r\n" + incornicia("{}"),
                     {esito_cornice::troppo_grande},
                     {}},
        caso_cornice{"corpo_tronco", "Content-Length: 10\r\n\r\n{}", {esito_cornice::fine}, {}},
        caso_cornice{"flusso_vuoto", "", {esito_cornice::fine}, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// ------------------------------------------------------- text conversion

TEST(LspTesto, OgniCarattereUnByteEColonneUtf16) {
  // "è" is two UTF-8 bytes and one byte 0xE8; the emoji is four UTF-8 bytes,
  // two UTF-16 code units, and "?" in the code page.
  testo_documento d = testo_documento::da_utf8(
      "a\xC3\xA8"
      "b\r\nx\xF0\x9F\x98\x80y,z\nlast\rcr");
  EXPECT_EQ(d.byte(),
            "a\xE8"
            "b\r\nx?y,z\nlast\rcr");
  ASSERT_EQ(d.righe(), 4u);
  EXPECT_EQ(d.riga(1), "x?y,z");
  EXPECT_EQ(d.riga(3), "cr");
  // Byte offsets to line and column.
  EXPECT_EQ(d.a_posizione(2), (posizione{0, 2}));  // "b"
  EXPECT_EQ(d.a_posizione(4), (posizione{0, 3}));  // inside CR LF: the line end
  EXPECT_EQ(d.a_posizione(5), (posizione{1, 0}));
  EXPECT_EQ(d.a_posizione(7), (posizione{1, 3}));  // "y", after two code units
  EXPECT_EQ(d.a_posizione(9), (posizione{1, 5}));  // "z"
  EXPECT_EQ(d.a_posizione(999), (posizione{3, 2}));
  // And back.
  EXPECT_EQ(d.a_offset({1, 3}), 7u);
  EXPECT_EQ(d.a_offset({1, 2}), 6u);    // inside the pair: its byte
  EXPECT_EQ(d.a_offset({1, 50}), 10u);  // past the end of the line: its end
  EXPECT_EQ(d.a_offset({9, 0}), d.byte().size());
}

// CR LF, a lone LF and a lone CR each end one line, also side by side and
// at the end of the text: every byte of a line end is at that line's end.
TEST(LspTesto, FineRigaDiOgniTipo) {
  struct caso {
    std::string_view testo;
    std::vector<std::string_view> righe;
    std::vector<std::size_t> inizi;
  };
  const caso casi[] = {
      {"", {""}, {0}},
      {"\r\n", {"", ""}, {0, 2}},
      {"a\r", {"a", ""}, {0, 2}},
      {"a\r\r\nb", {"a", "", "b"}, {0, 2, 4}},
      {"a\n\rb", {"a", "", "b"}, {0, 2, 3}},
      {"a\n\nb\r\rc\r\n", {"a", "", "b", "", "c", ""}, {0, 2, 3, 5, 6, 9}},
  };
  for (const caso& k : casi) {
    SCOPED_TRACE(testing::PrintToString(std::string(k.testo)));
    const testo_documento d = testo_documento::da_byte(std::string(k.testo));
    ASSERT_EQ(d.righe(), k.righe.size());
    for (std::size_t r = 0; r < k.righe.size(); ++r) {
      EXPECT_EQ(d.riga(r), k.righe[r]);
      EXPECT_EQ(d.inizio_riga(r), k.inizi[r]);
      const std::size_t fine = k.inizi[r] + k.righe[r].size();
      EXPECT_EQ(d.a_offset({r, 99}), fine);
      const std::size_t dopo = r + 1 < k.inizi.size() ? k.inizi[r + 1] : k.testo.size() + 1;
      for (std::size_t o = fine; o < dopo; ++o)
        EXPECT_EQ(d.a_posizione(o), (posizione{r, k.righe[r].size()}));
    }
  }
}

TEST(LspTesto, UriEPercorsi) {
  EXPECT_EQ(uri_a_percorso("file:///tmp/linea%20nuova/a%C3%A8_linea.txt"),
            "/tmp/linea nuova/a\xC3\xA8_linea.txt");
  EXPECT_EQ(uri_a_percorso("file:///c%3A/Treni/x-.txt"), "c:/Treni/x-.txt");
  EXPECT_EQ(uri_a_percorso("file://server/share/x.txt"), "//server/share/x.txt");
  EXPECT_EQ(uri_a_percorso("untitled:Untitled-1"), "");
  EXPECT_EQ(uri_accanto("file:///tmp/d/X_R1-.txt", "LORVENA-CASTIRO _linea.txt"),
            "file:///tmp/d/LORVENA-CASTIRO%20_linea.txt");
  EXPECT_EQ(nome_in("file:///tmp/d/LORVENA-CASTIRO%20_linea.txt"), "LORVENA-CASTIRO _linea.txt");
}

TEST(LspTesto, RiconosceITesti) {
  struct caso {
    const char* nome;
    const char* lingua;
    std::string byte;
    tipo_testo atteso;
  } casi[] = {
      {"A _linea.txt", "", "", tipo_testo::linea},
      {"A _LINEA.TXT", "", "", tipo_testo::linea},
      {"A _R1-.txt", "", "", tipo_testo::treno},
      {"bozza.txt", "scenario-corsa", "", tipo_testo::treno},
      {"bozza.txt", "plaintext", prova::linea_minima(5000), tipo_testo::linea},
      {"bozza.txt", "plaintext", prova::treno_minimo({"segnale, 900, 1,5,6,0,1,0,0,0,0,0"}),
       tipo_testo::treno},
      {"bozza.txt", "plaintext",
       "la lunghezza del percorso, in breve\r\n" + prova::treno_minimo({"velocita, 0, 30"}),
       tipo_testo::treno},
      {"note.txt", "plaintext", "some notes, [generale] perhaps", tipo_testo::nessuno},
      {"note.txt", "plaintext", "no section at all", tipo_testo::nessuno},
  };
  for (const caso& c : casi) EXPECT_EQ(riconosci(c.nome, c.lingua, c.byte), c.atteso) << c.nome;
}

TEST(LspRighe, ItemEPosizione) {
  riga_analizzata r = analizza_riga("  segnale,    3000,   2, 4", tipo_testo::treno);
  ASSERT_NE(r.tipo, nullptr);
  EXPECT_EQ(r.tipo->parola, "segnale");
  EXPECT_EQ(r.posizione, 3000);
  ASSERT_EQ(r.item.size(), 4u);
  EXPECT_EQ(r.item[0].inizio, 2u);
  EXPECT_EQ(r.item[0].fine, 9u);
  EXPECT_EQ(r.item[1].testo, "3000");
  // The compilers' tests: any case for body rows, exact case for the
  // kilometric references.
  EXPECT_NE(analizza_riga("VELOCITA, 0, 30", tipo_testo::treno).tipo, nullptr);
  EXPECT_EQ(analizza_riga("Progressiva chilometrica uno, 0, 0, 0", tipo_testo::linea).tipo,
            nullptr);
  EXPECT_TRUE(analizza_riga("[vel_limite]", tipo_testo::treno).sezione);
  EXPECT_EQ(analizza_riga("segnale, 900", tipo_testo::linea).tipo, nullptr);
}

// The shortest text a keyword pattern of a grammar matches (its first
// alternative of each group, no repeats, "4" for a digit).
std::string campione(std::string_view m) {
  std::string out;
  auto ripetuto = [&](std::size_t i) { return i < m.size() && (m[i] == '*' || m[i] == '?'); };
  for (std::size_t i = 0; i < m.size(); ++i) {
    const char c = m[i];
    if (c == '(') {
      std::size_t j = i + 1, prof = 0, bar = std::string_view::npos;
      for (; j < m.size(); ++j) {
        if (m[j] == '\\') {
          ++j;
          continue;
        }
        if (m[j] == '(') ++prof;
        if (m[j] == ')' && prof-- == 0) break;
        if (m[j] == '|' && prof == 0 && bar == std::string_view::npos) bar = j;
      }
      const std::size_t da = m.substr(i, 3) == "(?:" ? i + 3 : i + 1;
      if (!ripetuto(j + 1)) out += campione(m.substr(da, std::min(bar, j) - da));
      i = ripetuto(j + 1) ? j + 1 : j;
    } else if (c == '[') {
      const std::size_t j = m.find(']', i);
      if (!ripetuto(j + 1)) out += m[i + 1] == '^' ? 'x' : m[i + 1];
      i = ripetuto(j + 1) ? j + 1 : j;
    } else if (c == '\\') {
      const char e = m[i + 1];
      if (!ripetuto(i + 2)) out += e == 's' ? ' ' : e == 'd' ? '4' : e == 'w' ? 'a' : e;
      i += ripetuto(i + 2) ? 2 : 1;
    } else if (!ripetuto(i + 1)) {
      out += c;
    } else {
      ++i;
    }
  }
  return out;
}

// The alternatives of the group of a pattern that opens at `i`, up to its
// closing parenthesis: "a|b(c|d)" gives "a" and "b(c|d)".
std::vector<std::string> alternative_del_gruppo(const std::string& m, std::size_t i) {
  std::size_t profondita = 0;
  std::vector<std::string> alternative(1);
  for (; i < m.size(); ++i) {
    const char c = m[i];
    if (c == '\\' && i + 1 < m.size()) {
      alternative.back() += m.substr(i++, 2);
      continue;
    }
    if (c == ')' && profondita == 0) break;
    if (c == '(') ++profondita;
    if (c == ')') --profondita;
    if (c == '|' && profondita == 0) {
      alternative.emplace_back();
      continue;
    }
    alternative.back() += c;
  }
  return alternative;
}

// The editors' colouring names exactly the table's row kinds: every kind's
// keyword, followed by its items, is coloured as a keyword by its text's
// grammar, and every keyword the grammars name is one of the table's.
TEST(LspRighe, GrammaticheComeLaTabella) {
  const std::filesystem::path cartella =
      std::filesystem::path(SB_DOCS) / ".." / "editors" / "vscode" / "syntaxes";
  struct grammatica {
    const char* file;
    tipo_testo testo;
  } grammatiche[] = {{"scenario-linea.tmLanguage.json", tipo_testo::linea},
                     {"scenario-corsa.tmLanguage.json", tipo_testo::treno}};
  for (const grammatica& g : grammatiche) {
    SCOPED_TRACE(g.file);
    const json j = json::parse(prova::leggi_file(cartella / g.file));
    // The patterns in ECMAScript form: "(?i:" becomes a plain group, and
    // every pattern is matched in any case (the keywords are).
    std::vector<std::string> modelli;
    for (const json& m : j.at("repository").at("righe").at("patterns")) {
      std::string r = m.at("match").get<std::string>();
      for (std::size_t k; (k = r.find("(?i:")) != std::string::npos;) r.replace(k, 4, "(?:");
      modelli.push_back(r);
    }
    std::vector<std::string> parole;
    for (const reader::descrizione_genere& d : reader::generi()) {
      if ((d.sez == reader::sezione::treno) != (g.testo == tipo_testo::treno)) continue;
      parole.emplace_back(d.parola);
      // Every kind's row: its keyword, then its items.
      std::string riga(d.parola);
      for (char w : d.letture) riga += w == 'T' ? ", NOME" : ", 0";
      bool colorata = false;
      for (const std::string& m : modelli) {
        std::smatch x;
        colorata |=
            std::regex_match(riga, x, std::regex(m, std::regex::icase)) && x[2].str() == d.parola;
      }
      EXPECT_TRUE(colorata) << "the grammar does not colour the keyword of: " << riga;
    }
    // Every alternative of a keyword group names a keyword some row kind of
    // the table takes, by the compilers' own test.
    for (std::string m : modelli) {
      const std::size_t a = m.find("((?:");
      ASSERT_NE(a, std::string::npos) << m;
      for (const std::string& alt : alternative_del_gruppo(m, a + 4)) {
        const std::string c = campione(alt);
        bool nota = false;
        for (const reader::descrizione_genere& d : reader::generi()) {
          nota |= (d.sez == reader::sezione::treno) == (g.testo == tipo_testo::treno) && d.prova(c);
        }
        EXPECT_TRUE(nota) << "the grammar names a keyword no row kind of the table takes: " << alt
                          << " ('" << c << "')";
      }
    }
  }
}

// A check's diagnostics as the editor receives them: the item's range in
// UTF-16 columns, the row's first item when no item is named, notes with a
// place as related information (in the other text too), notes without one
// in the message, severities and codes.
TEST(LspDiagnostiche, IntervalliNoteEGravita) {
  coppia c;
  c.proprio = tipo_testo::treno;
  // An emoji (two UTF-16 code units, one byte) before the faulty item.
  c.treno = testo_documento::da_utf8("x\xF0\x9F\x98\x80\r\n[generale]\r\nsegnale,  1510, 1\r\n");
  c.linea = testo_documento::da_byte("[generale]\r\nmontagna, 1000, 2000, 1\r\n");
  c.uri_treno = "file:///d/A_R1-.txt";
  c.uri_linea = "file:///d/A_linea.txt";
  const std::size_t riga = c.treno.byte().find("segnale");
  const std::size_t numero = c.treno.byte().find("1510");
  const std::size_t montagna = c.linea.byte().find("montagna");

  checks::esito_controllo e;
  model::diagnostica d;
  d.codice = model::c_segnale_occupato;
  d.testo = model::testo_sorgente::treno;
  d.riga = {riga, riga + 17};
  d.item = {numero, numero + 4};
  d.messaggio = "signal falls on a cell already taken";
  d.note.push_back(
      {false, "the cell was taken here", model::testo_sorgente::linea, {montagna, montagna + 8}});
  d.note.push_back({true, "move the signal by 50 m", model::testo_sorgente::nessuno, {}});
  e.diagnostiche.push_back(d);
  model::diagnostica w;  // a warning with no item: the row's first item
  w.codice = model::w_non_numero;
  w.grav = model::gravita::avviso;
  w.testo = model::testo_sorgente::treno;
  w.riga = {riga, riga + 17};
  e.diagnostiche.push_back(w);
  model::diagnostica altrove = d;  // a problem of the line description: not here
  altrove.testo = model::testo_sorgente::linea;
  e.diagnostiche.push_back(altrove);

  std::optional<checks::esito_controllo> esito;
  esito.emplace(std::move(e));
  json out = diagnostiche_lsp(c, &*esito, "file:///doc/codes.md");
  ASSERT_EQ(out.size(), 3u) << out.dump();
  EXPECT_EQ(out[0]["codeDescription"]["href"], "file:///doc/codes.md#code-16");
  EXPECT_EQ(out[0]["code"], "16");
  EXPECT_EQ(out[0]["severity"], 1);
  EXPECT_EQ(out[0]["range"],
            json::parse(
                R"({"start": {"line": 2, "character": 10}, "end": {"line": 2, "character": 14}})"));
  EXPECT_EQ(out[0]["message"],
            "signal falls on a cell already taken\nhelp: move the signal by 50 m");
  ASSERT_EQ(out[0]["relatedInformation"].size(), 1u);
  EXPECT_EQ(out[0]["relatedInformation"][0]["location"]["uri"], c.uri_linea);
  EXPECT_EQ(out[0]["relatedInformation"][0]["location"]["range"]["start"],
            json::parse(R"({"line": 1, "character": 0})"));
  EXPECT_EQ(out[0]["relatedInformation"][0]["message"], "the cell was taken here");
  EXPECT_EQ(out[1]["severity"], 2);
  EXPECT_EQ(
      out[1]["range"],
      json::parse(R"({"start": {"line": 2, "character": 0}, "end": {"line": 2, "character": 7}})"));
  // The first line: the emoji counts two columns, and the file will not
  // hold it: a warning at its place, with no code.
  EXPECT_EQ(c.treno.a_posizione(2), (posizione{0, 3}));
  EXPECT_EQ(
      out[2]["range"],
      json::parse(R"({"start": {"line": 0, "character": 1}, "end": {"line": 0, "character": 3}})"));
  EXPECT_NE(out[2]["message"].get<std::string>().find("U+1F600"), std::string::npos);
  EXPECT_FALSE(out[2].contains("code"));
}

// A replacement inside a text with characters outside the Basic
// Multilingual Plane keeps every later column right, in both encodings.
TEST(LspTesto, SostituzioneDopoCaratteriLarghi) {
  for (codifica cod : {codifica::utf16, codifica::utf8}) {
    testo_documento d = testo_documento::da_utf8(
        "a\xF0\x9F\x98\x80"
        "b\r\n\xC3\xA8x\xF0\x9F\x98\x80y",
        cod);
    const std::size_t largo = cod == codifica::utf8 ? 4 : 2;
    // "b" replaced by an emoji and "z": "a😀😀z" on the first line.
    const std::size_t b = d.a_offset({0, 1 + largo});
    EXPECT_EQ(b, 2u);
    d.sostituisci(b, b + 1, testo_documento::da_utf8("\xF0\x9F\x98\x80z", cod));
    EXPECT_EQ(d.byte(), "a??z\r\n\xE8x?y");
    EXPECT_EQ(d.a_posizione(3), (posizione{0, 1 + 2 * largo}));  // "z"
    EXPECT_EQ(d.a_offset({0, 1 + 2 * largo}), 3u);
    // The second line: "è" is one UTF-16 unit, two UTF-8 bytes.
    const std::size_t e = cod == codifica::utf8 ? 2 : 1;
    EXPECT_EQ(d.a_posizione(9), (posizione{1, e + 1 + largo}));  // "y"
    ASSERT_EQ(d.persi().size(), 3u);
    EXPECT_EQ(d.persi()[1].offset, 2u);
    EXPECT_EQ(d.persi()[2].offset, 8u);
  }
  // From a file's bytes: "è" is two UTF-8 bytes, "€" three.
  testo_documento f = testo_documento::da_byte("\xE8\x80x", codifica::utf8);
  EXPECT_EQ(f.a_posizione(2), (posizione{0, 5}));
  EXPECT_EQ(f.a_offset({0, 5}), 2u);
}

// A copy (the analysis's, the worker's) shares the text it was made from:
// an edit of the document afterwards leaves the copy's text, lines and
// lost characters as they were.
TEST(LspTesto, LaCopiaNonVedeLeModifiche) {
  testo_documento d = testo_documento::da_utf8(
      "ab\r\n\xF0\x9F\x98\x80"
      "c\r\n");
  const testo_documento copia = d;
  d.sostituisci(1, 1, testo_documento::da_utf8("x\r\ny"));
  EXPECT_EQ(d.byte(), "ax\r\nyb\r\n?c\r\n");
  EXPECT_EQ(d.righe(), 4u);
  EXPECT_EQ(copia.byte(), "ab\r\n?c\r\n");
  EXPECT_EQ(copia.righe(), 3u);
  EXPECT_EQ(copia.riga(1), "?c");
  ASSERT_EQ(copia.persi().size(), 1u);
  EXPECT_EQ(copia.persi()[0].offset, 4u);
  EXPECT_EQ(copia.a_posizione(5), (posizione{1, 2}));  // "c", after a character of two units
}

// The edit each kind of certain fix makes, from the diagnostic's own help.
TEST(LspCorrezioni, DallAiutoDellaDiagnostica) {
  struct caso {
    const char* nome;
    std::string testo;
    model::codice codice;
    std::size_t item_da, item_a;
    std::string aiuto;
    std::optional<std::string> atteso;  // the text after the fix
  } casi[] = {
      {"parola", "segnalle, 100\r\n", model::w_riga_sconosciuta, 0, 8, "did you mean 'segnale'?",
       "segnale, 100\r\n"},
      {"numero", "velocita, 10.5, 3\r\n", model::w_non_numero, 10, 14,
       "the build read 0; did you mean 10?", "velocita, 10, 3\r\n"},
      {"arrotondato", "velocita, 12.5, 3\r\n", model::w_non_numero, 10, 14,
       "the build read 0; values are whole numbers: did you mean 13 (12.5 rounded)?",
       "velocita, 13, 3\r\n"},
      {"intestazione", "[generle]\n", model::w_treno_senza_generale, 0, 9,
       "did you mean '[generale]'?", "[generale]\n"},
      {"generale_mancante", "x\r\nsegnale, 1\r\n", model::w_treno_senza_generale, 3, 10,
       "add a line \"[generale]\" before the first row", "x\r\n[generale]\r\nsegnale, 1\r\n"},
      {"tagliato_alto", "aderenza, 0, 300\r\n", model::w_valore_tagliato, 13, 16,
       "adhesion values from 0 to 255 are stored as written", "aderenza, 0, 255\r\n"},
      {"tagliato_basso", "pendenza, 0, -300\r\n", model::w_valore_tagliato, 13, 17,
       "gradients from -100 to 155 are stored as written", "pendenza, 0, -100\r\n"},
      {"fino_a", "abbattimento, 0, 40000\r\n", model::w_valore_tagliato, 17, 22,
       "code values up to 32767 are stored as written", "abbattimento, 0, 32767\r\n"},
      {"senza_proposta", "velocita, 1x, 3\r\n", model::w_non_numero, 10, 12,
       "the build read 0; write a whole number", std::nullopt},
      {"tipo_ambiguo", "montagna, 0, 1, 300\r\n", model::w_valore_tagliato, 16, 19,
       "types 0 to 10, and 11 to 265 with markers, are stored as written", std::nullopt},
  };
  for (const caso& c : casi) {
    model::diagnostica d;
    d.codice = c.codice;
    d.grav = model::gravita::avviso;
    d.testo = model::testo_sorgente::treno;
    d.item = {c.item_da, c.item_a};
    d.riga = {c.item_da, c.item_a};
    d.note.push_back({true, c.aiuto, model::testo_sorgente::nessuno, {}});
    auto k = correzione_di(d, c.testo);
    ASSERT_EQ(k.has_value(), c.atteso.has_value()) << c.nome;
    if (!k) continue;
    std::string t = c.testo;
    t.replace(k->inizio, k->fine - k->inizio, k->testo);
    EXPECT_EQ(t, *c.atteso) << c.nome;
    EXPECT_FALSE(k->titolo.empty());
  }
}

// ---------------------------------------------------------------- protocol

// A server driven message by message, with what it sends kept in order.
// It checks at once in the caller's thread; with SB_LSP_IN_SOTTOFONDO set
// (the ThreadSanitizer preset) on its worker thread, as in an editor, and
// the test waits for each publication it reads.
class Protocollo : public testing::Test {
 protected:
  Protocollo()
      : fs_(platform::file_system_nativo()),
        sottofondo_(std::getenv("SB_LSP_IN_SOTTOFONDO") != nullptr) {
    nuovo_server();
  }
  // A server of its own, as for a new session of the editor.
  void nuovo_server() {
    srv_.reset();
    inizializzato_ = false;
    svuota();
    srv_ = std::make_unique<server>(
        *fs_,
        [this](const json& m) {
          std::lock_guard l(m_);
          inviati_.push_back(m);
          arrivato_.notify_all();
        },
        std::chrono::milliseconds(0), sottofondo_);
  }
  ~Protocollo() override { srv_.reset(); }  // its thread stops before what it writes into goes

  void manda(const json& m) { srv_->gestisci(m.dump()); }
  void svuota() {
    std::lock_guard l(m_);
    inviati_.clear();
  }
  json richiedi(int id, const std::string& metodo, const json& params = json::object()) {
    svuota();
    manda({{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", params}});
    // Once initialised, checks run on the worker thread: their publications are waited for.
    if (metodo == "initialize") inizializzato_ = true;
    std::lock_guard l(m_);
    for (const json& m : inviati_) {
      if (m.contains("id") && m["id"] == id) return m;
    }
    ADD_FAILURE() << "no answer to " << metodo;
    return {};
  }
  void inizializza() {
    json r = richiedi(1, "initialize",
                      {{"capabilities",
                        {{"textDocument",
                          {{"completion", {{"completionItem", {{"snippetSupport", true}}}}},
                           {"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}}}});
    ASSERT_TRUE(r.contains("result"));
    manda({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    inizializzato_ = true;
  }
  // As editors send them: percent-encoded.
  std::string uri(const std::string& nome) {
    return percorso_a_uri((dir_.path() / nome).generic_string());
  }
  void scrivi(const std::string& nome, const std::string& byte) {
    prova::scrivi_file(dir_.path() / nome, byte);
  }
  // Opens a text (Windows-1252 bytes) and returns the diagnostics published for it.
  json apri(const std::string& nome, const std::string& byte, int versione = 1) {
    svuota();
    manda({{"jsonrpc", "2.0"},
           {"method", "textDocument/didOpen"},
           {"params",
            {{"textDocument",
              {{"uri", uri(nome)},
               {"languageId", "plaintext"},
               {"version", versione},
               {"text", utf8(byte)}}}}}});
    return diagnostiche(nome);
  }
  json cambia(const std::string& nome, const std::string& byte, int versione) {
    svuota();
    manda({{"jsonrpc", "2.0"},
           {"method", "textDocument/didChange"},
           {"params",
            {{"textDocument", {{"uri", uri(nome)}, {"version", versione}}},
             {"contentChanges", json::array({{{"text", utf8(byte)}}})}}}});
    return diagnostiche(nome, versione);
  }
  // The last diagnostics published for `nome` since the messages were last
  // cleared (of `versione` when given); on the worker thread, waited for.
  json diagnostiche(const std::string& nome, int versione = 0) {
    auto ultima = [&] {
      json d;
      for (const json& m : inviati_) {
        const json& p = m.value("params", json::object());
        if (m.value("method", "") == "textDocument/publishDiagnostics" && p["uri"] == uri(nome) &&
            (versione == 0 || p.value("version", 0) == versione))
          d = p["diagnostics"];
      }
      return d;
    };
    std::unique_lock l(m_);
    if (sottofondo_ && inizializzato_)
      arrivato_.wait_for(l, std::chrono::seconds(60), [&] { return !ultima().is_null(); });
    return ultima();
  }
  static std::string utf8(const std::string& byte);
  static json posizione_lsp(int riga, int carattere) {
    return {{"line", riga}, {"character", carattere}};
  }

  std::unique_ptr<platform::file_system> fs_;
  bool sottofondo_ = false, inizializzato_ = false;
  std::mutex m_;
  std::condition_variable arrivato_;
  std::vector<json> inviati_;
  std::unique_ptr<server> srv_;
  prova::cartella_temporanea dir_;
};

std::string Protocollo::utf8(const std::string& byte) {
  std::string out;
  for (char c : byte) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {  // the Latin-1 half is enough for these texts
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

const std::string nome_linea = "LORVENA-CASTIRO _linea.txt";
const std::string nome_corsa = "LORVENA-CASTIRO _R47093-.txt";

TEST_F(Protocollo, CicloDiVitaEMessaggiErrati) {
  // Before initialize: requests get their error, notifications are dropped.
  EXPECT_EQ(richiedi(7, "textDocument/hover")["error"]["code"], non_inizializzato);
  EXPECT_TRUE(apri(nome_corsa, prova::treno_minimo()).is_null());
  inizializza();
  EXPECT_EQ(richiedi(2, "initialize")["error"]["code"], richiesta_non_valida);
  EXPECT_EQ(richiedi(3, "workspace/nonesuch")["error"]["code"], metodo_sconosciuto);
  EXPECT_EQ(richiedi(4, "textDocument/hover",
                     {{"textDocument", {{"uri", uri(nome_corsa)}}}})["error"]["code"],
            parametri_non_validi);

  struct caso {
    std::string corpo;
    int codice;
  } errati[] = {
      {"{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": ", errore_sintassi},
      {"[1, 2]", richiesta_non_valida},
      {"42", richiesta_non_valida},
      {"{\"jsonrpc\": \"2.0\", \"id\": {\"a\": 1}, \"method\": \"shutdown\"}",
       richiesta_non_valida},
      {"{\"jsonrpc\": \"2.0\", \"id\": 6, \"method\": 12}", richiesta_non_valida},
      {"{\"jsonrpc\": \"2.0\", \"id\": 6, \"method\": \"shutdown\", \"params\": 3}",
       parametri_non_validi},
      {"\"\xFF\"", errore_sintassi},
      // Nesting deep enough to exhaust the stack when copied: refused.
      {"{\"jsonrpc\": \"2.0\", \"id\": 7, \"method\": \"shutdown\", \"params\": {\"a\": " +
           std::string(100000, '[') + std::string(100000, ']') + "}}",
       richiesta_non_valida},
  };
  for (const caso& c : errati) {
    svuota();
    srv_->gestisci(c.corpo);
    ASSERT_EQ(inviati_.size(), 1u) << c.corpo;
    EXPECT_EQ(inviati_[0]["error"]["code"], c.codice) << c.corpo;
  }
  // Unknown notifications and responses need no answer.
  svuota();
  manda({{"jsonrpc", "2.0"}, {"method", "$/setTrace"}, {"params", {{"value", "off"}}}});
  manda({{"jsonrpc", "2.0"}, {"id", 99}, {"result", nullptr}});
  EXPECT_TRUE(inviati_.empty());

  EXPECT_TRUE(richiedi(8, "shutdown")["result"].is_null());
  EXPECT_EQ(richiedi(9, "textDocument/hover")["error"]["code"], richiesta_non_valida);
  EXPECT_FALSE(srv_->uscita());
  manda({{"jsonrpc", "2.0"}, {"method", "exit"}});
  EXPECT_EQ(srv_->uscita(), 0);
}

// The errors among a text's diagnostics (the warnings of a train run with
// no speed limit rows come with them).
json solo_errori(const json& d) {
  json e = json::array();
  for (const json& x : d) {
    if (x["severity"] == 1) e.push_back(x);
  }
  return e;
}

TEST_F(Protocollo, UscitaSenzaShutdown) {
  // Capabilities of odd types are no capabilities, not a failure.
  json r = richiedi(
      1, "initialize",
      {{"capabilities", {{"textDocument", {{"completion", {{"completionItem", "yes"}}}}}}}});
  ASSERT_TRUE(r.contains("result")) << r.dump();
  manda({{"jsonrpc", "2.0"}, {"method", "exit"}});
  EXPECT_EQ(srv_->uscita(), 1);
}

TEST_F(Protocollo, DiagnosticheAllaRigaEAggiornate) {
  inizializza();
  scrivi(nome_linea, prova::linea_minima(20000));
  // A signal on a cell already taken (code 16), on line 3 (0-based).
  const std::string corsa =
      prova::treno_minimo({"segnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0",
                           "segnale,   1510,   1, 5, 6,  0, 1,    0,  0,0,0, 0"});
  json d = solo_errori(apri(nome_corsa, corsa));
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["code"], "16");
  EXPECT_EQ(d[0]["severity"], 1);
  // At the signal's position, the item at fault.
  EXPECT_EQ(d[0]["range"]["start"], posizione_lsp(2, 11));
  EXPECT_EQ(d[0]["range"]["end"]["line"], 2);

  // Mended: no error left.
  d = cambia(nome_corsa,
             prova::treno_minimo({"segnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0"}), 2);
  for (const json& x : d) EXPECT_NE(x["severity"], 1) << x.dump();

  // A station off the 50 m grid (code 8), behind a line with "è" and an
  // emoji-free prose row: the line numbers stay right.
  d = cambia(
      nome_corsa,
      prova::righe({"Corsa di prova per Fr\xE8jus, con virgole", "[generale]",
                    "stazione,   1025, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, STORTA",
                    "[fine]"}),
      3);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "8");
  EXPECT_EQ(d[0]["range"]["start"]["line"], 2);
}

TEST_F(Protocollo, LaLineaApertaValePiuDelFile) {
  inizializza();
  scrivi(nome_linea, prova::linea_minima(20000));
  const std::string corsa =
      prova::treno_minimo({"segnale,   15000,   1, 5, 6,  0, 1,    0,  0,0,0, 0"});
  json d = apri(nome_corsa, corsa);
  for (const json& x : d) EXPECT_NE(x["severity"], 1) << x.dump();
  // The line as edited, unsaved, is shorter: the signal is beyond its cells
  // (code 15), and the open train run is checked again at once.
  svuota();
  manda({{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", uri(nome_linea)},
             {"languageId", "plaintext"},
             {"version", 1},
             {"text", prova::linea_minima(5000)}}}}}});
  d = solo_errori(diagnostiche(nome_corsa));
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "15");
  EXPECT_EQ(d[0]["range"]["start"]["line"], 1);
  // Closed unsaved: the file on disk counts again.
  svuota();
  manda({{"jsonrpc", "2.0"},
         {"method", "textDocument/didClose"},
         {"params", {{"textDocument", {{"uri", uri(nome_linea)}}}}}});
  d = diagnostiche(nome_corsa);
  ASSERT_TRUE(d.is_array());
  for (const json& x : d) EXPECT_NE(x["severity"], 1) << x.dump();
}

TEST_F(Protocollo, CorsaSenzaLinea) {
  inizializza();
  json d = apri("ALTRO _R1-.txt", prova::treno_minimo());
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["severity"], 2);
  EXPECT_NE(d[0]["message"].get<std::string>().find("ALTRO _linea.txt"), std::string::npos);
}

TEST_F(Protocollo, LineaSbagliataSegnalataNellaLinea) {
  inizializza();
  // A signal repetition off the 50 m grid: code 3, on the line description,
  // checked with no train run beside it.
  json d = apri(nome_linea, prova::righe({"[generale]", "lunghezza percorso,    20000",
                                          "ripetizione segnali 4 codici,    510,    10000",
                                          "[curve]", "[fine]"}));
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "3");
  EXPECT_EQ(d[0]["range"]["start"]["line"], 2);
}

// Names in the outline are shown as the author wrote them, whatever bytes
// they have: "[À€]" is the bytes C0 80, which only look like UTF-8.
TEST(SimboliLsp, NomiComeScritti) {
  const testo_documento d =
      testo_documento::da_utf8("[generale]\r\nlunghezza percorso, 1000\r\n[À€]\r\n[fine]\r\n");
  const json s = simboli(tipo_testo::linea, d, "file:///prova_linea.txt", false);
  bool trovata = false;
  for (const json& x : s) trovata |= x["name"] == "[À€]";
  EXPECT_TRUE(trovata) << s.dump();
}

TEST_F(Protocollo, HoverCompletamentoSimboli) {
  inizializza();
  const std::string linea = reader::componi_righe(scenario::tabella_linea());
  const std::string corsa = reader::componi_righe(scenario::tabella_treno());
  scrivi(nome_linea, linea);
  json d = apri(nome_corsa, corsa);
  for (const json& x : d) EXPECT_NE(x["severity"], 1) << x.dump();

  testo_documento t = testo_documento::da_byte(corsa);
  std::size_t riga_segnale = t.a_posizione(corsa.find("segnale,    3000")).riga;
  json h = richiedi(
      10, "textDocument/hover",
      {{"textDocument", {{"uri", uri(nome_corsa)}}}, {"position", posizione_lsp(riga_segnale, 4)}});
  std::string testo = h["result"]["contents"]["value"];
  EXPECT_NE(testo.find("signal"), std::string::npos) << testo;
  EXPECT_NE(testo.find("at 3000 m, km "), std::string::npos) << testo;
  EXPECT_NE(testo.find("cell 61 holds signal"), std::string::npos) << testo;
  EXPECT_NE(testo.find("speed limit "), std::string::npos) << testo;
  EXPECT_NE(testo.find("gradient "), std::string::npos) << testo;
  EXPECT_EQ(h["result"]["range"]["start"]["line"], riga_segnale);
  // A header has no hover.
  std::size_t riga_sezione = t.a_posizione(corsa.find("[stazioni]")).riga;
  EXPECT_TRUE(richiedi(11, "textDocument/hover",
                       {{"textDocument", {{"uri", uri(nome_corsa)}}},
                        {"position", posizione_lsp(riga_sezione, 2)}})["result"]
                  .is_null());

  // Keywords at the start of a row, with their items as a snippet; none after the keyword.
  json c = richiedi(
      12, "textDocument/completion",
      {{"textDocument", {{"uri", uri(nome_corsa)}}}, {"position", posizione_lsp(riga_segnale, 3)}});
  bool segnale = false;
  for (const json& i : c["result"]) {
    if (i["label"] == "segnale") {
      segnale = true;
      EXPECT_EQ(i["insertTextFormat"], 2);
      EXPECT_EQ(i["textEdit"]["newText"].get<std::string>().rfind("segnale,", 0), 0u);
      EXPECT_EQ(i["textEdit"]["range"]["end"], posizione_lsp(riga_segnale, 3));
    }
  }
  EXPECT_TRUE(segnale);
  c = richiedi(13, "textDocument/completion",
               {{"textDocument", {{"uri", uri(nome_corsa)}}},
                {"position", posizione_lsp(riga_segnale, 12)}});
  EXPECT_TRUE(c["result"].empty());

  // The outline: sections, with the stations under theirs.
  json s =
      richiedi(14, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri(nome_corsa)}}}});
  bool trovata = false;
  for (const json& sezione : s["result"]) {
    if (sezione["name"] != "[stazioni]") continue;
    for (const json& figlio : sezione["children"]) trovata |= figlio["name"] == "S ANTONINO VAIE";
  }
  EXPECT_TRUE(trovata) << s.dump();
}

// A train run alone still gets every check that needs nothing of the line.
TEST_F(Protocollo, CorsaDaSolaControllata) {
  inizializza();
  json d = apri("ALTRO _R1-.txt",
                prova::treno_minimo(
                    {"segnalle,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0", "velocita,   0, 3o"}));
  std::set<std::string> codici;
  for (const json& x : d) codici.insert(x.value("code", std::string("-")));
  EXPECT_TRUE(codici.count("W1")) << d.dump();
  EXPECT_TRUE(codici.count("W4")) << d.dump();
  for (const json& x : d) EXPECT_NE(x["severity"], 1) << x.dump();
  EXPECT_TRUE(codici.count("-"));  // the note that the line description is missing
}

// The train run finds its line description by the build's own rule, letter
// case of the endings aside, as `compile` pairs them: among two line
// descriptions, the one whose NAME the train run's name begins with.
TEST_F(Protocollo, LineaTrovataComeLaAccoppiaCompile) {
  inizializza();
  int caso = 0;
  for (const auto& [linea, corsa] :
       {std::pair<std::string, std::string>{"A_LINEA.TXT", "A_R1-.txt"},
        {"A_Linea.Txt", "A_R1-.TXT"},
        {"A_B_LINEA.TXT", "A_B_R1-.txt"}}) {
    SCOPED_TRACE(linea + " / " + corsa);
    // Each case in a folder of its own, beside another line description too
    // short for the train run's signal (code 15 if it were taken).
    const std::string cartella = "caso" + std::to_string(++caso) + "/";
    std::filesystem::create_directories(dir_.path() / cartella);
    scrivi(cartella + linea, prova::linea_minima(5000));
    scrivi(cartella + "ALTRA_linea.txt", prova::linea_minima(1000));
    json d = apri(cartella + corsa, prova::treno_minimo({"segnale, 10000, 1,5,6,0,1,0,0,0,0,0"}));
    for (const json& x : d) {
      EXPECT_NE(x["severity"], 1) << x.dump();
      EXPECT_EQ(x["message"].get<std::string>().find("line description"), std::string::npos)
          << x.dump();
    }
  }
}

#ifndef _WIN32
// A line description that is there but cannot be read is named, with why.
TEST_F(Protocollo, LineaIlleggibileNominata) {
  inizializza();
  ASSERT_EQ(::mkfifo((dir_.path() / nome_linea).c_str(), 0600), 0);
  json d = apri(nome_corsa, prova::treno_minimo());
  ASSERT_FALSE(d.empty());
  const std::string m = d[0]["message"];
  EXPECT_NE(m.find("\"" + nome_linea + "\""), std::string::npos) << m;
  EXPECT_NE(m.find("cannot be read"), std::string::npos) << m;
  EXPECT_EQ(m.find("no line description found"), std::string::npos) << m;
}
#endif

TEST_F(Protocollo, ShutdownEExitConParametriNulli) {
  inizializza();
  svuota();
  srv_->gestisci(R"({"jsonrpc": "2.0", "id": 5, "method": "shutdown", "params": null})");
  ASSERT_EQ(inviati_.size(), 1u);
  EXPECT_TRUE(inviati_[0].contains("result")) << inviati_[0].dump();
  srv_->gestisci(R"({"jsonrpc": "2.0", "method": "exit", "params": null})");
  EXPECT_EQ(srv_->uscita(), 0);
}

TEST_F(Protocollo, ColonneInUtf8QuandoOfferte) {
  json r =
      richiedi(1, "initialize",
               {{"capabilities", {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}}}});
  EXPECT_EQ(r["result"]["capabilities"]["positionEncoding"], "utf-8");
  scrivi(nome_linea, prova::linea_minima(20000));
  // "è" is two UTF-8 bytes: the faulty item starts one column later than its byte.
  json d =
      solo_errori(apri(nome_corsa, prova::righe({"[generale]",
                                                 "stazione,   1025, 12,  400,  0, 0, 0,  0,0,0,  "
                                                 "0,0,0,   60,  8,10, 0, STORT\xE8",
                                                 "[fine]"})));
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["range"]["start"], posizione_lsp(1, 12));
  // Without the offer: UTF-16.
  std::vector<json> risposte;
  server altro(
      *fs_, [&](const json& m) { risposte.push_back(m); }, std::chrono::milliseconds(0), false);
  altro.gestisci(
      R"({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}})");
  ASSERT_EQ(risposte.size(), 1u);
  EXPECT_EQ(risposte[0]["result"]["capabilities"]["positionEncoding"], "utf-16");
}

// An edit by range, after a character outside the Basic Multilingual Plane.
TEST_F(Protocollo, ModificaPerIntervalloDopoUnEmoji) {
  inizializza();
  scrivi(nome_linea, prova::linea_minima(20000));
  svuota();
  const std::string testo =
      "\xF0\x9F\x98\x80 corsa\r\n[generale]\r\nsegnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, "
      "0\r\n[fine]\r\n";
  manda({{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", uri(nome_corsa)},
             {"languageId", "scenario-corsa"},
             {"version", 1},
             {"text", testo}}}}}});
  // "1500" becomes "1510" on line 2, and the emoji's line gets a second one
  // after it: the columns count two units for each.
  svuota();
  manda(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didChange"},
       {"params",
        {{"textDocument", {{"uri", uri(nome_corsa)}, {"version", 2}}},
         {"contentChanges",
          json::array({{{"range", {{"start", posizione_lsp(0, 2)}, {"end", posizione_lsp(0, 2)}}},
                        {"text", "\xF0\x9F\x98\x80"}},
                       {{"range", {{"start", posizione_lsp(2, 11)}, {"end", posizione_lsp(2, 15)}}},
                        {"text", "1510"}}})}}}});
  json d = diagnostiche(nome_corsa, 2);  // not the open's, which a worker thread may publish late
  // Two signals now: the new one at 1510 takes the cell of... none: one
  // signal only, moved; no error, and both emoji are reported at their columns.
  int persi = 0;
  for (const json& x : d) {
    EXPECT_NE(x["severity"], 1) << x.dump();
    if (x["message"].get<std::string>().find("U+1F600") != std::string::npos) {
      EXPECT_EQ(x["range"]["start"], posizione_lsp(0, persi * 2));
      ++persi;
    }
  }
  EXPECT_EQ(persi, 2) << d.dump();
  json h =
      richiedi(20, "textDocument/hover",
               {{"textDocument", {{"uri", uri(nome_corsa)}}}, {"position", posizione_lsp(2, 3)}});
  EXPECT_NE(h["result"]["contents"]["value"].get<std::string>().find("at 1510 m"),
            std::string::npos)
      << h.dump();
}

// A quick fix applied to the text: the diagnostic it answered is gone.
TEST_F(Protocollo, CorrezioniApplicateTolgonoLaDiagnostica) {
  inizializza();
  scrivi(nome_linea, prova::linea_minima(20000));
  struct caso {
    const char* nome;
    std::string testo;
    const char* codice;
  } casi[] = {
      {"parola", prova::treno_minimo({"segnalle,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0"}),
       "W1"},
      {"decimale", prova::treno_minimo({"velocita,   0, 30", "velocita,   100.0, 40"}), "W4"},
      {"generale", prova::righe({"[generle]", "velocita,   0, 30", "[fine]"}), "W6"},
      {"tagliato", prova::treno_minimo({"velocita,   0, 30", "aderenza,   0, 300"}), "W10"},
  };
  int versione = 1;
  for (const caso& c : casi) {
    SCOPED_TRACE(c.nome);
    json d = apri(nome_corsa, c.testo, versione++);
    json diag;
    for (const json& x : d) {
      if (x.value("code", "") == c.codice) diag = x;
    }
    ASSERT_FALSE(diag.is_null()) << d.dump();
    json a = richiedi(30, "textDocument/codeAction",
                      {{"textDocument", {{"uri", uri(nome_corsa)}}},
                       {"range", diag["range"]},
                       {"context", {{"diagnostics", json::array({diag})}}}});
    ASSERT_EQ(a["result"].size(), 1u) << a.dump();
    const json& azione = a["result"][0];
    EXPECT_EQ(azione["kind"], "quickfix");
    const json& modifiche = azione["edit"]["changes"][uri(nome_corsa)];
    ASSERT_EQ(modifiche.size(), 1u);
    testo_documento t = testo_documento::da_byte(c.testo);
    const std::size_t da = t.a_offset(
        {modifiche[0]["range"]["start"]["line"], modifiche[0]["range"]["start"]["character"]});
    const std::size_t a_ = t.a_offset(
        {modifiche[0]["range"]["end"]["line"], modifiche[0]["range"]["end"]["character"]});
    std::string nuovo = c.testo;
    nuovo.replace(da, a_ - da, modifiche[0]["newText"].get<std::string>());
    d = cambia(nome_corsa, nuovo, versione++);
    for (const json& x : d) EXPECT_NE(x.value("code", ""), c.codice) << x.dump();
    manda({{"jsonrpc", "2.0"},
           {"method", "textDocument/didClose"},
           {"params", {{"textDocument", {{"uri", uri(nome_corsa)}}}}}});
  }
}

TEST_F(Protocollo, FirmaSuUnaStazione) {
  inizializza();
  const std::string riga =
      "stazione,   1000, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, STORTA";
  apri(nome_corsa, prova::treno_minimo({riga}));
  // The cursor in the third item after the keyword: the length.
  const std::size_t colonna = riga.find("400") + 1;
  json f = richiedi(40, "textDocument/signatureHelp",
                    {{"textDocument", {{"uri", uri(nome_corsa)}}},
                     {"position", posizione_lsp(1, static_cast<int>(colonna))}});
  const json& firma = f["result"]["signatures"][0];
  ASSERT_EQ(firma["parameters"].size(), 17u) << f.dump();
  EXPECT_EQ(f["result"]["activeParameter"], 2);
  const std::string etichetta = firma["label"];
  auto nome = [&](std::size_t k) {
    const json& l = firma["parameters"][k]["label"];
    return etichetta.substr(l[0].get<std::size_t>(),
                            l[1].get<std::size_t>() - l[0].get<std::size_t>());
  };
  EXPECT_EQ(nome(0), "position");
  EXPECT_EQ(nome(2), "length");
  EXPECT_EQ(nome(16), "name");
  EXPECT_NE(firma["parameters"][1]["documentation"].get<std::string>().find("8 bits"),
            std::string::npos);
  // Off a row: nothing.
  EXPECT_TRUE(richiedi(41, "textDocument/signatureHelp",
                       {{"textDocument", {{"uri", uri(nome_corsa)}}},
                        {"position", posizione_lsp(0, 1)}})["result"]
                  .is_null());
}

// A change to the line description, typed or on disk, checks every train
// run of its folder again, opened or not.
TEST_F(Protocollo, LaLineaRicontrollaLeCorseDellaCartella) {
  json r =
      richiedi(1, "initialize",
               {{"capabilities",
                 {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}}}});
  ASSERT_TRUE(r.contains("result"));
  svuota();
  manda({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  ASSERT_EQ(inviati_.size(), 1u);
  EXPECT_EQ(inviati_[0]["method"], "client/registerCapability");
  EXPECT_EQ(inviati_[0]["params"]["registrations"][0]["method"], "workspace/didChangeWatchedFiles");

  scrivi(nome_linea, prova::linea_minima(20000));
  const std::string altra = "LORVENA-CASTIRO _R2-.txt";
  scrivi(nome_corsa, prova::treno_minimo({"segnale,   15000,   1, 5, 6,  0, 1,    0,  0,0,0, 0"}));
  scrivi(altra, prova::treno_minimo({"segnale,   12000,   1, 5, 6,  0, 1,    0,  0,0,0, 0"}));
  // The line description typed shorter: both unopened train runs are beyond it.
  svuota();
  manda({{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", uri(nome_linea)},
             {"languageId", "plaintext"},
             {"version", 1},
             {"text", prova::linea_minima(5000)}}}}}});
  for (const std::string& n : {nome_corsa, altra}) {
    json d = solo_errori(diagnostiche(n));
    ASSERT_FALSE(d.empty()) << n;
    EXPECT_EQ(d[0]["code"], "15");
  }
  // Closed unsaved (the file on disk, as short, counts), and then changed
  // on disk to a longer line: the editor says so.
  scrivi(nome_linea, prova::linea_minima(5000));
  manda({{"jsonrpc", "2.0"},
         {"method", "textDocument/didClose"},
         {"params", {{"textDocument", {{"uri", uri(nome_linea)}}}}}});
  scrivi(nome_linea, prova::linea_minima(20000));
  svuota();
  manda({{"jsonrpc", "2.0"},
         {"method", "workspace/didChangeWatchedFiles"},
         {"params", {{"changes", json::array({{{"uri", uri(nome_linea)}, {"type", 2}}})}}}});
  for (const std::string& n : {nome_corsa, altra}) {
    json d = diagnostiche(n);
    ASSERT_TRUE(d.is_array()) << n;
    EXPECT_TRUE(solo_errori(d).empty()) << d.dump();
  }
}

// Both texts open and the line description changed: the train run's
// diagnostics and hovers follow the new line, each text with its own
// diagnostics, though the pair is checked once for both.
TEST_F(Protocollo, LaCorsaApertaSegueLaLineaCambiata) {
  inizializza();
  auto linea = [](std::int32_t lunghezza, int pendenza) {
    return prova::linea_minima(lunghezza,
                               {"[pendenze]", "pendenza,    0, " + std::to_string(pendenza)});
  };
  apri(nome_linea, linea(20000, 5));
  EXPECT_TRUE(
      solo_errori(apri(nome_corsa, prova::treno_minimo(
                                       {"segnale,   15000,   1, 5, 6,  0, 1,    0,  0,0,0, 0"})))
          .empty());
  auto hover_segnale = [&](int id) {
    return richiedi(id, "textDocument/hover",
                    {{"textDocument", {{"uri", uri(nome_corsa)}}},
                     {"position", posizione_lsp(1, 3)}})["result"]["contents"]["value"]
        .get<std::string>();
  };
  EXPECT_NE(hover_segnale(20).find("gradient 5"), std::string::npos) << hover_segnale(20);

  EXPECT_TRUE(solo_errori(cambia(nome_linea, linea(20000, 7), 2)).empty());
  EXPECT_TRUE(solo_errori(diagnostiche(nome_corsa)).empty());
  EXPECT_NE(hover_segnale(21).find("gradient 7"), std::string::npos) << hover_segnale(21);

  // Shorter than the signal's position: the fault is the train run's, shown there only.
  EXPECT_TRUE(solo_errori(cambia(nome_linea, linea(5000, 7), 3)).empty());
  const json d = solo_errori(diagnostiche(nome_corsa));
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "15");
  EXPECT_NE(hover_segnale(22).find("lies outside the cell table"), std::string::npos)
      << hover_segnale(22);
}

TEST_F(Protocollo, TettoAlleDiagnostiche) {
  inizializza();
  scrivi(nome_linea, prova::linea_minima(20000));
  std::vector<std::string> righe(checks::diagnostiche_per_testo + 500, "nonesuch, 1");
  json d = apri(nome_corsa, prova::treno_minimo(righe));
  ASSERT_EQ(d.size(), checks::diagnostiche_per_testo + 1);
  EXPECT_NE(d.back()["message"].get<std::string>().find("more diagnostics not shown"),
            std::string::npos);
}

// Kilometre posts turned on or off in the editor's settings: a client that
// can be told to ask for the hints again is told, once per change.
TEST_F(Protocollo, IPostiKmCambiatiFannoRichiedereISuggerimenti) {
  struct caso {
    bool rinfresca;                  // the client offers inlayHint/refresh
    std::vector<json> impostazioni;  // kmPostHints sent, one change each
    std::size_t richieste;           // refresh requests the server sends
  } casi[] = {
      {true, {true}, 1},
      {true, {true, true}, 1},  // the same value again: nothing to redraw
      {true, {true, false}, 2},
      {true, {"yes"}, 0},  // not a boolean: ignored
      {false, {true, false}, 0},
  };
  for (const caso& c : casi) {
    nuovo_server();
    json capacita = c.rinfresca ? json{{"workspace", {{"inlayHint", {{"refreshSupport", true}}}}}}
                                : json::object();
    ASSERT_TRUE(richiedi(1, "initialize", {{"capabilities", capacita}}).contains("result"));
    svuota();
    for (const json& v : c.impostazioni)
      manda({{"jsonrpc", "2.0"},
             {"method", "workspace/didChangeConfiguration"},
             {"params", {{"settings", {{"scenarioTexts", {{"kmPostHints", v}}}}}}}});
    std::size_t n = 0;
    for (const json& m : inviati_) n += m.value("method", "") == "workspace/inlayHint/refresh";
    EXPECT_EQ(n, c.richieste) << c.rinfresca << " " << json(c.impostazioni).dump();
  }
}

TEST_F(Protocollo, PieghePostiKmEAnteprima) {
  json r = richiedi(1, "initialize",
                    {{"capabilities", json::object()},
                     {"initializationOptions",
                      {{"kmPostHints", true}, {"codesUrl", "https://example.invalid/codes.md"}}}});
  ASSERT_TRUE(r["result"]["capabilities"]["foldingRangeProvider"]);
  const std::string linea = reader::componi_righe(scenario::tabella_linea());
  const std::string corsa = reader::componi_righe(scenario::tabella_treno());
  scrivi(nome_linea, linea);
  // A station off the 50 m grid, marked on the picture at its row.
  const std::string storta =
      "stazione,   1025, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, STORTA";
  std::string testo = corsa;
  const std::size_t dopo = testo.find("\r\n", testo.find("[stazioni]")) + 2;
  testo.insert(dopo, storta + "\r\n");
  json d = apri(nome_corsa, testo);
  const testo_documento t = testo_documento::da_byte(testo);
  const std::size_t riga = t.a_posizione(dopo).riga;
  bool visto = false;
  for (const json& x : d) {
    if (x.value("code", "") != "8") continue;
    visto = true;
    EXPECT_EQ(x["codeDescription"]["href"], "https://example.invalid/codes.md#code-8");
  }
  EXPECT_TRUE(visto) << d.dump();

  json p =
      richiedi(50, "textDocument/foldingRange", {{"textDocument", {{"uri", uri(nome_corsa)}}}});
  bool stazioni = false;
  for (const json& x : p["result"])
    stazioni |= x["startLine"] == t.a_posizione(testo.find("[stazioni]")).riga;
  EXPECT_TRUE(stazioni) << p.dump();

  json h = richiedi(
      51, "textDocument/inlayHint",
      {{"textDocument", {{"uri", uri(nome_corsa)}}},
       {"range",
        {{"start", posizione_lsp(0, 0)}, {"end", posizione_lsp(static_cast<int>(t.righe()), 0)}}}});
  ASSERT_FALSE(h["result"].empty());
  EXPECT_EQ(h["result"][0]["label"].get<std::string>().rfind("km ", 0), 0u) << h.dump();

  json a = richiedi(52, "scenario/preview", {{"textDocument", {{"uri", uri(nome_corsa)}}}});
  const std::string svg = a["result"]["svg"];
  EXPECT_NE(svg.find("class=\"segno\" data-line=\"" + std::to_string(riga) + "\""),
            std::string::npos);
  EXPECT_NE(svg.find("error here"), std::string::npos);
  EXPECT_NE(svg.find("kilometre posts as the line description sets them"), std::string::npos);
  bool segnata = false;
  for (const json& m : a["result"]["marks"]) segnata |= m["line"] == riga && m["position"] == 1025;
  EXPECT_TRUE(segnata) << a["result"]["marks"].dump();
  // Asked once, the picture is drawn again with each check: the mended
  // station is no longer marked.
  cambia(nome_corsa, corsa, 2);
  a = richiedi(53, "scenario/preview", {{"textDocument", {{"uri", uri(nome_corsa)}}}});
  EXPECT_EQ(a["result"]["version"], 2);
  for (const json& m : a["result"]["marks"]) EXPECT_NE(m["position"], 1025) << m.dump();
}

// A header completed after the editor closed the "[" by itself replaces the
// "]" too: no "[generale]]".
TEST(CompletamentoLsp, SezioneDopoParentesiChiusa) {
  const testo_documento d = testo_documento::da_utf8("[generale]\r\n[]\r\n");
  for (const json& i : completa(tipo_testo::treno, d, {1, 1}, true)) {
    if (i["label"] != "[stazioni]") continue;
    EXPECT_EQ(i["textEdit"]["range"]["start"], json::parse(R"({"line": 1, "character": 0})"));
    EXPECT_EQ(i["textEdit"]["range"]["end"], json::parse(R"({"line": 1, "character": 2})"));
    return;
  }
  ADD_FAILURE() << "no [stazioni]";
}

// The outline names a station by the item the build stores as its name, even
// with an item too many after it.
TEST(SimboliLsp, StazioneConUnItemInPiu) {
  const testo_documento d = testo_documento::da_utf8(
      "[generale]\r\n[stazioni]\r\nstazione, 1000, 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, 8,10,0, VERA, "
      "FALSA\r\n[fine]\r\n");
  const json s = simboli(tipo_testo::treno, d, "file:///x_R1-.txt", false);
  bool vera = false;
  for (const json& x : s) vera |= x["name"] == "VERA";
  EXPECT_TRUE(vera) << s.dump();
}

}  // namespace

// The timetable card opened in the editor: set against the train run beside
// it as pack sets them, at the card's lines, and again when the train run
// changes.
TEST_F(Protocollo, LaSchedaControllataControLaCorsa) {
  inizializza();
  const std::string nome_scheda = "LORVENA-CASTIRO _R47093_scheda_treno.txt";
  const std::string scheda = reader::componi_righe(scenario::tabella_scheda());
  const std::string corsa = reader::componi_righe(scenario::tabella_treno());
  const testo_documento t = testo_documento::da_byte(scheda);
  const std::size_t riga_avigliana = t.a_posizione(scheda.find("AVIGLIANA")).riga;
  std::string ritardata = scheda;
  ritardata.replace(ritardata.find("12:59     13:00"), 15, "12:59     13:05");

  // No train run beside it: said so, nothing else.
  json d = apri(nome_scheda, scheda);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_NE(d[0]["message"].get<std::string>().find(nome_corsa), std::string::npos) << d.dump();

  scrivi(nome_corsa, corsa);
  struct caso {
    const char* nome;
    std::string testo;
    std::size_t avvisi;  // W17 at AVIGLIANA's line
  } casi[] = {
      {"come_la_corsa", scheda, 0},
      {"orario_diverso", ritardata, 1},
  };
  int versione = 2;
  for (const caso& c : casi) {
    d = cambia(nome_scheda, c.testo, versione++);
    std::size_t visti = 0;
    for (const json& x : d) {
      EXPECT_EQ(x.value("code", ""), "W17") << c.nome << " " << x.dump();
      if (x["range"]["start"]["line"] != riga_avigliana) continue;
      ++visti;
      EXPECT_EQ(x["relatedInformation"][0]["location"]["uri"], uri(nome_corsa)) << x.dump();
    }
    EXPECT_EQ(visti, c.avvisi) << c.nome << " " << d.dump();
  }

  // The train run opened and its time changed to the card's: the card is
  // checked again and its warning goes.
  std::string corsa_ritardata = corsa;
  const std::size_t a = corsa_ritardata.find("13, 0, 0, AVIGLIANA");
  ASSERT_NE(a, std::string::npos);
  corsa_ritardata.replace(a, 5, "13, 5");
  apri(nome_corsa, corsa);
  diagnostiche(nome_scheda);  // the card's check on the run's opening, waited for
  svuota();
  cambia(nome_corsa, corsa_ritardata, 2);
  d = diagnostiche(nome_scheda);
  for (const json& x : d) EXPECT_NE(x["range"]["start"]["line"], riga_avigliana) << x.dump();
}

// A station renamed in the train run is renamed in the card's rows too, the
// card's cells kept as wide as they were.
TEST_F(Protocollo, RinominaLaStazioneNellaCorsaENellaScheda) {
  inizializza();
  const std::string nome_scheda = "LORVENA-CASTIRO _R47093_scheda_treno.txt";
  const std::string scheda = reader::componi_righe(scenario::tabella_scheda());
  const std::string corsa = reader::componi_righe(scenario::tabella_treno());
  scrivi(nome_scheda, scheda);
  apri(nome_corsa, corsa);
  const testo_documento tc = testo_documento::da_byte(corsa);
  const posizione su_nome = tc.a_posizione(corsa.find("AVIGLIANA") + 2);
  // Applies a TextEdit list to `byte`, from the last edit back.
  auto applica = [](std::string byte, const json& modifiche) {
    const testo_documento t = testo_documento::da_byte(byte);
    std::vector<std::pair<std::size_t, json>> v;
    for (const json& m : modifiche) {
      const std::size_t da =
          t.a_offset({m["range"]["start"]["line"], m["range"]["start"]["character"]});
      v.emplace_back(da, m);
    }
    std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (const auto& [da, m] : v) {
      const std::size_t a = t.a_offset({m["range"]["end"]["line"], m["range"]["end"]["character"]});
      byte.replace(da, a - da, m["newText"].get<std::string>());
    }
    return byte;
  };
  struct caso {
    const char* nome;
    std::string nuovo;
  } casi[] = {{"piu_corto", "AVIGLIA"}, {"piu_lungo", "AVIGLIANA SAN ROCCO"}};
  for (const caso& c : casi) {
    json r = richiedi(60, "textDocument/rename",
                      {{"textDocument", {{"uri", uri(nome_corsa)}}},
                       {"position", posizione_lsp(static_cast<int>(su_nome.riga),
                                                  static_cast<int>(su_nome.carattere))},
                       {"newName", c.nuovo}});
    const json& ch = r["result"]["changes"];
    ASSERT_TRUE(ch.contains(uri(nome_corsa)) && ch.contains(uri(nome_scheda)))
        << c.nome << " " << r.dump();
    const std::string nuova_corsa = applica(corsa, ch[uri(nome_corsa)]);
    EXPECT_NE(nuova_corsa.find(", " + c.nuovo + "\r\n"), std::string::npos) << c.nome;
    const std::string nuova_scheda = applica(scheda, ch[uri(nome_scheda)]);
    std::size_t vecchi = 0, nuovi = 0;
    for (const checks::luogo_scheda& l : checks::luoghi_scheda(nuova_scheda)) {
      vecchi += l.nome == "avigliana";
      nuovi += l.nome == checks::nome_confrontato(c.nuovo);
    }
    EXPECT_EQ(vecchi, 0u) << c.nome;
    EXPECT_GE(nuovi, 1u) << c.nome;
    // Every line of the card as long as it was.
    const testo_documento prima = testo_documento::da_byte(scheda),
                          dopo = testo_documento::da_byte(nuova_scheda);
    ASSERT_EQ(prima.righe(), dopo.righe()) << c.nome;
    for (std::size_t k = 0; k < prima.righe(); ++k)
      EXPECT_EQ(prima.riga(k).size(), dopo.riga(k).size()) << c.nome << " line " << k;
    // The warnings of the card against the renamed run: none.
    std::vector<model::diagnostica> w;
    checks::avvisi_scheda(nuova_corsa, nuova_scheda, w);
    EXPECT_TRUE(w.empty()) << c.nome << " " << (w.empty() ? "" : w[0].messaggio);
  }
  // Off a station's name, or a name with a comma: nothing to rename.
  EXPECT_TRUE(richiedi(61, "textDocument/rename",
                       {{"textDocument", {{"uri", uri(nome_corsa)}}},
                        {"position", posizione_lsp(0, 0)},
                        {"newName", "X"}})["result"]
                  .is_null());
  EXPECT_TRUE(richiedi(62, "textDocument/rename",
                       {{"textDocument", {{"uri", uri(nome_corsa)}}},
                        {"position", posizione_lsp(static_cast<int>(su_nome.riga),
                                                   static_cast<int>(su_nome.carattere))},
                        {"newName", "A, B"}})["result"]
                  .is_null());
}
