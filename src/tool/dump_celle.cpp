// `dump` of a cell file: every cell that is not empty, its item and values.
#include <optional>
#include <ostream>

#include "model/file_binari.hpp"
#include "model/valori_cella.hpp"
#include "tool/decodifica.hpp"
#include "tool/dump_interno.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"

namespace tool::dump {
namespace {

// The packed signal is taken apart by `spacchetta_segnale`. The table reads "sx A: s1 s2 s3, dx B:
// d1 d2 d3, rapp R, tempo T". Because it claims dato1 to dato4 and tempo_segnale, `testo_valori`
// never lists those raw fields apart.
descrizione descrivi_segnale(const model::cella& c) {
  model::segnale g = model::spacchetta_segnale(c);
  return {{{"sx ", g.sx, ": ", "sx"},
           {"", g.s[0], " ", "s1"},
           {"", g.s[1], " ", "s2"},
           {"", g.s[2], ", ", "s3"},
           {"dx ", g.dx, ": ", "dx"},
           {"", g.d[0], " ", "d1"},
           {"", g.d[1], " ", "d2"},
           {"", g.d[2], ", ", "d3"},
           {"rapp ", g.rapp, ", ", "rapp"},
           {"tempo ", c.tempo_segnale, "", "tempo"}},
          {"dato1", "dato2", "dato3", "dato4", "tempo_segnale"}};
}

// The board's three speed pairs, raw and taken apart, and its stripes.
descrizione descrivi_indicatore(const model::cella& c) {
  // Each of dato1 to dato3 holds one speed pair, and dato4 holds the stripes. The raw values have
  // no key, so they appear only in the table. The split halves appear in JSON inside objects "a",
  // "b", "c" and "stripes".
  auto a = model::spacchetta_velocita_cartello(c.dato1),
       b = model::spacchetta_velocita_cartello(c.dato2),
       k = model::spacchetta_velocita_cartello(c.dato3);
  auto s = model::spacchetta_strisce(c.dato4);
  return {{{"", c.dato1, " "},
           {"", c.dato2, " "},
           {"", c.dato3, ": "},
           {"", a.sinistra, "|", "left", "a"},
           {"", a.destra, " ", "right", "a"},
           {"", b.sinistra, "|", "left", "b"},
           {"", b.destra, " ", "right", "b"},
           {"", k.sinistra, "|", "left", "c"},
           {"", k.destra, ", stripes ", "right", "c"},
           {"", s.sinistra, "|", "left", "stripes"},
           {"", s.destra, "", "right", "stripes"}},
          {"dato1", "dato2", "dato3", "dato4"}};
}

// What the values of a cell mean for its kind of item. Cell 1 with no item
// holds the scenario's fixed value and first competition code; the table
// shows them only when one is set.
descrizione descrivi_cella(std::int64_t i, const model::cella& c) {
  // An unknown kind, or a cell with no item past cell 1, gives an empty description.
  // `testo_valori` then lists every field that is not 0 as raw.
  switch (c.elemento) {
    case model::el_segnale:
      return descrivi_segnale(c);
    case model::el_fine_rallentamento:
    case model::el_inizio_rallentamento:
      return {{{"speed ", c.dato1, " km/h, ", "speed"},
               {"d_v ", c.dato2, ", ", "d_v"},
               {"f_tt ", c.dato3, "", "f_tt"}},
              {"dato1", "dato2", "dato3"}};
    case model::el_avviso_rallentamento:
      return {{{"speed ", c.dato1, " km/h, ", "speed"}, {"d_v ", c.dato2, "", "d_v"}},
              {"dato1", "dato2"}};
    case model::el_zona_avviso:
      // The dato2 entry has no key, so it is shown in the table only; JSON still carries it raw
      // through `json_cella`.
      return {{{"count ", c.dato1, ", ", "count"}, {"dato2 ", c.dato2, ""}}, {"dato1", "dato2"}};
    case model::el_indicatore_vmax:
      return descrivi_indicatore(c);
    case model::el_fermata:
      return {{{"station slot ", c.dato1, "", "station_slot"}}, {"dato1"}};
    case model::el_abbattimento:
      return {{{"code ", c.dato1, "", "code"}}, {"dato1"}};
    case model::el_cartello:
      return {{{"sign slot ", c.dato1, "", "sign_slot"}}, {"dato1"}};
    case model::el_nessuno:
      // Only cell 1 without an item is described. Its `in_tabella` is false when both values are
      // 0, so the table shows nothing, but JSON still gives both under "decoded".
      if (i != 1) return {};
      return {{{"fixed value ", c.dato1, ", ", "fixed_value"},
               {"first competition code ", c.dato2, "", "first_competition_code"}},
              {"dato1", "dato2"},
              c.dato1 != 0 || c.dato2 != 0};
    default:
      return {};
  }
}

// The item in words, then its values; the values its kind does not use
// follow when they are not 0.
std::string testo_valori(const descrizione& d, const model::cella& c) {
  // For example, a slowdown warning with dato1 60, dato2 3 and dato3 7 gives "speed 60 km/h, d_v
  // 3; dato3=7": dato3 is not claimed and is not 0.
  std::string valori = testo_descrizione(d);
  const std::int16_t dati[4] = {c.dato1, c.dato2, c.dato3, c.dato4};
  const char* nomi[4] = {"dato1", "dato2", "dato3", "dato4"};
  std::string resto;
  for (int k = 0; k < 4; ++k) {
    if (!d.usa(nomi[k]) && dati[k] != 0)
      resto += fmt("%s%s=%d", resto.empty() ? "" : " ", nomi[k], dati[k]);
  }
  if (!d.usa("tempo_segnale") && c.tempo_segnale != 0)
    resto += fmt("%stempo_segnale=%u", resto.empty() ? "" : " ", unsigned{c.tempo_segnale});
  if (!resto.empty()) valori += (valori.empty() ? "" : "; ") + resto;
  return valori;
}

std::string testo_elemento(const model::cella& c) {
  // Gives "-" for no item, and "kind N" for a number that `nome_elemento` does not know (it
  // returns "").
  if (c.elemento == model::el_nessuno) return "-";
  const char* nome = nome_elemento(c.elemento);
  return *nome ? nome : fmt("kind %u", unsigned{c.elemento});
}

json json_cella(std::int64_t i, std::uint64_t offset, const model::cella& c) {
  json o = json::object();
  o["index"] = i;
  o["offset"] = offset;
  // Each cell covers 50 metres: cell 3 spans 150..199.
  o["from"] = 50 * i;
  o["to"] = 50 * i + 49;
  o["elemento"] = c.elemento;
  o["kind"] = chiave_elemento(c.elemento);
  o["dato1"] = c.dato1;
  o["dato2"] = c.dato2;
  o["dato3"] = c.dato3;
  o["dato4"] = c.dato4;
  o["tempo_segnale"] = c.tempo_segnale;
  o["preavviso"] = c.preavviso;
  o["montagna"] = c.montagna;
  o["velocita"] = c.velocita;
  o["pendenza"] = c.pendenza;
  o["aderenza"] = c.aderenza;
  // The derived speed and gradient sit beside the raw velocita and pendenza, so both forms are in
  // the output.
  o["speed_kmh"] = model::kmh(c);
  o["gradient"] = model::pendenza(c);
  o["decoded"] = json_descrizione(descrivi_cella(i, c));
  return o;
}

// One row per cell that is not empty; the header has the same widths.
constexpr const char* formato_celle = "%5lld  %-15s %7llu  %-21s %-48s %4u %3u %4d %+4d %3u\n";
constexpr const char* formato_celle_testa = "%5s  %-15s %7s  %-21s %-48s %4s %3s %4s %4s %3s\n";

std::string riga_cella(std::int64_t i, std::uint64_t offset, const model::cella& c) {
  std::string metri =
      fmt("%lld..%lld", static_cast<long long>(50 * i), static_cast<long long>(50 * i + 49));
  return fmt(formato_celle, static_cast<long long>(i), metri.c_str(),
             static_cast<unsigned long long>(offset), testo_elemento(c).c_str(),
             testo_valori(descrivi_cella(i, c), c).c_str(), unsigned{c.preavviso},
             unsigned{c.montagna}, model::kmh(c), model::pendenza(c), unsigned{c.aderenza});
}

}  // namespace

int dump_celle(file_binario& f, bool json, std::ostream& out, std::ostream& err) {
  const std::string& nome = f.nome();
  const std::uint64_t dim = f.dimensione();
  model::errore_formato e;
  // The size is checked before any read. The cell count is the size divided by `byte_cella`.
  if (!model::controlla_dimensione_celle(dim, e)) return errore_dati(err, f, e);
  auto numero = static_cast<std::int64_t>(dim / model::byte_cella);
  model::cursore_byte c(f.flusso(), dim);
  model::cella x;
  // Records the offset where the read stopped. `errore_dati` reports the system's reason instead
  // when the stream failed on a refused read.
  auto rotto = [&](std::int64_t i) {
    e.offset = c.offset();
    e.motivo =
        "cell " + std::to_string(i) + " could not be read (the file is shorter than its size said)";
    return errore_dati(err, f, e);
  };
  // First pass: count, so that the header can say it and a short read is
  // found before anything is printed.
  std::int64_t piene = 0;
  // The first pass reads every cell, empty ones included, so a short file fails here, before any
  // output.
  for (std::int64_t i = 0; i < numero; ++i) {
    if (!model::leggi_cella(c, x)) return rotto(i);
    piene += cella_vuota(x) ? 0 : 1;
  }
  // Back to the start for the second pass, which prints.
  c.vai(0);
  std::optional<elenco_json> elenco;
  if (json) {
    tool::json testa = tool::json::object();
    testa["file"] = nome_breve(nome);
    testa["kind"] = "cells";
    testa["size"] = dim;
    testa["count"] = numero;
    testa["not_empty"] = piene;
    elenco.emplace(out, testa, "cells");
  } else {
    out << "cell file \"" << per_terminale(nome_breve(nome)) << "\": " << dim << " bytes, "
        << numero << " cells (0.." << numero - 1 << "), " << piene << " not empty\n";
    out << fmt(formato_celle_testa, "cell", "metres", "offset", "item", "values", "appr", "mtn",
               "km/h", "grad", "adh");
  }
  for (std::int64_t i = 0; i < numero; ++i) {
    // Taken before the read, so it is the offset where this cell begins.
    std::uint64_t offset = c.offset();
    if (!model::leggi_cella(c, x)) return rotto(i);
    // Empty cells are counted in the total but are printed in neither form.
    if (cella_vuota(x)) continue;
    if (elenco) {
      elenco->aggiungi(json_cella(i, offset, x));
    } else {
      out << riga_cella(i, offset, x);
    }
  }
  if (elenco) elenco->chiudi();
  return 0;
}

}  // namespace tool::dump
