/*
 * Builds the two texts an import writes, a line description and a train run over it, by appending
 * rows that each end in CR LF to one string. testo_linea writes fixed general rows, then one row
 * for each curve and each gradient. testo_treno writes the run's description line, fixed defaults,
 * and one station row for each station, with a clock worked out from the distances. nome_cp1252
 * converts each UTF-8 name for the run into Windows-1252, and it turns commas and control
 * characters into blanks so they cannot split an item or a row.
 */
#include "geo/testi_linea.hpp"

#include <cstdio>
#include <string_view>

#include "model/codepage.hpp"

namespace geo {
namespace {

// The base letters of U+0100 to U+017F (Latin Extended-A), "?" where there
// is none.
constexpr std::string_view latino_esteso =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// The table is read at c - 0x100 for c from 0x100 to 0x17F, so it must hold exactly 128
// characters.
static_assert(latino_esteso.size() == 0x80);

// Each row ends in CR LF, whatever the platform's own line end.
void riga(std::string& t, const std::string& s) {
  t += s;
  t += "\r\n";
}

std::string numero(std::int64_t v, int larghezza) {
  char b[32];
  // Right-aligned in `larghezza` columns: numero(50, 8) gives six blanks then "50". A wider value
  // is not cut, so numero(1234567, 5) gives "1234567".
  std::snprintf(b, sizeof b, "%*lld", larghezza, static_cast<long long>(v));
  return b;
}

}  // namespace

std::string nome_cp1252(const std::string& utf8, bool& cambiato) {
  cambiato = false;
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    std::size_t n = model::lunghezza_utf8(utf8, i, &c);
    // A zero length marks a byte that starts no valid sequence. It becomes one "?", and the scan
    // moves on by a single byte to pick up the next sequence.
    if (n == 0) {
      out += '?';
      cambiato = true;
      ++i;
      continue;
    }
    const std::string_view pezzo(utf8.data() + i, n);
    i += n;
    // A comma would split the item and a control character would break the row, so each becomes a
    // blank.
    if (c < 0x20 || c == 0x7f || c == ',') {
      out += ' ';
      cambiato = true;
      continue;
    }
    const std::string b = model::utf8_a_cp1252(pezzo);
    // utf8_a_cp1252 answers "?" for a character the code page lacks. Checking c tells a real
    // question mark apart from that answer.
    if (b != "?" || c == '?') {
      out += b;
    } else {
      // For example, U+0151 is read at index 0x51 of the table.
      out += c >= 0x100 && c < 0x180 ? latino_esteso[c - 0x100] : '?';
      cambiato = true;
    }
  }
  // No blank at either end: the item reader trims them.
  const auto a = out.find_first_not_of(' ');
  // A name that is empty or all blanks becomes "?", so the item is never empty.
  if (a == std::string::npos) return "?";
  // find_last_not_of cannot be npos here, because a non-blank was found at `a`.
  return out.substr(a, out.find_last_not_of(' ') - a + 1);
}

std::string testo_linea(const dati_testi& d) {
  std::string t;
  riga(t, "[generale]");
  riga(t, "lunghezza percorso,    " + std::to_string(d.lunghezza));
  riga(t, "progressiva chilometrica uno,    0,    " + std::to_string(d.km_inizio) + ",    0");
  riga(t, "progressiva chilometrica due,    0,    0,    0");
  riga(t, "progressiva chilometrica tre,    0,    0,    0");
  riga(t, "sfondo uno,    0");
  riga(t, "sfondo due,    1");
  riga(t, "sfondo tre,    0");
  riga(t, "ripetizione segnali 4 codici,    0,    0");
  riga(t, "[curve]");
  for (const riga_curva& c : d.curve) {
    // For example, a right curve with cifra 2, inizio 1500 and lunghezza 300 gives "curvad2,
    // 1500,   300".
    riga(t, std::string(c.destra ? "curvad" : "curvas") + std::to_string(c.cifra) + "," +
                numero(c.inizio, 8) + "," + numero(c.lunghezza, 6));
  }
  riga(t, "[pendenze]");
  for (const riga_pendenza& p : d.pendenze)
    riga(t, "pendenza," + numero(p.posizione, 8) + "," + numero(p.valore, 5));
  riga(t, "[montagne]");
  riga(t, "[cartelli]");
  riga(t, "[indicazioni]");
  riga(t, "[fine]");
  return t;
}

std::string testo_treno(const dati_testi& d) {
  std::string t;
  bool cambiato = false;
  // Whether the description was changed is not used here.
  riga(t, nome_cp1252(d.descrizione, cambiato));
  riga(t, "");
  riga(t, "[generale]");
  riga(t, "numero vetture,    6");
  riga(t, "percentuale massa frenata,    100");
  riga(t, "sabbia,    100");
  riga(t, "orologio,    12              0            0 ");
  riga(t, "[aderenze]");
  riga(t, "aderenza,   0,    100");
  riga(t, "[vel_limite]");
  riga(t, "velocita,   0,    100");
  riga(t, "[stazioni]");
  // The run leaves at 12:00 and runs at 60 km/h, a minute at each stop:
  // a timetable to edit, not a schedule.
  std::int32_t minuti = 12 * 60;
  std::int32_t ultima = 0;
  for (std::size_t i = 0; i < d.stazioni.size(); ++i) {
    const stazione_posta& s = d.stazioni[i];
    // At 60 km/h each 1000 m takes one minute, and the division truncates. Stations at 0 and 2500
    // give 720, then 720 + 2 + 1 = 723 minutes, that is 12:00 and 12:03.
    minuti += (s.posizione - ultima) / 1000;
    if (i > 0) minuti += 1;
    ultima = s.posizione;
    // The hour wraps past midnight by modulo 24.
    const std::int32_t ore = (minuti / 60) % 24, min = minuti % 60;
    const std::string nome = nome_cp1252(s.nome, cambiato);
    // The first station's row has its own fixed fields, different from those of every later
    // station.
    if (i == 0) {
      riga(t, "stazione," + numero(s.posizione, 8) + ",  8,  400,  1, 0, 0,  3,1,2,  2,1,1,    1," +
                  numero(ore, 4) + "," + numero(min, 2) + ", 0, " + nome);
    } else {
      riga(t, "stazione," + numero(s.posizione, 8) + ", 12,  400,  0, 0, 0,  1,1,0,  4,1,1,   60," +
                  numero(ore, 4) + "," + numero(min, 2) + ", 0, " + nome);
    }
  }
  riga(t, "[rallentamenti]");
  riga(t, "[segnali]");
  riga(t, "[codici]");
  riga(t, "[fine]");
  return t;
}

}  // namespace geo
