// The plan's panel: the line seen from above, scaled to fit the picture, with
// kilometre marks, the items marked on it, the stations named where the names
// cover nothing else, and a scale bar.
#include <algorithm>
#include <cmath>
#include <optional>

#include "model/valori_cella.hpp"
#include "tool/decodifica.hpp"
#include "tool/plot_interno.hpp"

namespace tool::plot {
namespace {

// Where the plan's metres fall in the picture.
struct vista_piano {
  const scenario_letto& s;
  double scala, ox, oy;
  double X(double x) const { return ox + (x - s.pn.x_min) * scala; }
  double Y(double y) const { return oy + (s.pn.y_max - y) * scala; }
};

// The route, solid up to its length and dashed over the margin beyond.
void disegna_linea(svg::documento& d, const vista_piano& v) {
  std::string solido, margine;
  for (const auto& [j, q] : v.s.pn.linea) {
    std::string xy = svg::num(v.X(q.x)) + "," + svg::num(v.Y(q.y)) + " ";
    if (j <= v.s.fine) solido += xy;
    if (j >= v.s.fine) margine += xy;
  }
  if (!margine.empty())
    d.vuoto("polyline", "points=\"" + margine + "\" fill=\"none\" stroke=\"" + c_margine +
                            "\" stroke-width=\"1.5\" stroke-dasharray=\"5 4\"");
  if (!solido.empty())
    d.vuoto("polyline", "points=\"" + solido + "\" fill=\"none\" stroke=\"" + c_linea +
                            "\" stroke-width=\"2.2\" stroke-linejoin=\"round\"");
}

// Kilometre marks along the line; gives where they are, for their labels.
std::vector<std::pair<double, double>> segna_km(svg::documento& d, const vista_piano& v,
                                                double passo_km) {
  std::vector<std::pair<double, double>> segni_km;
  for (double m = passo_km; m < static_cast<double>(v.s.fine); m += passo_km) {
    auto it = v.s.pn.ancore.find(static_cast<std::int64_t>(m));
    if (it == v.s.pn.ancore.end()) continue;
    d.cerchio(v.X(it->second.x), v.Y(it->second.y), 1.8, "fill=\"#777\"");
    segni_km.emplace_back(v.X(it->second.x), v.Y(it->second.y));
  }
  return segni_km;
}

// Signals, speed indicator boards and indicator signs, each with its tooltip.
void disegna_elementi(svg::documento& d, const vista_piano& v) {
  const auto& celle = v.s.celle.celle();
  for (std::size_t i = 0; i < celle.size(); ++i) {
    const model::cella& c = celle[i];
    if (!marcata_su_piano(c.elemento)) continue;
    std::int64_t m = metri_cella(static_cast<std::int64_t>(i));
    auto it = v.s.pn.ancore.find(m);
    if (it == v.s.pn.ancore.end()) continue;
    double x = v.X(it->second.x), y = v.Y(it->second.y);
    if (c.elemento == model::el_segnale) {
      d.gruppo("",
               "signal at cell " + std::to_string(i) + " (" + km(static_cast<double>(m)) + " km)");
      d.cerchio(x, y, 2.6, std::string("fill=\"") + c_segnale + "\"");
    } else if (c.elemento == model::el_indicatore_vmax) {
      auto b = model::spacchetta_velocita_cartello(c.dato1);
      d.gruppo("", "speed indicator board " + std::to_string(b.sinistra) + " km/h at " +
                       km(static_cast<double>(m)) + " km");
      d.rettangolo(x - 2.6, y - 2.6, 5.2, 5.2, std::string("fill=\"") + c_cartello_v + "\"");
    } else {
      const model::voce_stazione* s = v.s.tabella.voce(c.dato1);
      d.gruppo("", "indicator sign " + (s ? utf8(s->testo) : std::string("?")) + " at " +
                       km(static_cast<double>(m)) + " km");
      d.vuoto("polygon", "points=\"" + svg::num(x) + "," + svg::num(y - 4) + " " + svg::num(x + 4) +
                             "," + svg::num(y) + " " + svg::num(x) + "," + svg::num(y + 4) + " " +
                             svg::num(x - 4) + "," + svg::num(y) + "\" fill=\"" + c_cartello_i +
                             "\"");
    }
    d.chiudi_gruppo();
  }
}

// A station's ring on the plan.
struct voce_nome {
  double x, y;
  const stazione* st;
};

// Where a station's name goes: the box it takes, the text's anchor and
// whether it stands to the left of the ring.
struct posto_nome {
  rettangolo r;
  double tx, ty;
  bool sinistra;
};

constexpr double fs_nome = 12;

// The first candidate place that covers nothing already placed: right, left,
// above, below, then further out with a leader; when none is free, the
// first, overlapping.
posto_nome scegli_posto(const voce_nome& n, const std::vector<rettangolo>& occupati) {
  const double fs = fs_nome;
  double w = svg::larghezza_testo(n.st->nome, fs);
  const struct {
    double dx, dy;
    bool sinistra;
  } posti[] = {{8, 4, false},    {-8, 4, true},    {7, -7, false},   {-7, -7, true},
               {7, 15, false},   {-7, 15, true},   {26, 4, false},   {-26, 4, true},
               {22, -16, false}, {-22, -16, true}, {22, 24, false},  {-22, 24, true},
               {48, 4, false},   {-48, 4, true},   {40, -28, false}, {-40, -28, true},
               {40, 36, false},  {-40, 36, true}};
  for (const auto& q : posti) {
    double x = n.x + q.dx, y = n.y + q.dy;
    rettangolo r = q.sinistra ? rettangolo{x - w - 2, y - fs + 1, x + 2, y + 4}
                              : rettangolo{x - 2, y - fs + 1, x + w + 2, y + 4};
    if (libero(occupati, r)) return {r, x, y, q.sinistra};
  }
  double tx = n.x + 8, ty = n.y + 4;
  return {rettangolo{tx - 2, ty - fs + 1, tx + w + 2, ty + 4}, tx, ty, false};
}

// Stations: a ring and the name, placed where it covers no other name.
void disegna_stazioni(svg::documento& d, const vista_piano& v, std::vector<rettangolo>& occupati) {
  std::vector<voce_nome> nomi;
  for (const stazione& st : v.s.stazioni) {
    auto it = v.s.pn.ancore.find(st.posizione);
    if (it == v.s.pn.ancore.end()) continue;
    nomi.push_back({v.X(it->second.x), v.Y(it->second.y), &st});
  }
  for (const auto& n : nomi) occupati.push_back({n.x - 5, n.y - 5, n.x + 5, n.y + 5});
  for (const auto& n : nomi) {
    d.cerchio(n.x, n.y, 4.5, "fill=\"#fff\" stroke=\"#000\" stroke-width=\"1.6\"");
  }
  for (const auto& n : nomi) {
    posto_nome p = scegli_posto(n, occupati);
    occupati.push_back(p.r);
    if (std::fabs(p.tx - n.x) > 12 || std::fabs(p.ty - 4 - n.y) > 12) {
      double lx = p.sinistra ? p.r.x1 - 2 : p.r.x0 + 2;
      d.linea(n.x, n.y, lx, p.ty - 4, "stroke=\"#888\" stroke-width=\"0.8\"");
    }
    d.testo(p.tx, p.ty, n.st->nome,
            std::string("class=\"") + (n.st->fermata ? "nome" : "nome-transito") + " alone\"" +
                (p.sinistra ? " text-anchor=\"end\"" : ""));
  }
}

// Kilometre labels where they cover nothing.
void etichette_km(svg::documento& d, const scenario_letto& s,
                  const std::vector<std::pair<double, double>>& segni_km, double passo_km,
                  std::vector<rettangolo>& occupati) {
  const bool cippi = ha_cippi(s);
  for (std::size_t k = 0; k < segni_km.size(); ++k) {
    auto [x, y] = segni_km[k];
    const double m = passo_km * static_cast<double>(k + 1);
    auto c = cippi ? cippo(s, m) : std::nullopt;
    std::string t = c ? "km " + *c : km(m) + " km";
    double w = svg::larghezza_testo(t, 10);
    rettangolo r{x + 4, y - 4, x + 6 + w, y + 8};
    if (!libero(occupati, r)) continue;
    occupati.push_back(r);
    d.testo(x + 5, y + 7, t, "class=\"piccolo alone\"");
  }
}

void barra_scala(svg::documento& d, double scala, double by) {
  double metri = passo_tondo(120 / scala);
  double bx = sx0 - 60;
  d.linea(bx, by, bx + metri * scala, by, "stroke=\"#333\" stroke-width=\"2\"");
  d.linea(bx, by - 4, bx, by + 4, "stroke=\"#333\" stroke-width=\"1.5\"");
  d.linea(bx + metri * scala, by - 4, bx + metri * scala, by + 4,
          "stroke=\"#333\" stroke-width=\"1.5\"");
  d.testo(bx + metri * scala + 8, by + 4,
          metri >= 1000 ? km(metri) + " km" : svg::num(metri) + " m", "class=\"asse\"");
}

}  // namespace

double disegno::misura_piano(double larghezza) {
  if (!s_.pn.presente) return 0;
  const piano& p = s_.pn;
  double w = std::max(p.x_max - p.x_min, 1.0), h = std::max(p.y_max - p.y_min, 1.0);
  double max_w = larghezza - 2 * 160, max_h = 820;
  scala_ = std::min(max_w / w, max_h / h);
  alto_piano_ = h * scala_;
  ox_ = (larghezza - w * scala_) / 2;
  return alto_piano_ + 90;
}

void disegno::disegna_piano(svg::documento& d, double top) {
  const piano& p = s_.pn;
  oy_ = top + 50;
  const vista_piano v{s_, scala_, ox_, oy_};
  d.testo(sx0 - 60, top + 16, "Plan of the line", "class=\"sezione\"");
  d.testo(sx0 - 60, top + 34,
          "x, y in metres; one point drawn every " + std::to_string(p.passo) + " m of " +
              std::to_string(p.punti) + " points",
          "class=\"sotto\"");

  // Lines and marks stay inside the plan's panel: the margin beyond the
  // route's end may reach farther than the route itself.
  d.grezzo("<clipPath id=\"riquadro-piano\"><rect x=\"0\" y=\"" + svg::num(oy_ - 40) +
           "\" width=\"" + svg::num(larghezza_disegno) + "\" height=\"" +
           svg::num(alto_piano_ + 60) + "\"/></clipPath>\n");
  d.gruppo("clip-path=\"url(#riquadro-piano)\"");
  disegna_linea(d, v);
  double passo_km = passo_tondo(static_cast<double>(s_.fine) / 12.0);
  auto segni_km = segna_km(d, v, passo_km);
  disegna_elementi(d, v);
  d.chiudi_gruppo();

  std::vector<rettangolo> occupati;
  disegna_stazioni(d, v, occupati);
  etichette_km(d, s_, segni_km, passo_km, occupati);
  // The diagnostics being edited, where the plan reaches their metre.
  for (const segno_anteprima& g : s_.segni) {
    auto it = p.ancore.find(g.metri);
    if (it == p.ancore.end()) continue;
    d.gruppo("class=\"segno\" data-line=\"" + std::to_string(g.riga) + "\" data-severity=\"" +
                 std::to_string(g.gravita) + "\"",
             "line " + std::to_string(g.riga + 1) + ": " + g.testo);
    d.cerchio(v.X(it->second.x), v.Y(it->second.y), 7,
              std::string("fill=\"none\" stroke=\"") + colore_segno(g.gravita) +
                  "\" stroke-width=\"2.5\"");
    presa_segno(d, v.X(it->second.x), v.Y(it->second.y));
    d.chiudi_gruppo();
  }
  barra_scala(d, scala_, oy_ + alto_piano_ + 28);
}

}  // namespace tool::plot
