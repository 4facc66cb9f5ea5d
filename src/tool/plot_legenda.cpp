// The legend under the picture: one sample of each mark with what it means.
#include <algorithm>

#include "tool/plot_interno.hpp"

namespace tool::plot {

// The sample strings are built from the current x and y when each argument is evaluated, before
// voce moves x on, so every sample lands in its own slot. Each entry advances x by 30 plus the
// text's width at 12 px plus 18, and it wraps to a row 24 px lower once x passes 1380.
void disegno::disegna_legenda(svg::documento& d, double top) {
  double x = sx0 - 60, y = top + 14;
  auto voce = [&](const std::string& simbolo, const std::string& testo) {
    d.grezzo(simbolo);
    d.testo(x + 22, y + 4, testo, "class=\"legenda\"");
    x += 30 + svg::larghezza_testo(testo, 12) + 18;
    if (x > larghezza_disegno - 220) {
      x = sx0 - 60;
      y += 24;
    }
  };
  auto cerchio = [&](const char* fill, const char* stroke) {
    return "<circle cx=\"" + svg::num(x + 8) + "\" cy=\"" + svg::num(y) + "\" r=\"4.5\" fill=\"" +
           fill + "\" stroke=\"" + stroke + "\" stroke-width=\"1.5\"/>\n";
  };
  auto barra = [&](const char* colore, double h) {
    return "<rect x=\"" + svg::num(x) + "\" y=\"" + svg::num(y - h / 2) +
           "\" width=\"16\" height=\"" + svg::num(h) + "\" fill=\"" + colore + "\"/>\n";
  };
  voce(cerchio("#fff", "#000"), "station (bold: stop, italic: passed)");
  voce(cerchio(c_segnale, c_segnale), "signal");
  voce(barra(c_cartello_v, 7), "speed board");
  voce("<polygon points=\"" + svg::num(x + 8) + "," + svg::num(y - 5) + " " + svg::num(x + 13) +
           "," + svg::num(y) + " " + svg::num(x + 8) + "," + svg::num(y + 5) + " " +
           svg::num(x + 3) + "," + svg::num(y) + "\" fill=\"" + c_cartello_i + "\"/>\n",
       "indicator sign");
  voce(barra(c_velocita, 2.5), "speed limit");
  voce(barra(c_rallentamento, 6), "slowdown (speed)");
  voce("<polygon points=\"" + svg::num(x + 3) + "," + svg::num(y - 4) + " " + svg::num(x + 13) +
           "," + svg::num(y - 4) + " " + svg::num(x + 8) + "," + svg::num(y + 5) + "\" fill=\"" +
           c_rallentamento + "\"/>\n",
       "slowdown warning");
  voce(barra(c_salita, 10), "rising gradient");
  voce(barra(c_discesa, 10), "falling gradient");
  voce(barra(c_aderenza, 2.5), "adhesion");
  voce(barra(c_montagna, 14), "mountain section (M type)");
  voce("<polygon points=\"" + svg::num(x + 8) + "," + svg::num(y - 5) + " " + svg::num(x + 13) +
           "," + svg::num(y) + " " + svg::num(x + 8) + "," + svg::num(y + 5) + " " +
           svg::num(x + 3) + "," + svg::num(y) + "\" fill=\"" + c_abbattimento + "\"/>\n",
       "code reduction (value)");
  // Severities are clamped to 1–3 to index the array, so a value of 0 falls into slot 1 and 7 into
  // slot 3. Only the severities present among the marks get a legend entry.
  bool gravita[4] = {};
  for (const segno_anteprima& g : s_.segni) gravita[std::clamp(g.gravita, 1, 3)] = true;
  static constexpr const char* nomi_gravita[] = {"", "error here", "warning here", "note here"};
  for (int k = 1; k <= 3; ++k) {
    if (gravita[k]) voce(cerchio(colore_segno(k), "#fff"), nomi_gravita[k]);
  }
  // The plan's entries appear only when a plan file is present; the dot's wording depends on
  // whether the line description sets kilometre posts.
  if (s_.pn.presente) {
    voce("<circle cx=\"" + svg::num(x + 8) + "\" cy=\"" + svg::num(y) +
             "\" r=\"1.8\" fill=\"#777\"/>\n",
         ha_cippi(s_) ? "kilometre post (plan)" : "kilometre mark (plan)");
    voce("<line x1=\"" + svg::num(x) + "\" y1=\"" + svg::num(y) + "\" x2=\"" + svg::num(x + 16) +
             "\" y2=\"" + svg::num(y) + "\" stroke=\"" + c_margine +
             "\" stroke-width=\"1.5\" stroke-dasharray=\"5 4\"/>\n",
         "plan beyond the route's end");
  }
}

}  // namespace tool::plot
