// `scenario-tool dump` and the readers of the three binary files: tables
// written with the file writers come back field for field, malformed files
// give one message naming the offset and exit status 65, and the text dump
// of a small compiled scenario is pinned by golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "model/codepage.hpp"
#include "model/file_binari.hpp"
#include "model/lettura_binari.hpp"
#include "support/fixture.hpp"
#include "tool/json.hpp"

namespace {

namespace fs = std::filesystem;
using prova::esegui;

// The tool binary and the test data directory come from compile definitions; every run through
// `esegui` below starts this one binary.
const std::string tool = SB_TOOL_PATH;
const std::string dati = SB_TESTDATA;

using json = nlohmann::json;

// The dump's JSON document; a malformed one fails the test.
json leggi_json(const std::string& t) {
  // With no callback and exceptions turned off, `parse` returns a discarded value instead of
  // throwing, so a broken dump becomes one reported failure (showing its first 400 characters) and
  // the test goes on.
  json j = json::parse(t, nullptr, false);
  if (j.is_discarded()) ADD_FAILURE() << "malformed JSON:\n" << t.substr(0, 400);
  return j;
}

// ---- writing tables into files -------------------------------------------

template <typename F>
std::string byte_di(F scrivi) {
  // Hands the callback an in-memory writer and returns its `dati` only after `svuota` has been
  // called on it, so each file helper below yields the whole file image as one string.
  model::scrittore_memoria w;
  scrivi(w);
  w.svuota();
  return w.dati;
}

// The station table and the cell path are turned into file bytes by the model's own writers, so
// the dump reads exactly what those writers produce.
std::string file_record(const model::tabella_stazioni& t) {
  return byte_di([&](auto& w) { model::scrivi_record(t, w); });
}
std::string file_celle(const model::percorso& p) {
  return byte_di([&](auto& w) { model::scrivi_celle(p, w); });
}
// A plan with any points: 0 and 1 as the integers (0, 0) and (0, 1), then
// `punto(j)` for points 2 to `ultimo`, the rest empty.
template <typename F>
prova::piano_letto piano_di_prova(std::int64_t m, std::int64_t ultimo, F punto) {
  // Points run from 0 to `m` inclusive, so the plan has m + 1 points; `piano_di_prova(24, 22, f)`
  // gives 25 points: two integers, 21 reals (points 2 to 22) and two default values (23 and 24).
  prova::piano_letto p;
  for (std::int64_t j = 0; j <= m; ++j) {
    if (j < 2) {
      p.vx.push_back({model::tipo_valore::intero16, 0.0});
      p.vy.push_back({model::tipo_valore::intero16, static_cast<double>(j)});
    } else if (j <= ultimo) {
      auto [x, y] = punto(j);
      p.vx.push_back({model::tipo_valore::reale, x});
      p.vy.push_back({model::tipo_valore::reale, y});
    } else {
      p.vx.push_back({});
      p.vy.push_back({});
    }
  }
  return p;
}
// Its file, packed here value by value: all x, then all y.
std::string file_piano(const prova::piano_letto& p) {
  // Each value is a 16-bit tag, then 2 bytes for an integer, 8 for a real and nothing for any
  // other tag. The 25-point plan above thus takes 2·4 + 21·10 + 2·2 = 222 bytes for its x half and
  // as many for y.
  return byte_di([&](auto& w) {
    for (const auto* meta : {&p.vx, &p.vy}) {
      for (const model::valore_tracciato& v : *meta) {
        w.u16(static_cast<std::uint16_t>(v.tipo));
        if (v.tipo == model::tipo_valore::intero16) w.i16(static_cast<std::int16_t>(v.valore));
        if (v.tipo == model::tipo_valore::reale) w.f64(v.valore);
      }
    }
  });
}

// Runs `dump FILE --json` with any extra arguments; a sound file must give exit 0 and nothing on
// stderr, and stdout must parse as JSON.
json dump_json(const fs::path& f, const std::vector<std::string>& altro = {}) {
  std::vector<std::string> args = {"dump", f.string(), "--json"};
  args.insert(args.end(), altro.begin(), altro.end());
  std::string out, err;
  EXPECT_EQ(esegui(tool, args, &out, &err), 0) << err;
  EXPECT_EQ(err, "");
  return leggi_json(out);
}

// A record table with every field set somewhere, extreme values included.
model::tabella_stazioni tabella_di_prova() {
  // Starts from `svuota`, then sets values at the edges (-32768, 32767, 255, 2147483647, -1), a
  // CP1252 byte 0xE8 in two texts and a name with quotes and a backslash, so the reader and the
  // JSON escaping meet them all.
  model::tabella_stazioni t;
  t.svuota();
  auto& a = t[1];
  a = {8, -400, 400, 0, 1, "INIZIO", -32768, 32767, 3, 4, 5, 255, 1, 0, 0, 45000};
  auto& b = t[2];
  b = {21, 92800, 93050, 92900, 0, "P.C Fr\xE8jus", 0, 0, 4, 1, 1, 0, 0, 1, 0, 0};
  t[3] = {12, 9100, 9500, 9300, 0, "A \"quoted\" \\ name", 1, 1, 4, 1, 1, 0, 60, 0, 0, -1};
  t[80].testo = "(PONTE  )(DORA   )(RIPARIA)";
  t[79].testo = "(Fr\xE8jus)(13657m)";
  t[81] = {0, 104250, 100, 1, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  t[82] = {0, 0, -2000, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  t[83] = {0, 0, 100, 1, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  t[84] = {0, 100, 105500, 6, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  t[85] = {0, 0, 16500, 1, 0, "LORVENA-CASTIRO ", 610, 0, 0, 0, 0, 0, 0, 0, 0, 2147483647};
  t[86] = {0, 500, 104250, 4, 0, "R47093", 100, 7, 12, 29, 30, 0, 0, 0, 0, 0};
  t[0].intero2 = 9;  // slot 0 is unused, but what it holds still comes back
  return t;
}

// Records are variable in length: each takes 34 bytes plus its text, so the expected offset is the
// running sum. With slot 0's text empty, slot 1 starts at 34 and slot 2 at 34 + 34 + 6 = 74. The
// text length is counted in file bytes (one per CP1252 character), while the JSON holds it
// converted to UTF-8.
void confronta_record(const json& doc, const model::tabella_stazioni& t) {
  ASSERT_EQ(doc.at("kind").get<std::string>(), "records");
  ASSERT_EQ(doc.at("records").size(), 87u);
  std::uint64_t offset = 0;
  for (int n = 0; n < model::numero_voci; ++n) {
    const json& r = doc.at("records")[static_cast<std::size_t>(n)];
    const model::voce_stazione& v = t[n];
    SCOPED_TRACE("slot " + std::to_string(n));
    EXPECT_EQ(r.at("slot").get<std::int64_t>(), n);
    EXPECT_EQ(r.at("offset").get<std::int64_t>(), static_cast<std::int64_t>(offset));
    offset += 34 + v.testo.size();
    EXPECT_EQ(r.at("tipo_stazione").get<std::int64_t>(), v.tipo_stazione);
    EXPECT_EQ(r.at("valore1").get<std::int64_t>(), v.valore1);
    EXPECT_EQ(r.at("valore2").get<std::int64_t>(), v.valore2);
    EXPECT_EQ(r.at("valore3").get<std::int64_t>(), v.valore3);
    EXPECT_EQ(r.at("opzione").get<std::int64_t>(), v.opzione);
    EXPECT_EQ(r.at("testo").get<std::string>(), model::cp1252_a_utf8(v.testo));
    EXPECT_EQ(r.at("intero1").get<std::int64_t>(), v.intero1);
    EXPECT_EQ(r.at("intero2").get<std::int64_t>(), v.intero2);
    EXPECT_EQ(r.at("intero3").get<std::int64_t>(), v.intero3);
    EXPECT_EQ(r.at("intero4").get<std::int64_t>(), v.intero4);
    EXPECT_EQ(r.at("intero5").get<std::int64_t>(), v.intero5);
    EXPECT_EQ(r.at("byte1").get<std::int64_t>(), v.byte1);
    EXPECT_EQ(r.at("byte2").get<std::int64_t>(), v.byte2);
    EXPECT_EQ(r.at("byte3").get<std::int64_t>(), v.byte3);
    EXPECT_EQ(r.at("byte4").get<std::int64_t>(), v.byte4);
    EXPECT_EQ(r.at("orario").get<std::int64_t>(), v.orario);
  }
}

// Cells are fixed at 15 bytes, so cell i sits at offset 15·i; the dump counts D() + 1 cells but
// lists only the non-empty ones, in index order. Derived fields are checked by their formulas: a
// velocita of 20 is listed as 100 km/h, a pendenza of 104 as gradient 4.
void confronta_celle(const json& doc, const model::percorso& p) {
  ASSERT_EQ(doc.at("kind").get<std::string>(), "cells");
  EXPECT_EQ(doc.at("count").get<std::int64_t>(), p.D() + 1);
  const auto& lista = doc.at("cells");
  std::size_t k = 0;
  for (std::int64_t i = 0; i <= p.D(); ++i) {
    const model::cella& c = *p.at(i);
    if (c == model::cella{}) continue;  // empty cells are left out
    SCOPED_TRACE("cell " + std::to_string(i));
    ASSERT_LT(k, lista.size());
    const json& j = lista.at(k++);
    EXPECT_EQ(j.at("index").get<std::int64_t>(), i);
    EXPECT_EQ(j.at("offset").get<std::int64_t>(), 15 * i);
    EXPECT_EQ(j.at("elemento").get<std::int64_t>(), c.elemento);
    EXPECT_EQ(j.at("dato1").get<std::int64_t>(), c.dato1);
    EXPECT_EQ(j.at("dato2").get<std::int64_t>(), c.dato2);
    EXPECT_EQ(j.at("dato3").get<std::int64_t>(), c.dato3);
    EXPECT_EQ(j.at("dato4").get<std::int64_t>(), c.dato4);
    EXPECT_EQ(j.at("tempo_segnale").get<std::int64_t>(), c.tempo_segnale);
    EXPECT_EQ(j.at("preavviso").get<std::int64_t>(), c.preavviso);
    EXPECT_EQ(j.at("montagna").get<std::int64_t>(), c.montagna);
    EXPECT_EQ(j.at("velocita").get<std::int64_t>(), c.velocita);
    EXPECT_EQ(j.at("pendenza").get<std::int64_t>(), c.pendenza);
    EXPECT_EQ(j.at("aderenza").get<std::int64_t>(), c.aderenza);
    EXPECT_EQ(j.at("speed_kmh").get<std::int64_t>(), 5 * c.velocita);
    EXPECT_EQ(j.at("gradient").get<std::int64_t>(), c.pendenza - 100);
  }
  EXPECT_EQ(k, lista.size()) << "cells listed that are empty";
  EXPECT_EQ(doc.at("not_empty").get<std::int64_t>(), static_cast<std::int64_t>(lista.size()));
}

// Compares the points a..b listed by the dump with the plan.
void confronta_punti(const json& doc, const prova::piano_letto& t, std::int64_t a, std::int64_t b) {
  // The requested range is clipped at the last point: with 25 points (M() = 24) and `--points
  // 0:30` the list holds 25 entries, points 0 to 24. Both coordinates are checked apart, tag
  // first, and an empty value must appear as null.
  const auto& lista = doc.at("list");
  ASSERT_EQ(static_cast<std::int64_t>(lista.size()), std::min(b, t.M()) - a + 1);
  for (std::int64_t j = a; j <= std::min(b, t.M()); ++j) {
    const json& p = lista.at(static_cast<std::size_t>(j - a));
    SCOPED_TRACE("point " + std::to_string(j));
    EXPECT_EQ(p.at("point").get<std::int64_t>(), j);
    for (int c = 0; c < 2; ++c) {
      model::valore_tracciato v = t.valore(j, c);
      const json& valore = p.at(c == 0 ? "x" : "y");
      EXPECT_EQ(p.at(c == 0 ? "x_tag" : "y_tag").get<std::int64_t>(), static_cast<int>(v.tipo));
      if (v.tipo == model::tipo_valore::vuoto) {
        EXPECT_TRUE(valore.is_null());
      } else {
        EXPECT_EQ(valore.get<double>(),
                  v.valore);  // exact: the dump writes doubles so they read back the same
      }
    }
  }
}

// ---- round trips ---------------------------------------------------------

TEST(DumpRitorno, RecordDiProvaCampoPerCampo) {
  // After the field-by-field comparison, the decoded views are checked: an orario of 45000 s reads
  // "12:30:00" (12·3600 + 30·60), -1 reads "-0:00:01", and the 0xE8 byte in slot 2's name comes
  // out as the UTF-8 pair C3 A8.
  prova::cartella_temporanea d;
  auto t = tabella_di_prova();
  prova::scrivi_file(d.path() / "prova.sim", file_record(t));
  json doc = dump_json(d.path() / "prova.sim");
  confronta_record(doc, t);
  // Roles and decoded values.
  const auto& r = doc.at("records");
  // Slot 0 stays "unused" although its intero2 holds 9, and slot 4, never set, is "unused" too.
  EXPECT_EQ(r[0].at("role").get<std::string>(), "unused");
  EXPECT_EQ(r[1].at("role").get<std::string>(), "station");
  EXPECT_EQ(r[1].at("decoded").at("time").get<std::string>(), "12:30:00");
  EXPECT_EQ(r[2].at("decoded").at("name").get<std::string>(), "P.C Fr\xC3\xA8jus");
  EXPECT_EQ(r[3].at("decoded").at("time").get<std::string>(), "-0:00:01");
  EXPECT_EQ(r[4].at("role").get<std::string>(), "unused");
  EXPECT_EQ(r[79].at("role").get<std::string>(), "sign");
  EXPECT_EQ(r[80].at("decoded").at("text").get<std::string>(), "(PONTE  )(DORA   )(RIPARIA)");
  EXPECT_EQ(r[81].at("role").get<std::string>(), "km_reference");
  EXPECT_EQ(r[82].at("decoded").at("kilometric_value").get<std::int64_t>(), -2000);
  EXPECT_EQ(r[84].at("decoded").at("route_length").get<std::int64_t>(), 105500);
  EXPECT_EQ(r[85].at("decoded").at("background_two").get<std::int64_t>(), 1);
  EXPECT_EQ(r[85].at("decoded").at("background_three").get<std::int64_t>(), 16500);
  EXPECT_EQ(r[85].at("decoded").at("second_competition_code").get<std::int64_t>(), 2147483647);
  // Slot 86 holds 12, 29 and 30 in intero3 to intero5, which the dump shows as the clock
  // "12:29:30".
  EXPECT_EQ(r[86].at("decoded").at("clock").get<std::string>(), "12:29:30");
  EXPECT_EQ(r[86].at("decoded").at("codes").get<std::int64_t>(), 4);
}

TEST(DumpRitorno, CelleDiProvaCampoPerCampo) {
  // `crea(40)` gives cells 0 to 40; the cells set below are 1, 3 to 12 and 40, twelve in all, so
  // the listed entry l[k] is cell 1 for k = 0 and cell k + 2 for k = 1 to 10.
  model::percorso p;
  p.crea(40);
  // Signal row "segnale, 3000, 2, 4, 1, 0, 0, 2, 2,1,0, 0" as it is placed.
  *p.at(3) = {model::el_segnale, 42, 11, 0, 8, 0, 0, 0, 20, 104, 70};
  *p.at(4) = {model::el_indicatore_vmax, 2010, 600, -32768, 22, 0, 0, 0, 0, 0, 0};
  *p.at(5) = {model::el_inizio_rallentamento, 50, 45, 1, 0, 0, 0, 1, 10, 98, 70};
  *p.at(6) = {model::el_zona_avviso, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  *p.at(7) = {model::el_fermata, 5, 11, 0, 8, 0, 81, 0, 0, 0, 0};
  *p.at(8) = {model::el_abbattimento, 180, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  *p.at(9) = {model::el_abbattimento_nullo, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  *p.at(10) = {model::el_cartello, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  *p.at(11) = {model::el_montagna, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
  *p.at(12) = {77, -1, 32767, 0, 0, 255, 255, 255, 255, 255, 255};  // a kind no placement writes
  *p.at(1) = {0, 5121, 2262, 0, 0, 0, 0, 0, 0, 0, 0};
  *p.at(40) = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // the last cell: one field set is enough
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "prova.dat", file_celle(p));
  json doc = dump_json(d.path() / "prova.dat");
  confronta_celle(doc, p);
  const auto& l = doc.at("cells");
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[0].at("decoded").at("fixed_value").get<std::int64_t>(), 5121);
  EXPECT_EQ(l[0].at("decoded").at("first_competition_code").get<std::int64_t>(), 2262);
  // The expected sx to d3 are those of the signal row quoted above; the packed dato values written
  // into cell 3 are the placed form of that row.
  const json& s = l[1].at("decoded");  // cell 3, the signal
  EXPECT_EQ(l[1].at("kind").get<std::string>(), "signal");
  EXPECT_EQ(
      std::vector<std::int64_t>({s.at("sx").get<std::int64_t>(), s.at("s1").get<std::int64_t>(),
                                 s.at("s2").get<std::int64_t>(), s.at("s3").get<std::int64_t>(),
                                 s.at("rapp").get<std::int64_t>(), s.at("dx").get<std::int64_t>(),
                                 s.at("d1").get<std::int64_t>(), s.at("d2").get<std::int64_t>(),
                                 s.at("d3").get<std::int64_t>()}),
      std::vector<std::int64_t>({2, 4, 1, 0, 0, 2, 2, 1, 0}));
  const json& b = l[2].at("decoded");  // cell 4, the board
  EXPECT_EQ(b.at("a").at("left").get<std::int64_t>(), 100);
  EXPECT_EQ(b.at("a").at("right").get<std::int64_t>(), 50);
  EXPECT_EQ(b.at("b").at("left").get<std::int64_t>(), 30);
  EXPECT_EQ(b.at("b").at("right").get<std::int64_t>(), 0);
  EXPECT_EQ(b.at("stripes").at("left").get<std::int64_t>(), 2);
  EXPECT_EQ(b.at("stripes").at("right").get<std::int64_t>(), 2);
  EXPECT_EQ(l[3].at("decoded").at("d_v").get<std::int64_t>(), 45);
  EXPECT_EQ(l[5].at("decoded").at("station_slot").get<std::int64_t>(), 5);
  EXPECT_EQ(l[6].at("decoded").at("code").get<std::int64_t>(), 180);
  EXPECT_EQ(l[8].at("decoded").at("sign_slot").get<std::int64_t>(), 80);
  // Cell 12 has element kind 77, which no placement writes: it is still listed, with an empty kind
  // name.
  EXPECT_EQ(l[10].at("kind").get<std::string>(), "");
}

TEST(DumpRitorno, PianoDiProvaPuntoPerPunto) {
  // x = -1e-7·j² and y = j + 1/3 are not short binary fractions, so equality after the round trip
  // shows each double is written with full precision.
  auto t = piano_di_prova(24, 22, [](std::int64_t j) {
    return std::pair{-1e-7 * static_cast<double>(j) * static_cast<double>(j),
                     static_cast<double>(j) + 1.0 / 3.0};
  });
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "prova_linea.dat", file_piano(t));
  json doc = dump_json(d.path() / "prova_linea.dat", {"--points", "0:30"});
  EXPECT_EQ(doc.at("kind").get<std::string>(), "plan");
  EXPECT_EQ(doc.at("points").get<std::int64_t>(), 25);
  // Tag counts cover both halves: tag 0 is the 4 empty values (points 23 and 24, x and y), tag 2
  // the 4 integers (points 0 and 1) and tag 5 the 42 reals (21 points twice).
  EXPECT_EQ(doc.at("tags").at("0").get<std::int64_t>(), 4);
  EXPECT_EQ(doc.at("tags").at("2").get<std::int64_t>(), 4);
  EXPECT_EQ(doc.at("tags").at("5").get<std::int64_t>(), 42);
  // The extremes come from point 22, the last real one: x_min = -1e-7·22·22 and y_max = 22 + 1/3.
  EXPECT_EQ(doc.at("extent").at("x_min").get<double>(), -1e-7 * 22 * 22);
  EXPECT_EQ(doc.at("extent").at("y_max").get<double>(), 22 + 1.0 / 3.0);
  double lunghezza = 0;
  // The length is the sum of the 22 segment lengths from point 0 to point 22; the empty points 23
  // and 24 add no step.
  for (int j = 1; j <= 22; ++j) lunghezza += std::hypot(t.x(j) - t.x(j - 1), t.y(j) - t.y(j - 1));
  EXPECT_NEAR(doc.at("length").get<double>(), lunghezza, 1e-9);
  EXPECT_EQ(doc.at("steps").get<std::int64_t>(), 22);
  confronta_punti(doc, t, 0, 30);
}

TEST(DumpRitorno, ScenarioIncorporatoCompilato) {
  // The embedded scenario's tables go through the same writers, while its plan is written from the
  // bytes it carries; only points 400 to 1600 are listed, to keep the dump short.
  const auto& c = prova::embedded();
  ASSERT_TRUE(c.s.celle.esiste());
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "e.sim", file_record(c.s.tabella));
  prova::scrivi_file(d.path() / "e.dat", file_celle(c.s.celle));
  prova::scrivi_file(d.path() / "e_linea.dat", c.file_piano.byte);
  confronta_record(dump_json(d.path() / "e.sim"), c.s.tabella);
  json celle = dump_json(d.path() / "e.dat");
  confronta_celle(celle, c.s.celle);
  json piano = dump_json(d.path() / "e_linea.dat", {"--points", "400:1600"});
  EXPECT_EQ(piano.at("points").get<std::int64_t>(), c.s.piano.M() + 1);
  confronta_punti(piano, c.piano, 400, 1600);

  // The signal row at 3000 m: cell 61 at offset 915, its approach marks before it.
  const json* segnale = nullptr;
  // `operator[]` on the map gives 0 for an index that is not listed, so a missing approach cell
  // fails the comparison instead of being skipped.
  std::map<std::int64_t, std::int64_t> preavvisi;
  for (const json& x : celle.at("cells")) {
    if (x.at("index").get<std::int64_t>() == 61) segnale = &x;
    preavvisi[x.at("index").get<std::int64_t>()] = x.at("preavviso").get<std::int64_t>();
  }
  ASSERT_NE(segnale, nullptr);
  // 915 is 61 · 15, the fixed cell size.
  EXPECT_EQ((*segnale).at("offset").get<std::int64_t>(), 915);
  EXPECT_EQ((*segnale).at("kind").get<std::string>(), "signal");
  EXPECT_EQ(
      std::vector<std::int64_t>(
          {(*segnale).at("dato1").get<std::int64_t>(), (*segnale).at("dato2").get<std::int64_t>(),
           (*segnale).at("dato3").get<std::int64_t>(), (*segnale).at("dato4").get<std::int64_t>()}),
      std::vector<std::int64_t>({42, 11, 0, 8}));
  EXPECT_EQ(std::vector<std::int64_t>({preavvisi[59], preavvisi[57], preavvisi[55], preavvisi[53]}),
            std::vector<std::int64_t>({81, 82, 83, 84}));
}

// ---- the readers, byte by byte -------------------------------------------

// Every shorter prefix of a well-formed file is refused, at an offset inside
// the prefix; nothing is read past its end (the tests run under ASan).
TEST(DumpLettura, OgniTroncamentoERifiutato) {
  // `cursore_byte` is told the prefix length, so each reader sees a file that ends at byte n.
  auto t = tabella_di_prova();
  std::string rec = file_record(t);
  auto piano = piano_di_prova(12, 10, [](std::int64_t j) {
    return std::pair{0.5 * static_cast<double>(j), static_cast<double>(j)};
  });
  std::string pf = file_piano(piano);

  for (std::size_t n = 0; n < rec.size(); ++n) {
    std::istringstream in(rec.substr(0, n));
    model::cursore_byte c(in, n);
    model::tabella_stazioni letta;
    model::errore_formato e;
    ASSERT_FALSE(model::leggi_record(c, letta, e)) << n;
    EXPECT_LE(e.offset, n) << e.testo();
  }
  // A plan prefix is sound exactly when it ends between two values after an
  // even number of them (then it reads as a shorter plan).
  std::vector<std::size_t> confini = {0};
  for (int c = 0; c < 2; ++c) {
    for (std::int64_t j = 0; j <= piano.M(); ++j) {
      auto tipo = piano.valore(j, c).tipo;
      confini.push_back(confini.back() + 2 +
                        (tipo == model::tipo_valore::intero16 ? 2
                         : tipo == model::tipo_valore::reale  ? 8
                                                              : 0));
    }
  }
  // The sum of the value sizes must equal the file length, or the boundaries above would not match
  // the file.
  ASSERT_EQ(confini.back(), pf.size());
  for (std::size_t n = 1; n < pf.size(); ++n) {
    std::istringstream in(pf.substr(0, n));
    model::indice_piano ip;
    model::errore_formato e;
    auto k = std::find(confini.begin(), confini.end(), n);
    bool sano = k != confini.end() && (k - confini.begin()) % 2 == 0;
    EXPECT_EQ(model::scandisci_piano(in, n, ip, e), sano) << n << " " << e.testo();
    if (!sano) {
      EXPECT_LE(e.offset, n) << e.testo();
    }
  }
  // And the whole files read back to the same tables.
  std::istringstream in(rec);
  model::cursore_byte c(in, rec.size());
  model::tabella_stazioni letta;
  model::errore_formato e;
  ASSERT_TRUE(model::leggi_record(c, letta, e)) << e.testo();
  // The whole file must read back to exactly the table that was written, every slot included.
  EXPECT_EQ(letta.voci, t.voci);
}

TEST(DumpLettura, PianoGrandeSenzaCaricarlo) {
  // Two cursors walk the same stream: x from the start, y from the middle,
  // across many refills of their buffers.
  auto t = piano_di_prova(40000, 39998, [](std::int64_t j) {
    return std::pair{std::sin(static_cast<double>(j) * 1e-3) * 100, static_cast<double>(j)};
  });
  std::string pf = file_piano(t);
  std::istringstream in(pf);
  model::indice_piano ip;
  model::errore_formato e;
  ASSERT_TRUE(model::scandisci_piano(in, pf.size(), ip, e)) << e.testo();
  EXPECT_EQ(ip.punti, 40001);
  EXPECT_EQ(ip.inizio_y, 2 * 4 + 39997 * 10 + 2 * 2u);
  model::lettore_piano l(in, pf.size(), ip);
  std::int64_t j, attesi = 0;
  model::valore_tracciato x, y;
  // `prossimo` yields points in order and returns false at the end; `errore()` being null
  // afterwards shows the walk ended at the file's end, not at a read failure.
  while (l.prossimo(j, x, y)) {
    ASSERT_EQ(j, attesi);
    ASSERT_EQ(x.tipo, t.valore(j, 0).tipo);
    ASSERT_EQ(x.valore, t.valore(j, 0).valore);
    ASSERT_EQ(y.valore, t.valore(j, 1).valore);
    ++attesi;
  }
  EXPECT_EQ(attesi, 40001);
  EXPECT_EQ(l.errore(), nullptr);
}

// ---- malformed files through the tool ------------------------------------

struct caso_guasto {
  // The name becomes the test's name, so it must consist of letters, digits and underscores.
  const char* nome;
  const char* file;  // the name tells the kind
  std::string byte;
  std::string messaggio;  // part of the one line on stderr
};

// Lets gtest print a case by its name only, not by its raw bytes.
void PrintTo(const caso_guasto& c, std::ostream* os) { *os << c.nome; }

// Writes the tag little-endian, low byte first: `tag(5)` is the bytes 05 00.
std::string tag(std::uint16_t t) {
  return std::string{static_cast<char>(t & 0xFF), static_cast<char>(t >> 8)};
}

std::vector<caso_guasto> casi_guasti() {
  std::string rec = file_record(tabella_di_prova());
  model::percorso p;
  p.crea(3);
  std::string celle = file_celle(p);
  // A sound two-point plan of 18 bytes: tag 2 with 2 bytes, tag 0, tag 5 with 8 bytes, tag 0. Each
  // plan case appends to it, which is why their errors are at offset 18.
  std::string valido_piano =
      tag(2) + std::string(2, '\0') + tag(0) + tag(5) + std::string(8, '\x11') + tag(0);
  // A deterministic jumble of bytes.
  std::string caos;
  std::uint32_t s = 12345;
  // A linear congruential step, keeping the top byte of the 32-bit state, gives the same 3001
  // bytes on every run; 3001 is not a multiple of 15, so the cell reader stops at 3000.
  for (int k = 0; k < 3001; ++k) caos += static_cast<char>((s = s * 1103515245u + 12345u) >> 24);
  // The first record's text length made to run past the end.
  std::string testo_lungo = rec.substr(0, 60);
  // Bytes 14 and 15 are slot 0's text length, little-endian: E8 03 is 1000, while only 60 − 16 =
  // 44 bytes follow.
  testo_lungo[14] = '\xE8';
  testo_lungo[15] = '\x03';
  return {
      {"record_vuoto", "a.sim", "", "offset 0: the file ends after 0 of the 87 records"},
      {"record_troncato_in_un_campo", "a.sim", rec.substr(0, 20),
       "offset 20: record of slot 0 cut short: intero3 needs 2 bytes, 0 remain"},
      {"record_troncato_nel_testo", "a.sim", rec.substr(0, 34 + 16 + 3),
       "offset 48: record of slot 1: text length 6 runs past the end of the file (3 bytes remain)"},
      {"record_lunghezza_oltre_la_fine", "a.sim", testo_lungo,
       "offset 14: record of slot 0: text length 1000 runs past the end of the file (44 bytes "
       "remain)"},
      {"record_troncato_nell_ultima", "a.sim", rec.substr(0, rec.size() - 1),
       "record of slot 86 cut short: orario needs 4 bytes, 3 remain"},
      {"record_byte_in_piu", "a.sim", rec + "xyz",
       "offset " + std::to_string(rec.size()) + ": 3 trailing bytes after the 87 records"},
      {"record_caos", "a.sim", caos, "offset "},
      {"celle_vuoto", "a.dat", "", "offset 0: empty file"},
      {"celle_una_cella_a_meta", "a.dat", celle.substr(0, 14), "offset 0: the file is 14 bytes"},
      {"celle_un_byte_in_piu", "a.dat", celle + "!",
       "offset 60: the file is 61 bytes, not a whole number"},
      {"celle_caos", "a.dat", caos, "offset 3000: the file is 3001 bytes"},
      {"piano_vuoto", "a_linea.dat", "", "offset 0: empty file"},
      {"piano_tag_sconosciuto", "a_linea.dat", valido_piano + tag(7) + std::string(8, '\0'),
       "offset 18: unknown tag 7"},
      {"piano_reale_troncato", "a_linea.dat", valido_piano + tag(5) + "abc",
       "offset 18: a value with tag 5 is cut short: it needs 8 bytes after its tag, 3 remain"},
      {"piano_intero_troncato", "a_linea.dat", valido_piano + tag(2) + "a",
       "offset 18: a value with tag 2 is cut short"},
      {"piano_tag_a_meta", "a_linea.dat", valido_piano + "\x05",
       "offset 18: a value's 2-byte tag is cut short"},
      {"piano_valori_dispari", "a_linea.dat", valido_piano + tag(0) + tag(0) + tag(0),
       "offset 24: the file holds an odd number of values (7)"},
      {"piano_caos", "a_linea.dat", caos, "offset "},
  };
}

// Names read from a record file reach the terminal escaped: an escape
// sequence or a NUL in a station's name is shown as \x1b, \x00.
TEST(DumpRecord, NomiMostratiSenzaCaratteriDiControllo) {
  // The length 9 keeps the NUL inside the string, and the literal is split because "\x1bc" would
  // be read as one hex escape, 'c' being a hex digit.
  prova::cartella_temporanea d;
  auto t = tabella_di_prova();
  t[1].testo = std::string(
      "IN\x1b"
      "c\0IZIO",
      9);
  prova::scrivi_file(d.path() / "prova.sim", file_record(t));
  std::string out, err;
  ASSERT_EQ(esegui(tool, {"dump", (d.path() / "prova.sim").string()}, &out, &err), 0) << err;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\0'), std::string::npos);
  EXPECT_NE(out.find("\"IN\\x1bc\\x00IZIO\""), std::string::npos) << out;
}

// A plan file larger than the plan of the longest route is refused by its
// size alone, at once, however large: a sparse file of zeros is no plan.
TEST(DumpPiano, OltreIlPianoPiuLungoRifiutatoSubito) {
  prova::cartella_temporanea d;
  const fs::path f = d.path() / "enorme_linea.dat";
  // Both sizes are created sparse with `resize_file`, so even the 1 GiB file costs no writing; the
  // tool must refuse either from its size, naming the end of the file as the offset.
  const std::uint64_t al_piu = 2 * model::byte_meta_piano(1007000, 1007001);
  for (const std::uint64_t n : {al_piu + 2, std::uint64_t{1} << 30}) {
    SCOPED_TRACE(n);
    { std::ofstream(f, std::ios::binary); }
    fs::resize_file(f, n);
    std::string err;
    EXPECT_EQ(esegui(tool, {"dump", f.string()}, nullptr, &err), 65);
    EXPECT_EQ(err,
              "scenario-tool dump: " + f.string() + ": offset " + std::to_string(n) +
                  ": the file has " + std::to_string(n) +
                  " bytes, more than the 20139996 of the plan of the longest route (1000000 m)\n");
  }
  // The longest plan itself has its size.
  model::errore_formato e;
  // The limit is checked directly on the size function: exactly `al_piu` passes with -1, and with
  // 1000000 a size is accepted while the same size less 2 bytes is refused.
  EXPECT_TRUE(model::controlla_dimensione_piano(al_piu, -1, e));
  EXPECT_TRUE(
      model::controlla_dimensione_piano(2 * model::byte_meta_piano(1007000, 0), 1000000, e));
  EXPECT_FALSE(
      model::controlla_dimensione_piano(2 * model::byte_meta_piano(1007000, 0) - 2, 1000000, e));
}

class DumpGuasti : public testing::TestWithParam<caso_guasto> {};

// Each broken file is dumped twice, as text and with `--json`: both must exit 65, print nothing on
// stdout and write exactly one line on stderr that starts with the tool's prefix and holds the
// case's message part.
TEST_P(DumpGuasti, UnaRigaConLOffsetEUscita65) {
  const auto& k = GetParam();
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / k.file, k.byte);
  for (bool json : {false, true}) {
    std::vector<std::string> args = {"dump", (d.path() / k.file).string()};
    if (json) args.push_back("--json");
    std::string out, err;
    EXPECT_EQ(esegui(tool, args, &out, &err), 65) << err;
    EXPECT_EQ(out, "") << "nothing is printed before the file is known to be sound";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(k.messaggio), std::string::npos) << err;
    EXPECT_EQ(err.rfind("scenario-tool dump: ", 0), 0u) << err;
  }
}

// The name generator gives each instance its case's name, so a failure names the broken file
// directly.
INSTANTIATE_TEST_SUITE_P(Dump, DumpGuasti, testing::ValuesIn(casi_guasti()),
                         [](const auto& i) { return std::string(i.param.nome); });

// Exit codes follow sysexits.h: 64 for usage errors, 65 for data errors, 66 for an input that
// cannot be opened.
TEST(DumpUso, ErroriDUsoEAiuto) {
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "a.sim", file_record(tabella_di_prova()));
  const std::string sim = (d.path() / "a.sim").string();
  const std::vector<std::string> casi[] = {
      {"dump"},
      {"dump", "a.txt"},
      {"dump", sim, sim},
      {"dump", sim, "--points", "0:5"},
      {"dump", "x_linea.dat", "--points", "5:1"},
      {"dump", "x_linea.dat", "--points", "5"},
      {"dump", "x_linea.dat", "--points", "-1:4"},
      {"dump", "x_linea.dat", "--points"},
      {"dump", sim, "--colour"},
  };
  // The `x_linea.dat` files do not exist, yet these cases must give 64, not 66, so the arguments
  // are checked before any file is opened.
  for (const auto& args : casi) {
    std::string out, err;
    EXPECT_EQ(esegui(tool, args, &out, &err), 64) << args.back();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(out, "");
  }
  std::string out, err;
  EXPECT_EQ(esegui(tool, {"dump", (d.path() / "manca.dat").string()}, &out, &err), 66);
  // A missing file is reported with the system's text for ENOENT after its name.
  EXPECT_NE(err.find("manca.dat: " + std::string(std::strerror(ENOENT))), std::string::npos) << err;
  EXPECT_EQ(esegui(tool, {"dump", "--help"}, &out), 0);
  EXPECT_EQ(out.rfind("usage: scenario-tool dump FILE", 0), 0u) << out;
}

// ---- golden files --------------------------------------------------------

// The text dump of the small compiled scenario, byte for byte. With
// SB_UPDATE_GOLDEN=1 in the environment the files are written afresh.
TEST(DumpGolden, PiccolaLineaCompilata) {
  // The small line and run are compiled into the temporary directory; the file names below are
  // those the compile step writes there.
  prova::cartella_temporanea d;
  std::string err;
  ASSERT_EQ(esegui(tool,
                   {"compile", "--line", dati + "/piccola_linea.txt", "--run",
                    dati + "/piccola_corsa.txt", "--out", d.str()},
                   nullptr, &err),
            0)
      << err;
  const struct {
    const char* file;
    std::vector<std::string> altro;
    const char* golden;
  } casi[] = {
      {"LORVENA-CASTIRO _R47093.sim", {}, "piccola.sim.txt"},
      {"LORVENA-CASTIRO _R47093.dat", {}, "piccola.dat.txt"},
      {"LORVENA-CASTIRO _linea.dat", {"--points", "995:1010"}, "piccola_linea.dat.txt"},
  };
  // Each output is dumped as text, the plan only for points 995 to 1010, and compared byte for
  // byte with its golden file.
  for (const auto& k : casi) {
    std::vector<std::string> args = {"dump", (d.path() / k.file).string()};
    args.insert(args.end(), k.altro.begin(), k.altro.end());
    std::string out;
    ASSERT_EQ(esegui(tool, args, &out, &err), 0) << err;
    prova::confronta_golden(fs::path(dati) / "dump" / k.golden, out);
  }
}

// A document whose list is written element by element reads as the same
// document written whole, for a list of none, one and several elements; a
// byte that is not UTF-8 comes out as U+FFFD, never as itself.
TEST(DumpJson, ElencoComeIlDocumentoIntero) {
  for (int n : {0, 1, 3}) {
    // The head holds an invalid UTF-8 byte (0xFF), a null and a non-integer number, so streaming
    // and whole writing are compared on each kind of value.
    tool::json testa = {{"file", "a\xFF.dat"},
                        {"kind", "cells"},
                        {"extent", nullptr},
                        {"length", tool::numero_json(2.5)}};
    tool::json intero = testa;
    intero["cells"] = tool::json::array();
    std::ostringstream a_pezzi;
    // The list is written under the key "cells"; `chiudi` must be called before the stream is
    // read, as the comparison below does after the loop.
    tool::elenco_json elenco(a_pezzi, testa, "cells");
    for (int k = 0; k < n; ++k) {
      const tool::json e = {
          {"index", k}, {"decoded", {{"x", tool::numero_json(k)}}}, {"notes", {"a", "b"}}};
      intero["cells"].push_back(e);
      elenco.aggiungi(e);
    }
    elenco.chiudi();
    std::ostringstream tutto;
    tool::scrivi_json(tutto, intero);
    EXPECT_EQ(a_pezzi.str(), tutto.str()) << n;
    // EF BF BD is U+FFFD in UTF-8, standing where the 0xFF byte was.
    EXPECT_NE(tutto.str().find("\"a\xEF\xBF\xBD.dat\""), std::string::npos) << tutto.str();
    EXPECT_EQ(leggi_json(tutto.str()).at("cells").size(), static_cast<std::size_t>(n))
        << tutto.str();
  }
  // A whole double is written without a fraction, and NaN, which JSON cannot hold, is written as
  // null.
  EXPECT_EQ(tool::testo_json(tool::numero_json(3.0)), "3");
  EXPECT_EQ(tool::testo_json(tool::numero_json(std::nan(""))), "null");
}

}  // namespace
