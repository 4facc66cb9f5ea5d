/*
 * Holds the table of the row kinds of both texts (keyword, text, description, fields, completion
 * template, how a position maps to a cell, and the reader's kind) and the row analysis built on
 * it. tipi_di matches a keyword against the compilers' test for each kind; analizza_riga splits a
 * row into comma items with byte offsets and picks its kind and position; riconosci decides
 * whether a document is a line description or a train run from its name, its editor language or
 * its content. lsp_analisi uses these for hovers, completion and the outline.
 */
#include "tool/lsp_righe.hpp"

#include <cstdint>

#include "model/codepage.hpp"
#include "reader/testo.hpp"
#include "tool/lsp_testo.hpp"

namespace tool::lsp {
namespace {

using reader::contiene_nc;

// Order matters: analizza_riga takes the first entry whose test passes, and completion lists the
// keywords in this order. Each template numbers its placeholders for the editor's snippet syntax.
constexpr tipo_riga tabella[] = {
    // The line description: the general section, then the body.
    {"lunghezza percorso", tipo_testo::linea, "route length", "length (m)", "${1:105500}",
     regola_cella::nessuna, reader::genere::lunghezza},
    {"progressiva chilometrica uno", tipo_testo::linea, "kilometric reference", "position, kilometric value, flag",
     "${1:posizione}, ${2:valore_km}, ${3:flag}", regola_cella::nessuna, reader::genere::progressiva_uno},
    {"progressiva chilometrica due", tipo_testo::linea, "kilometric reference", "position, kilometric value, flag",
     "${1:posizione}, ${2:valore_km}, ${3:flag}", regola_cella::nessuna, reader::genere::progressiva_due},
    {"progressiva chilometrica tre", tipo_testo::linea, "kilometric reference", "position, kilometric value, flag",
     "${1:posizione}, ${2:valore_km}, ${3:flag}", regola_cella::nessuna, reader::genere::progressiva_tre},
    {"sfondo uno", tipo_testo::linea, "background value", "value", "${1:0}", regola_cella::nessuna, reader::genere::sfondo_uno},
    {"sfondo due", tipo_testo::linea, "background value", "value", "${1:0}", regola_cella::nessuna, reader::genere::sfondo_due},
    {"sfondo tre", tipo_testo::linea, "background value", "value", "${1:0}", regola_cella::nessuna, reader::genere::sfondo_tre},
    {"ripetizione segnali 4 codici", tipo_testo::linea, "signal repetition", "first position, second position",
     "${1:inizio}, ${2:fine}", regola_cella::nessuna, reader::genere::ripetizione},
    {"pendenza", tipo_testo::linea, "gradient", "position, gradient", "${1:posizione}, ${2:pendenza}",
     regola_cella::intervallo, reader::genere::pendenza},
    {"curvas", tipo_testo::linea, "curve to the left", "start, length", "${1:inizio}, ${2:lunghezza}",
     regola_cella::intervallo, reader::genere::curva},
    {"curvad", tipo_testo::linea, "curve to the right", "start, length", "${1:inizio}, ${2:lunghezza}",
     regola_cella::intervallo, reader::genere::curva},
    {"montagna", tipo_testo::linea, "mountain section", "start, end, type", "${1:inizio}, ${2:fine}, ${3:tipo}",
     regola_cella::intervallo, reader::genere::montagna},
    {"indicatori_vmax", tipo_testo::linea, "speed indicator board",
     "position, vas, vbs, vcs, strisces, vad, vbd, vcd, strisced",
     "${1:posizione}, ${2:vas}, ${3:vbs}, ${4:vcs}, ${5:strisces}, ${6:vad}, ${7:vbd}, ${8:vcd}, ${9:strisced}",
     regola_cella::punto, reader::genere::indicatori},
    {"cartello_indicatore", tipo_testo::linea, "indicator sign", "position, the sign's text",
     "${1:posizione}, ${2:testo}", regola_cella::punto, reader::genere::cartello},
    // The train run.
    {"percentuale massa frenata", tipo_testo::treno, "braked-mass percentage", "percentage", "${1:100}",
     regola_cella::nessuna, reader::genere::massa},
    {"numero vetture", tipo_testo::treno, "number of coaches", "coaches", "${1:6}", regola_cella::nessuna, reader::genere::vetture},
    {"velocita", tipo_testo::treno, "speed limit", "position, limit (km/h)", "${1:posizione}, ${2:velocita}",
     regola_cella::intervallo, reader::genere::velocita},
    {"aderenza", tipo_testo::treno, "adhesion", "position, adhesion", "${1:posizione}, ${2:aderenza}",
     regola_cella::intervallo, reader::genere::aderenza},
    {"orologio", tipo_testo::treno, "clock", "hours minutes seconds", "${1:12} ${2:0} ${3:0}",
     regola_cella::nessuna, reader::genere::orologio},
    {"sabbia", tipo_testo::treno, "sand", "sand value", "${1:100}", regola_cella::nessuna, reader::genere::sabbia},
    {"segnale", tipo_testo::treno, "signal", "position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, tempo",
     "${1:posizione}, ${2:sx}, ${3:s1}, ${4:s2}, ${5:s3}, ${6:rapp}, ${7:dx}, ${8:d1}, ${9:d2}, ${10:d3}, "
     "${11:tempo}",
     regola_cella::punto, reader::genere::segnale},
    {"rallentamento", tipo_testo::treno, "slowdown", "start, speed, length, f_tt, f_ta, d_v",
     "${1:inizio}, ${2:velocita}, ${3:lunghezza}, ${4:f_tt}, ${5:f_ta}, ${6:d_v}", regola_cella::punto, reader::genere::rallentamento},
    {"abbattimento", tipo_testo::treno, "code reduction", "position, code value", "${1:posizione}, ${2:codice}",
     regola_cella::intervallo, reader::genere::abbattimento},
    {"stazione", tipo_testo::treno, "station",
     "position, type, length, layout, layout flag, end extension, four layout numbers, three layout numbers, "
     "stop value, hours, minutes, seconds, name",
     "${1:posizione}, ${2:tipo}, ${3:lunghezza}, ${4:0}, ${5:0}, ${6:0}, ${7:0},${8:0},${9:0}, ${10:0},${11:0},"
     "${12:0}, ${13:0}, ${14:ore}, ${15:minuti}, ${16:secondi}, ${17:NOME}",
     regola_cella::punto, reader::genere::stazione},
};

// The compilers' keyword test of the row's kind; for the editor, the two
// sides of a curve told apart by "curvad" in the keyword.
bool supera(const tipo_riga& t, std::string_view k) {
  // "curvas" and "curvad" share the reader's curve kind, so its test alone passes either; a
  // keyword holding "curvad" in any case goes to the right-hand curve only.
  if (!reader::descrivi(t.g).prova(k)) return false;
  if (t.parola == "curvas") return !contiene_nc(k, "curvad");
  if (t.parola == "curvad") return contiene_nc(k, "curvad");
  return true;
}

}  // namespace

std::span<const tipo_riga> tipi_riga() { return tabella; }

std::vector<const tipo_riga*> tipi_di(std::string_view chiave, tipo_testo testo) {
  std::vector<const tipo_riga*> v;
  // Entries of the other text are skipped, so a keyword can match in one text and not the other.
  for (const tipo_riga& t : tabella) {
    if (t.testo == testo && supera(t, chiave)) v.push_back(&t);
  }
  return v;
}

riga_analizzata analizza_riga(std::string_view riga, tipo_testo testo) {
  riga_analizzata r;
  std::size_t a = 0;
  // Every row yields at least one item, an empty row one empty item, so callers may use
  // item.front().
  for (;;) {
    std::size_t b = riga.find(',', a);
    std::size_t fine = b == std::string_view::npos ? riga.size() : b;
    std::string_view pezzo = riga.substr(a, fine - a);
    std::string_view t = senza_blank(pezzo);
    // Offsets are from the row's start; an item left empty after trimming sits at its piece's
    // first byte with zero length.
    std::size_t inizio = a + (t.empty() ? 0 : static_cast<std::size_t>(t.data() - pezzo.data()));
    r.item.push_back({std::string(t), inizio, inizio + t.size()});
    if (b == std::string_view::npos) break;
    a = b + 1;
  }
  const std::string& chiave = r.item.front().testo;
  // Any first item holding both brackets is a section header, and no row kind is looked for.
  r.sezione = chiave.find('[') != std::string::npos && chiave.find(']') != std::string::npos;
  if (r.sezione) return r;
  auto tipi = tipi_di(chiave, testo);
  if (tipi.empty()) return r;
  r.tipo = tipi.front();
  // Only kinds with a cell rule carry a position, read from the second item's first word: "1200 m"
  // is read as "1200".
  if (r.tipo->cella != regola_cella::nessuna && r.item.size() > 1) {
    bool fuori = false;
    std::string_view numero = r.item[1].testo;
    numero = numero.substr(0, numero.find(' '));
    // A value the reader flags as out of range, or one beyond 32 bits, leaves the position unset
    // and the hover shows none.
    std::int64_t v = reader::valore_numero(numero, fuori);
    // Positions are read into 32 bits: a larger one fails the read.
    if (!fuori && v >= INT32_MIN && v <= INT32_MAX) r.posizione = v;
  }
  return r;
}

// Tested in order: the file name's ending, then the editor's language id, then the content.
tipo_testo riconosci(std::string_view nome_file, std::string_view lingua, std::string_view byte) {
  auto finisce = [&](std::string_view coda) {
    if (nome_file.size() < coda.size()) return false;
    std::string_view f = nome_file.substr(nome_file.size() - coda.size());
    for (std::size_t i = 0; i < coda.size(); ++i) {
      // Each byte of the name's tail goes through model::minuscola before it is compared with the
      // lowercase ending.
      if (model::minuscola(static_cast<unsigned char>(f[i])) != static_cast<unsigned char>(coda[i])) return false;
    }
    return true;
  };
  if (finisce("_linea.txt")) return tipo_testo::linea;
  if (finisce("-.txt")) return tipo_testo::treno;
  if (lingua == "scenario-linea") return tipo_testo::linea;
  if (lingua == "scenario-corsa") return tipo_testo::treno;
  // Without a "[generale]" anywhere the text cannot be told.
  if (!contiene_nc(byte, "[generale]")) return tipo_testo::nessuno;
  // Otherwise the text whose row keywords its lines after "[generale]"
  // begin with more often (the free text before it may say anything).
  int linea = 0, treno = 0;
  std::size_t a = 0;
  bool generale = false;
  while (a < byte.size()) {
    // Lines split at either CR or LF, so CR LF gives an empty line between, which counts for
    // neither.
    std::size_t b = byte.find_first_of("\r\n", a);
    if (b == std::string_view::npos) b = byte.size();
    std::string_view riga = byte.substr(a, b - a);
    std::string_view chiave = riga.substr(0, riga.find(','));
    generale = generale || contiene_nc(chiave, "[generale]");
    // Rows before "[generale]" and rows without a comma are not counted.
    if (generale && chiave.size() < riga.size()) {  // a keyword followed by items
      linea += tipi_di(chiave, tipo_testo::linea).empty() ? 0 : 1;
      treno += tipi_di(chiave, tipo_testo::treno).empty() ? 0 : 1;
    }
    a = b + 1;
  }
  // A tie, including no matching row at all, leaves the text unknown.
  if (linea == treno) return tipo_testo::nessuno;
  return linea > treno ? tipo_testo::linea : tipo_testo::treno;
}

}  // namespace tool::lsp
