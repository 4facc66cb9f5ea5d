#include "lsp/righe.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "build/nomi_file.hpp"
#include "lsp/testo.hpp"
#include "reader/testo.hpp"

namespace tool::lsp {
namespace {

using reader::contiene_nc;

// The editor's rows, from the table of row kinds: its keyword, name, item
// names, snippet and cell rule; a curve as its two sides.
std::span<const tipo_riga> tabella() {
  static const struct righe {
    std::vector<std::string> campi;
    std::vector<tipo_riga> tipi;
    righe() {
      const auto generi = reader::generi();
      campi.reserve(generi.size());
      for (const reader::descrizione_genere& d : generi) {
        std::string c;
        for (char x : d.campi) c += x == '|' ? std::string(", ") : std::string(1, x);
        campi.push_back(std::move(c));
      }
      for (std::size_t k = 0; k < generi.size(); ++k) {
        const reader::descrizione_genere& d = generi[k];
        const tipo_testo t =
            d.sez == reader::sezione::treno ? tipo_testo::treno : tipo_testo::linea;
        if (d.g == reader::genere::curva) {
          tipi.push_back({"curvas", t, "curve to the left", campi[k], d.modello, d.cella, d.g});
          tipi.push_back({"curvad", t, "curve to the right", campi[k], d.modello, d.cella, d.g});
        } else {
          tipi.push_back({d.parola, t, d.nome, campi[k], d.modello, d.cella, d.g});
        }
      }
    }
  } r;
  return r.tipi;
}

// The compilers' keyword test of the row's kind; for the editor, the two
// sides of a curve told apart by "curvad" in the keyword.
bool supera(const tipo_riga& t, std::string_view k) {
  if (!reader::descrivi(t.g).prova(k)) return false;
  if (t.parola == "curvas") return !contiene_nc(k, "curvad");
  if (t.parola == "curvad") return contiene_nc(k, "curvad");
  return true;
}

}  // namespace

std::span<const tipo_riga> tipi_riga() { return tabella(); }

std::vector<const tipo_riga*> tipi_di(std::string_view chiave, tipo_testo testo) {
  std::vector<const tipo_riga*> v;
  for (const tipo_riga& t : tabella()) {
    if (t.testo == testo && supera(t, chiave)) v.push_back(&t);
  }
  return v;
}

riga_analizzata analizza_riga(std::string_view riga, tipo_testo testo) {
  riga_analizzata r;
  std::size_t a = 0;
  for (;;) {
    std::size_t b = riga.find(',', a);
    std::size_t fine = b == std::string_view::npos ? riga.size() : b;
    std::string_view pezzo = riga.substr(a, fine - a);
    std::string_view t = senza_blank(pezzo);
    std::size_t inizio = a + (t.empty() ? 0 : static_cast<std::size_t>(t.data() - pezzo.data()));
    r.item.push_back({std::string(t), inizio, inizio + t.size()});
    if (b == std::string_view::npos) break;
    a = b + 1;
  }
  const std::string& chiave = r.item.front().testo;
  r.sezione = chiave.find('[') != std::string::npos && chiave.find(']') != std::string::npos;
  if (r.sezione) return r;
  auto tipi = tipi_di(chiave, testo);
  if (tipi.empty()) return r;
  r.tipo = tipi.front();
  if (r.tipo->cella != regola_cella::nessuna && r.item.size() > 1) {
    bool fuori = false;
    std::string_view numero = r.item[1].testo;
    numero = numero.substr(0, numero.find(' '));
    std::int64_t v = reader::valore_numero(numero, fuori);
    // Positions are read into 32 bits: a larger one fails the read.
    if (!fuori && v >= INT32_MIN && v <= INT32_MAX) r.posizione = v;
  }
  return r;
}

tipo_testo riconosci(std::string_view nome_file, std::string_view lingua, std::string_view byte) {
  if (build::nome_da_linea_txt(nome_file)) return tipo_testo::linea;
  if (build::radice_da_treno_txt(nome_file)) return tipo_testo::treno;
  if (lingua == "scenario-linea") return tipo_testo::linea;
  if (lingua == "scenario-corsa") return tipo_testo::treno;
  if (!contiene_nc(byte, "[generale]")) return tipo_testo::nessuno;
  // Otherwise the text whose row keywords its lines after "[generale]"
  // begin with more often (the free text before it may say anything).
  int linea = 0, treno = 0;
  std::size_t a = 0;
  bool generale = false;
  while (a < byte.size()) {
    std::size_t b = byte.find_first_of("\r\n", a);
    if (b == std::string_view::npos) b = byte.size();
    std::string_view riga = byte.substr(a, b - a);
    std::string_view chiave = riga.substr(0, riga.find(','));
    generale = generale || contiene_nc(chiave, "[generale]");
    if (generale && chiave.size() < riga.size()) {  // a keyword followed by items
      linea += tipi_di(chiave, tipo_testo::linea).empty() ? 0 : 1;
      treno += tipi_di(chiave, tipo_testo::treno).empty() ? 0 : 1;
    }
    a = b + 1;
  }
  if (linea == treno) return tipo_testo::nessuno;
  return linea > treno ? tipo_testo::linea : tipo_testo::treno;
}

}  // namespace tool::lsp
