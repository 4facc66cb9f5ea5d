/*
 * Answers a page with JSON text about a scenario's two texts. analizza_pagina runs the check of
 * the pair once and builds the language server's analysis of each text over that one shared
 * result. It then assembles the check document, each text's diagnostics, fixes and optional
 * outline, an optional preview, and, on request, a compile run through the given file system. The
 * returned analisi_pagina is what hover_pagina later reads. importa_pagina turns a dropped track
 * file into the two texts, whose bytes, like the compiled files, are carried as base64.
 */
#include "lsp/esportata.hpp"

#include <sstream>

#include "lsp/anteprima.hpp"
#include "lsp/hover.hpp"
#include "lsp/simboli.hpp"
#include "model/codepage.hpp"
#include "tool/importa.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"
#include "tool/opzioni.hpp"
#include "tool/rendering.hpp"
#include "tool/verbi.hpp"

namespace tool {

namespace {

// The language server's view of one of the two texts, over the check
// already made of the pair.
lsp::analisi analisi_di(lsp::tipo_testo proprio, const richiesta_analisi& r,
                        std::shared_ptr<const checks::esito_controllo> esito) {
  lsp::coppia c;
  c.proprio = proprio;
  c.linea = lsp::testo_documento::da_byte(r.linea);
  c.treno = lsp::testo_documento::da_byte(r.treno);
  c.uri_linea = "line";
  c.uri_treno = "run";
  return lsp::analizza(std::move(c), std::nullopt, {}, std::move(esito));
}

// Each quick fix gets its range in the editor's line and character positions. Its replacement text
// is converted from Windows-1252 to UTF-8.
nlohmann::json correzioni_json(const lsp::analisi& a) {
  nlohmann::json out = nlohmann::json::array();
  for (const lsp::correzione& k : a.correzioni) {
    out.push_back({{"title", k.titolo},
                   {"diagnostic", k.diagnostica},
                   {"range", lsp::intervallo_lsp(a.c.testo(), k.inizio, k.fine)},
                   {"newText", model::cp1252_a_utf8(k.testo)}});
  }
  return out;
}

std::string testo_di(const lsp::analisi& a, lsp::tipo_testo t, bool struttura) {
  nlohmann::json j = {{"diagnostics", a.diagnostiche}, {"fixes", correzioni_json(a)}};
  if (struttura) j["outline"] = lsp::simboli(t, a.c.testo(), a.c.uri(), true);
  // With the replace handler, invalid UTF-8 in any text is substituted during the dump instead of
  // throwing.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Each step runs only if the previous one succeeded, so `e` holds the first failure.
bool scrivi_file(platform::file_system& fs, const std::string& percorso, std::string_view byte,
                 platform::errore_file& e) {
  auto f = fs.crea(percorso, e);
  return f && f->scrivi(byte.data(), byte.size(), e) && f->conferma(e);
}

// Keeps what follows the last slash or backslash. For example, "a\b/c.txt" gives "c.txt", and a
// name with no separator is kept whole.
std::string nome_file(const std::string& percorso) {
  const std::size_t barra = percorso.find_last_of("/\\");
  return barra == std::string::npos ? percorso : percorso.substr(barra + 1);
}

// `compile` of the texts into `cartella`/pacchetto: its exit status, its
// JSON document and the files it wrote, which are then removed with the
// texts.
std::string compila(const richiesta_analisi& r, platform::file_system& fs,
                    const std::string& cartella) {
  platform::errore_file e;
  // A failure to make the folder is not checked here; it shows up when the texts are written.
  fs.crea_cartella(cartella, e);
  richiesta_compilazione c;
  c.linea = cartella + "/" + nome_file(r.nome_linea);
  c.treno = cartella + "/" + nome_file(r.nome_treno);
  c.cartella = cartella + "/pacchetto";
  c.nome = r.nome;
  c.codice = r.codice;
  c.json = true;
  c.crea_cartella = true;
  c.colore = "never";
  std::ostringstream out, err;
  // The status starts as the file-error one, so texts that cannot be written report it without
  // compile running.
  int uscita = build::uscita_errore_file;
  json documento;
  if (scrivi_file(fs, c.linea, r.linea, e) && scrivi_file(fs, c.treno, r.treno, e)) {
    uscita = compila_scenario(c, fs, out, err);
    // Parsing without exceptions turns output that is not JSON into a discarded value, which the
    // is_object test below skips.
    documento = json::parse(out.str(), nullptr, false);
  } else {
    // The texts could not be put where compile reads them: compile's own
    // document of a run that could not start.
    documento["error"] = json_errore(e.file, e.motivo);
    documento["written"] = json::array();
  }
  json file = json::array();
  if (documento.is_object() && documento.contains("written")) {
    for (const json& w : documento["written"]) {
      if (!w.is_string()) continue;
      // Each listed name is reduced to its file name inside the package folder. A file that can be
      // read is added as base64, and each listed file is removed whether or not it was read. The
      // folders themselves stay.
      const std::string p = c.cartella + "/" + nome_file(w.get<std::string>());
      std::string byte;
      if (fs.leggi(p, byte, e)) file.push_back({{"name", nome_file(p)}, {"base64", base64(byte)}});
      fs.cancella(p, e);
    }
  }
  fs.cancella(c.linea, e);
  fs.cancella(c.treno, e);
  json o = json::object();
  o["status"] = uscita;
  o["document"] = std::move(documento);
  o["files"] = std::move(file);
  // The stderr text is added only when compile wrote something to it.
  if (!err.str().empty()) o["stderr"] = err.str();
  return testo_json(o);
}

// The scenario a dropped track makes: named after the file's stem when that
// passes the rules `import --name` holds a name to, else "track".
std::string nome_da_traccia(const std::string& nome_file) {
  // The stem is everything before the last dot, or the whole name when there is no dot. For
  // example, "route.gpx" gives "route", while ".gpx" gives "" and so "track".
  std::string nome = nome_file.substr(0, nome_file.find_last_of('.'));
  // The name is run through the option parser beside a fixed code, so the same rules that hold for
  // `import --name` judge it.
  const std::vector<std::string> args = {"--name", nome, "--code", "R00001"};
  const opzioni o = analizza(args, {"--name", "--code"}, {});
  if (nome.empty() || !o.errore.empty() || nomi_non_validi(o, true)) nome = "track";
  return nome;
}

}  // namespace

std::string importa_pagina(const std::string& nome_file, const std::string& byte) {
  const std::string nome = nome_da_traccia(nome_file), codice = "R00001";
  const importazione_testi i = importa_byte(nome_file, byte, nome, codice);
  // "error" stays null unless import reports one. On error, only the status and the error are
  // present.
  json d = {{"status", i.uscita}, {"error", nullptr}};
  if (i.errore) {
    d["error"] = *i.errore;
  } else {
    d["name"] = nome;
    d["code"] = codice;
    d["line"] = {{"name", i.linea_txt}, {"base64", base64(i.testo_linea)}};
    d["run"] = {{"name", i.treno_txt}, {"base64", base64(i.testo_treno)}};
    d["report"] = i.rapporto;
    d["text"] = i.testo_rapporto;
  }
  return d.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Every three bytes become four characters of six bits each, high bits first. For example, "Man"
// (0x4D616E) gives "TWFu". A final single byte gives two characters and "==", so "M" gives "TQ==".
// Two final bytes give three characters and "=".
std::string base64(std::string_view byte) {
  static constexpr char alfabeto[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Reserves exactly ceil(n/3)*4 characters. For example, 4 bytes need 8.
  out.reserve((byte.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= byte.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint8_t>(byte[i]) << 16 |
                            static_cast<std::uint8_t>(byte[i + 1]) << 8 |
                            static_cast<std::uint8_t>(byte[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += alfabeto[(v >> k) & 63];
  }
  if (const std::size_t resto = byte.size() - i; resto > 0) {
    std::uint32_t v = static_cast<std::uint8_t>(byte[i]) << 16;
    if (resto == 2) v |= static_cast<std::uint8_t>(byte[i + 1]) << 8;
    out += alfabeto[(v >> 18) & 63];
    out += alfabeto[(v >> 12) & 63];
    out += resto == 2 ? alfabeto[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

analisi_pagina analizza_pagina(const richiesta_analisi& r, platform::file_system& fs,
                               const std::string& cartella) {
  analisi_pagina a;
  // The one check of the pair, exactly as `check` makes it.
  checks::testi_autore t;
  t.nome_linea = r.nome_linea;
  t.nome_treno = r.nome_treno;
  t.nome = std::string(build::nome_predefinito);
  t.codice = std::string(build::codice_predefinito);
  t.linea.presente = true;
  t.linea.byte = r.linea;
  t.treno.presente = true;
  t.treno.byte = r.treno;
  // Shared so that both texts' analyses refer to this one result of the check.
  auto esito = std::make_shared<const checks::esito_controllo>(checks::controlla(t));
  // The status is 1 when any error or warning was found, else 0.
  a.uscita_check = esito->errori + esito->avvisi > 0 ? 1 : 0;

  a.linea = analisi_di(lsp::tipo_testo::linea, r, esito);
  a.treno = analisi_di(lsp::tipo_testo::treno, r, esito);

  // The document is joined as text from parts already serialized.
  std::string d = "{\"check\": ";
  d += testo_json(documento_check(json_diagnostiche(esito->diagnostiche, t), esito->errori,
                                  esito->avvisi, nullptr));
  d += ", \"line\": " + testo_di(a.linea, lsp::tipo_testo::linea, r.struttura);
  d += ", \"run\": " + testo_di(a.treno, lsp::tipo_testo::treno, r.struttura);
  d += ", \"preview\": ";
  // Any other value, including an empty one, gives null.
  if (r.anteprima == "line" || r.anteprima == "run") {
    d += lsp::anteprima_di(r.anteprima == "line" ? a.linea : a.treno)
             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else {
    d += "null";
  }
  // Compile runs only when the package was asked for.
  if (r.pacchetto) d += ", \"compile\": " + compila(r, fs, cartella);
  d += "}";
  a.documento = std::move(d);
  return a;
}

nlohmann::json hover_pagina(const analisi_pagina& a, bool linea, std::size_t riga,
                            std::size_t carattere) {
  const lsp::analisi& x = linea ? a.linea : a.treno;
  return lsp::hover_riga(linea ? lsp::tipo_testo::linea : lsp::tipo_testo::treno, x.c.testo(),
                         {riga, carattere}, &x);
}

}  // namespace tool
