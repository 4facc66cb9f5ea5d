// The language server: its framing, the conversion between the editor's
// UTF-8 and UTF-16 columns and the texts' Windows-1252 bytes, and the
// protocol as a client meets it (life cycle, errors, diagnostics at their
// lines, hovers, completion, outline).
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "support/fixture.hpp"
#include "tool/lsp_analisi.hpp"
#include "tool/lsp_cornice.hpp"
#include "tool/lsp_righe.hpp"
#include "tool/lsp_server.hpp"
#include "tool/lsp_testo.hpp"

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
  return "Content-Length: " + std::to_string(corpo_massimo + 1) + "\r\n\r\n" + std::string(corpo_massimo + 1, ' ');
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
        caso_cornice{"due_messaggi", incornicia("{}") + incornicia("[1]"),
                     {esito_cornice::messaggio, esito_cornice::messaggio, esito_cornice::fine},
                     {"{}", "[1]"}},
        caso_cornice{"intestazioni_varie",
                     "content-length:  2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}",
                     {esito_cornice::messaggio, esito_cornice::fine},
                     {"{}"}},
        caso_cornice{"solo_lf", "Content-Length: 2\n\n{}", {esito_cornice::messaggio}, {"{}"}},
        caso_cornice{"senza_lunghezza_poi_buono", "Content-Type: x\r\n\r\n" + incornicia("{}"),
                     {esito_cornice::errata, esito_cornice::messaggio},
                     {"{}"}},
        caso_cornice{"lunghezza_non_numero", "Content-Length: 1e3\r\n\r\n" + incornicia("{}"),
                     {esito_cornice::errata, esito_cornice::messaggio},
                     {"{}"}},
        caso_cornice{"lunghezza_negativa", "Content-Length: -5\r\n\r\n", {esito_cornice::errata}, {}},
        caso_cornice{"riga_enorme", std::string(20000, 'x') + "\r\n\r\n" + incornicia("{}"),
                     {esito_cornice::errata, esito_cornice::messaggio},
                     {"{}"}},
        caso_cornice{"corpo_troppo_grande", incornicia("{}"),
                     {esito_cornice::errata, esito_cornice::messaggio},
                     {"{}"},
                     true},
        caso_cornice{"corpo_tronco", "Content-Length: 10\r\n\r\n{}", {esito_cornice::fine}, {}},
        caso_cornice{"flusso_vuoto", "", {esito_cornice::fine}, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// ------------------------------------------------------- text conversion

TEST(LspTesto, OgniCarattereUnByteEColonneUtf16) {
  // "è" is two UTF-8 bytes and one byte 0xE8; the emoji is four UTF-8 bytes,
  // two UTF-16 code units, and "?" in the code page.
  testo_documento d = testo_documento::da_utf8("a\xC3\xA8" "b\r\nx\xF0\x9F\x98\x80y,z\nlast\rcr");
  EXPECT_EQ(d.byte(), "a\xE8" "b\r\nx?y,z\nlast\rcr");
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
  EXPECT_EQ(d.a_offset({1, 2}), 6u);  // inside the pair: its byte
  EXPECT_EQ(d.a_offset({1, 50}), 10u);  // past the end of the line: its end
  EXPECT_EQ(d.a_offset({9, 0}), d.byte().size());
}

TEST(LspTesto, UriEPercorsi) {
  EXPECT_EQ(uri_a_percorso("file:///tmp/linea%20nuova/a%C3%A8_linea.txt"), "/tmp/linea nuova/a\xC3\xA8_linea.txt");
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
      {"bozza.txt", "plaintext", prova::treno_minimo({"segnale, 900, 1,5,6,0,1,0,0,0,0,0"}), tipo_testo::treno},
      {"bozza.txt", "plaintext", "la lunghezza del percorso, in breve\r\n" + prova::treno_minimo({"velocita, 0, 30"}),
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
  EXPECT_EQ(analizza_riga("Progressiva chilometrica uno, 0, 0, 0", tipo_testo::linea).tipo, nullptr);
  EXPECT_TRUE(analizza_riga("[vel_limite]", tipo_testo::treno).sezione);
  EXPECT_EQ(analizza_riga("segnale, 900", tipo_testo::linea).tipo, nullptr);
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

  build::esito_controllo e;
  model::diagnostica d;
  d.codice = "16";
  d.testo = model::testo_sorgente::treno;
  d.riga = {riga, riga + 17};
  d.item = {numero, numero + 4};
  d.messaggio = "signal falls on a cell already taken";
  d.note.push_back({false, "the cell was taken here", model::testo_sorgente::linea, {montagna, montagna + 8}});
  d.note.push_back({true, "move the signal by 50 m", model::testo_sorgente::nessuno, {}});
  e.diagnostiche.push_back(d);
  model::diagnostica w;  // a warning with no item: the row's first item
  w.codice = "W4";
  w.grav = model::gravita::avviso;
  w.testo = model::testo_sorgente::treno;
  w.riga = {riga, riga + 17};
  e.diagnostiche.push_back(w);
  model::diagnostica altrove = d;  // a problem of the line description: not here
  altrove.testo = model::testo_sorgente::linea;
  e.diagnostiche.push_back(altrove);

  std::optional<build::esito_controllo> esito;
  esito.emplace(std::move(e));
  json out = diagnostiche_lsp(c, esito);
  ASSERT_EQ(out.size(), 2u) << out.dump();
  EXPECT_EQ(out[0]["code"], "16");
  EXPECT_EQ(out[0]["severity"], 1);
  EXPECT_EQ(out[0]["range"], json::parse(R"({"start": {"line": 2, "character": 10}, "end": {"line": 2, "character": 14}})"));
  EXPECT_EQ(out[0]["message"], "signal falls on a cell already taken\nhelp: move the signal by 50 m");
  ASSERT_EQ(out[0]["relatedInformation"].size(), 1u);
  EXPECT_EQ(out[0]["relatedInformation"][0]["location"]["uri"], c.uri_linea);
  EXPECT_EQ(out[0]["relatedInformation"][0]["location"]["range"]["start"],
            json::parse(R"({"line": 1, "character": 0})"));
  EXPECT_EQ(out[0]["relatedInformation"][0]["message"], "the cell was taken here");
  EXPECT_EQ(out[1]["severity"], 2);
  EXPECT_EQ(out[1]["range"], json::parse(R"({"start": {"line": 2, "character": 0}, "end": {"line": 2, "character": 7}})"));
  // The first line: the emoji counts two columns.
  EXPECT_EQ(c.treno.a_posizione(2), (posizione{0, 3}));
}

// ---------------------------------------------------------------- protocol

// A server driven message by message, with what it sends kept in order.
// It checks at once in the caller's thread; with SB_LSP_IN_SOTTOFONDO set
// (the ThreadSanitizer preset) on its worker thread, as in an editor, and
// the test waits for each publication it reads.
class Protocollo : public testing::Test {
 protected:
  Protocollo() : fs_(platform::file_system_nativo()), sottofondo_(std::getenv("SB_LSP_IN_SOTTOFONDO") != nullptr) {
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
  std::string uri(const std::string& nome) { return "file://" + (dir_.path() / nome).generic_string(); }
  void scrivi(const std::string& nome, const std::string& byte) { prova::scrivi_file(dir_.path() / nome, byte); }
  // Opens a text (Windows-1252 bytes) and returns the diagnostics published for it.
  json apri(const std::string& nome, const std::string& byte, int versione = 1) {
    svuota();
    manda({{"jsonrpc", "2.0"},
           {"method", "textDocument/didOpen"},
           {"params",
            {{"textDocument",
              {{"uri", uri(nome)}, {"languageId", "plaintext"}, {"version", versione}, {"text", utf8(byte)}}}}}});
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

  std::unique_ptr<platform::FileSystem> fs_;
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
  EXPECT_EQ(richiedi(4, "textDocument/hover", {{"textDocument", {{"uri", uri(nome_corsa)}}}})["error"]["code"],
            parametri_non_validi);

  struct caso {
    std::string corpo;
    int codice;
  } errati[] = {
      {"{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": ", errore_sintassi},
      {"[1, 2]", richiesta_non_valida},
      {"42", richiesta_non_valida},
      {"{\"jsonrpc\": \"2.0\", \"id\": {\"a\": 1}, \"method\": \"shutdown\"}", richiesta_non_valida},
      {"{\"jsonrpc\": \"2.0\", \"id\": 6, \"method\": 12}", richiesta_non_valida},
      {"{\"jsonrpc\": \"2.0\", \"id\": 6, \"method\": \"shutdown\", \"params\": 3}", parametri_non_validi},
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
  json r = richiedi(1, "initialize",
                    {{"capabilities", {{"textDocument", {{"completion", {{"completionItem", "yes"}}}}}}}});
  ASSERT_TRUE(r.contains("result")) << r.dump();
  manda({{"jsonrpc", "2.0"}, {"method", "exit"}});
  EXPECT_EQ(srv_->uscita(), 1);
}

TEST_F(Protocollo, DiagnosticheAllaRigaEAggiornate) {
  inizializza();
  scrivi(nome_linea, prova::linea_minima(20000));
  // A signal on a cell already taken (code 16), on line 3 (0-based).
  const std::string corsa = prova::treno_minimo(
      {"segnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0", "segnale,   1510,   1, 5, 6,  0, 1,    0,  0,0,0, 0"});
  json d = solo_errori(apri(nome_corsa, corsa));
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["code"], "16");
  EXPECT_EQ(d[0]["severity"], 1);
  // At the signal's position, the item at fault.
  EXPECT_EQ(d[0]["range"]["start"], posizione_lsp(2, 11));
  EXPECT_EQ(d[0]["range"]["end"]["line"], 2);

  // Mended: no error left.
  d = cambia(nome_corsa, prova::treno_minimo({"segnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0"}), 2);
  for (const json& x : d) EXPECT_NE(x["severity"], 1) << x.dump();

  // A station off the 50 m grid (code 8), behind a line with "è" and an
  // emoji-free prose row: the line numbers stay right.
  d = cambia(nome_corsa,
             prova::righe({"Corsa di prova per Fr\xE8jus, con virgole", "[generale]",
                           "stazione,   1025, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, STORTA", "[fine]"}),
             3);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "8");
  EXPECT_EQ(d[0]["range"]["start"]["line"], 2);
}

TEST_F(Protocollo, LaLineaApertaValePiuDelFile) {
  inizializza();
  scrivi(nome_linea, prova::linea_minima(20000));
  const std::string corsa = prova::treno_minimo({"segnale,   15000,   1, 5, 6,  0, 1,    0,  0,0,0, 0"});
  json d = apri(nome_corsa, corsa);
  for (const json& x : d) EXPECT_NE(x["severity"], 1) << x.dump();
  // The line as edited, unsaved, is shorter: the signal is beyond its cells
  // (code 15), and the open train run is checked again at once.
  svuota();
  manda({{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", uri(nome_linea)}, {"languageId", "plaintext"}, {"version", 1},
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
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["severity"], 2);
  EXPECT_NE(d[0]["message"].get<std::string>().find("ALTRO _linea.txt"), std::string::npos);
}

TEST_F(Protocollo, LineaSbagliataSegnalataNellaLinea) {
  inizializza();
  // A signal repetition off the 50 m grid: code 3, on the line description,
  // checked with no train run beside it.
  json d = apri(nome_linea, prova::righe({"[generale]", "lunghezza percorso,    20000",
                                          "ripetizione segnali 4 codici,    510,    10000", "[curve]", "[fine]"}));
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["code"], "3");
  EXPECT_EQ(d[0]["range"]["start"]["line"], 2);
}

// Names in the outline are shown as the author wrote them, whatever bytes
// they have: "[À€]" is the bytes C0 80, which only look like UTF-8.
TEST(SimboliLsp, NomiComeScritti) {
  const testo_documento d = testo_documento::da_utf8("[generale]\r\nlunghezza percorso, 1000\r\n[À€]\r\n[fine]\r\n");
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
  json h = richiedi(10, "textDocument/hover",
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
                       {{"textDocument", {{"uri", uri(nome_corsa)}}}, {"position", posizione_lsp(riga_sezione, 2)}})
                  ["result"]
                      .is_null());

  // Keywords at the start of a row, with their items as a snippet; none after the keyword.
  json c = richiedi(12, "textDocument/completion",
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
               {{"textDocument", {{"uri", uri(nome_corsa)}}}, {"position", posizione_lsp(riga_segnale, 12)}});
  EXPECT_TRUE(c["result"].empty());

  // The outline: sections, with the stations under theirs.
  json s = richiedi(14, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri(nome_corsa)}}}});
  bool trovata = false;
  for (const json& sezione : s["result"]) {
    if (sezione["name"] != "[stazioni]") continue;
    for (const json& figlio : sezione["children"]) trovata |= figlio["name"] == "S ANTONINO VAIE";
  }
  EXPECT_TRUE(trovata) << s.dump();
}

}  // namespace
