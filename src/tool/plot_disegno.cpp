// The picture of a scenario as a whole: its style, title and summary, and the
// panels one under the other; and the layout helpers the panels share.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "checks/diagnostica.hpp"
#include "model/stazioni.hpp"
#include "tool/decodifica.hpp"
#include "tool/plot_interno.hpp"

namespace tool::plot {
namespace {

// The class names here are the ones the panels put on their texts, so renaming one means changing
// it in every panel too; `.segno` gives each diagnostic's group a pointer cursor.
const char* stile =
    "<style>\n"
    "text{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;fill:#222}\n"
    ".titolo{font-size:22px;font-weight:bold}\n"
    ".sotto{font-size:13px;fill:#555}\n"
    ".sezione{font-size:15px;font-weight:bold;fill:#333}\n"
    ".asse{font-size:11px;fill:#555}\n"
    ".nome{font-size:12px;font-weight:bold}\n"
    ".nome-transito{font-size:12px;font-style:italic;fill:#666}\n"
    ".alone{stroke:#fff;stroke-width:3.5px;stroke-linejoin:round;paint-order:stroke}\n"
    ".piccolo{font-size:10px;fill:#444}\n"
    ".legenda{font-size:12px}\n"
    ".segno{cursor:pointer}\n"
    "</style>\n";

}  // namespace

// Takes the power of ten at or below the raw value and returns the first of 1, 2, 5 or 10 times it
// that is not smaller: 0.34 gives p 0.1 and so 0.5; 2400 gives p 1000 and so 5000.
double passo_tondo(double grezzo) {
  // Zero or negative input returns 1, which keeps log10 from being called on a value it cannot
  // take.
  if (grezzo <= 0) return 1;
  double p = std::pow(10.0, std::floor(std::log10(grezzo)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * p >= grezzo) return m * p;
  }
  return 10 * p;
}

// Whole kilometres print without decimals and others with one (12000 gives "12", 12500 gives
// "12.5"); the 1e-9 tolerance treats values within floating noise of a whole kilometre as whole.
std::string km(double metri) {
  double k = metri / 1000.0;
  char buf[32];
  if (std::fabs(k - std::round(k)) < 1e-9) {
    std::snprintf(buf, sizeof buf, "%.0f", k);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f", k);
  }
  return buf;
}

// The metre is rounded to the nearest whole before the lookup, so 2499.6 is looked up as 2500.
std::optional<std::string> cippo(const scenario_letto& s, double metri) {
  return checks::progressiva_km(s.tabella, static_cast<std::int64_t>(std::llround(metri)));
}

// True as soon as any of the three values in any of the three kilometric-reference slots is
// non-zero; with all of them zero the labels fall back to distance from the origin.
bool ha_cippi(const scenario_letto& s) {
  for (int slot :
       {model::voce_progressiva_uno, model::voce_progressiva_due, model::voce_progressiva_tre}) {
    const model::voce_stazione& v = s.tabella[slot];
    if (v.valore1 != 0 || v.valore2 != 0 || v.valore3 != 0) return true;
  }
  return false;
}

// The circle has no fill and no stroke, but pointer-events="all" makes it catch clicks anyway;
// `data-r` carries the same radius of 16.
void presa_segno(svg::documento& d, double x, double y) {
  constexpr double raggio = 16;
  d.cerchio(x, y, raggio,
            "class=\"presa\" data-r=\"" + svg::num(raggio) +
                "\" fill=\"none\" stroke=\"none\" pointer-events=\"all\"");
}

// nomi_ must be set before misura_profilo reads it. misura_piano sets the plan's scale, origin and
// height, which disegna_piano uses, so it must run before drawing. The total height is title 70,
// plan (0 with no plan file), profile and legend 100.
std::string disegno::svg() {
  // Room for the station names above the profile: the longest name, upright.
  double piu_lungo = 60;
  // Each name is measured with "  00:00" appended at 12 px, because the profile writes a stop's
  // time after its name; the width starts at 60 as a minimum.
  for (const stazione& st : s_.stazioni)
    piu_lungo = std::max(piu_lungo, svg::larghezza_testo(st.nome + "  00:00", 12));
  // Padded by 20 and capped at 260: a longest name of 180 px gives 200, and one of 300 px gives
  // 260.
  nomi_ = std::min(piu_lungo + 20, 260.0);

  double alto_titolo = 70;
  double alto_piano = misura_piano(larghezza_disegno);
  double alto_profilo = misura_profilo();
  double alto_legenda = 100;
  double altezza = alto_titolo + alto_piano + alto_profilo + alto_legenda;

  svg::documento d(larghezza_disegno, altezza);
  d.grezzo(stile);
  d.rettangolo(0, 0, larghezza_disegno, altezza, "fill=\"#ffffff\"");

  const model::voce_stazione& sc = s_.tabella[model::voce_scenario];
  const model::voce_stazione& sg = s_.tabella[model::voce_segnalamento];
  // Trailing spaces are trimmed from the scenario text so that the dash joining it to the
  // signalling text is not pushed right.
  std::string titolo = utf8(sc.testo);
  while (!titolo.empty() && titolo.back() == ' ') titolo.pop_back();
  d.testo(sx0 - 60, 34, titolo + "  \u2014  " + utf8(sg.testo), "class=\"titolo\"");
  std::int64_t segnali = 0;
  // Each cell whose element is a signal adds one, since the bool comparison converts to 0 or 1.
  for (const auto& c : s_.celle.celle()) segnali += c.elemento == model::el_segnale;
  std::int64_t fermate = std::count_if(s_.stazioni.begin(), s_.stazioni.end(),
                                       [](const stazione& s) { return s.fermata; });
  d.testo(sx0 - 60, 56,
          "route " + km(static_cast<double>(s_.fine)) + " km \u00b7 " +
              std::to_string(s_.stazioni.size()) + " stations (" + std::to_string(fermate) +
              " stops) \u00b7 " + std::to_string(segnali) + " signals" +
              (s_.pn.presente ? "" : " \u00b7 no plan file: profile only"),
          "class=\"sotto\"");

  // Without a plan file the profile starts right under the title at 70, matching the zero plan
  // height counted above.
  double y = alto_titolo;
  if (s_.pn.presente) {
    disegna_piano(d, y);
    y += alto_piano;
  }
  disegna_profilo(d, y);
  y += alto_profilo;
  disegna_legenda(d, y);
  return d.fine();
}

}  // namespace tool::plot
