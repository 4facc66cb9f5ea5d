#include "lsp/analisi.hpp"

#include <algorithm>

#include "lsp/diagnostiche.hpp"
#include "model/codepage.hpp"
#include "reader/testo.hpp"

namespace tool::lsp {

using nlohmann::json;

json posizione_lsp(posizione p) { return {{"line", p.riga}, {"character", p.carattere}}; }

std::string utf8_sicuro(std::string_view s) {
  return model::utf8_valido(s) ? std::string(s) : model::cp1252_a_utf8(s);
}

json intervallo_lsp(const testo_documento& d, std::size_t inizio, std::size_t fine) {
  return {{"start", posizione_lsp(d.a_posizione(inizio))},
          {"end", posizione_lsp(d.a_posizione(fine))}};
}

namespace {

// A line of no items for a train run alone: long enough for its farthest
// row, so that no row is beyond the cells for want of a line.
std::string linea_sostitutiva(const testo_documento& treno) {
  std::int64_t massimo = 0;
  for (std::size_t n = 0; n < treno.righe(); ++n) {
    riga_analizzata r = analizza_riga(treno.riga(n), tipo_testo::treno);
    if (!r.posizione) continue;
    std::int64_t fine = *r.posizione;
    if (r.tipo->g == reader::genere::rallentamento && r.item.size() > 3) {
      bool fuori = false;
      const std::int64_t l = reader::valore_numero(r.item[3].testo, fuori);
      if (!fuori && l > 0 && l < 2000000) fine += l;
    }
    massimo = std::max(massimo, fine);
  }
  const std::int64_t lunghezza =
      std::clamp<std::int64_t>((massimo + 2000) / 50 * 50, 1000, 1000000);
  return "[generale]\r\nlunghezza percorso, " + std::to_string(lunghezza) +
         "\r\n[curve]\r\n[fine]\r\n";
}

}  // namespace

std::optional<checks::esito_controllo> controlla_coppia(const coppia& c) {
  checks::testi_autore t;
  t.nome_linea = nome_in(c.uri_linea);
  t.nome_treno = nome_in(c.uri_treno);
  t.linea.presente = true;
  t.linea.byte =
      c.proprio == tipo_testo::treno && c.mancante ? linea_sostitutiva(c.treno) : c.linea.byte();
  t.treno.presente = true;
  t.treno.byte = c.treno.byte();
  return checks::controlla(t);
}

bool stessi_testi(const coppia& a, const coppia& b) {
  return a.uri_linea == b.uri_linea && a.uri_treno == b.uri_treno && a.mancante == b.mancante &&
         a.linea.byte() == b.linea.byte() && a.treno.byte() == b.treno.byte();
}

analisi analizza(coppia c, std::optional<std::int64_t> versione, const std::string& url_codici,
                 std::shared_ptr<const checks::esito_controllo> gia) {
  analisi a;
  a.versione = versione;
  if (gia) {
    a.esito = std::move(gia);
  } else if (auto e = controlla_coppia(c)) {
    a.esito = std::make_shared<const checks::esito_controllo>(std::move(*e));
  }
  a.diagnostiche = diagnostiche_lsp(c, a.esito.get(), url_codici, &a.correzioni);
  a.c = std::move(c);
  return a;
}

}  // namespace tool::lsp
