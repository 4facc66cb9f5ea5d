// The profile's panel: strips along the route on one kilometre scale, from
// the top the speed limit with the slowdowns, the gradient, the adhesion and
// the signals with the code reductions; mountain sections behind them all,
// stations across them, their names above and the kilometre axis below.
#include <algorithm>
#include <cmath>
#include <optional>

#include "model/valori_cella.hpp"
#include "tool/decodifica.hpp"
#include "tool/plot_interno.hpp"

namespace tool::plot {
namespace {

// Heights of the profile's strips.
constexpr double h_velocita = 170, h_pendenza = 130, h_aderenza = 70, h_segnali = 54, spazio = 16,
                 h_asse = 44;

// Where the strips stand, top (t_) and bottom (b_) of each, and where a
// metre of the route falls across them.
struct strisce {
  // The strips and names read the route's cells, stations and marks from here; the reference must
  // outlive this value.
  const scenario_letto& s;
  double fine;    // the route's length, m
  double y_nomi;  // the station names stand above this line
  double t_vel, b_vel, t_pen, b_pen, t_ade, b_ade, t_seg, b_seg;

  // The strips stack downwards with a 16 px gap between each. For example, top 500 and nomi 200
  // give y_nomi 730, speed 740–910, gradient 926–1056, adhesion 1072–1142 and signals 1158–1212.
  strisce(const scenario_letto& sc, double top, double nomi)
      : s(sc), fine(static_cast<double>(sc.fine)), y_nomi(top + 30 + nomi) {
    t_vel = y_nomi + 10;
    b_vel = t_vel + h_velocita;
    t_pen = b_vel + spazio;
    b_pen = t_pen + h_pendenza;
    t_ade = b_pen + spazio;
    b_ade = t_ade + h_aderenza;
    t_seg = b_ade + spazio;
    b_seg = t_seg + h_segnali;
  }
  // Horizontal position of a metre.
  double px(double metri) const { return sx0 + metri / static_cast<double>(s.fine) * (sx1 - sx0); }
  // px maps metre 0 to sx0 and the route's end to sx1; with a 10000 m route, 2500 m falls at 90 +
  // 0.25 × 1480 = 460. The frames and zero lines stop at x_fine.
  double x_fine() const { return px(fine); }
};

// Runs of equal values along the cells up to the route's length.
using serie_valori = std::vector<std::pair<std::int64_t, int>>;  // (first cell, value)

// Only cells starting before `fine` count, at 50 m each, and a run opens whenever the value
// differs from the previous cell's. Values 80, 80, 100, 100, 80 give (0,80), (2,100), (4,80); no
// cells, or a zero length, give an empty series.
template <typename F>
serie_valori serie(const model::percorso& p, std::int64_t fine, F valore) {
  serie_valori r;
  const auto& c = p.celle();
  for (std::size_t i = 0; i < c.size() && metri_cella(static_cast<std::int64_t>(i)) < fine; ++i) {
    int v = valore(c[i]);
    if (r.empty() || r.back().second != v) r.emplace_back(static_cast<std::int64_t>(i), v);
  }
  return r;
}

// Where run k starts and ends, in metres; the last ends at the route's end.
double inizio_tratto(const serie_valori& r, std::size_t k) {
  return static_cast<double>(metri_cella(r[k].first));
}
// The run starting at cell 2, with the next run at cell 4, spans 100 to 200 m; the min keeps the
// end from passing the route's length.
double fine_tratto(const serie_valori& r, std::size_t k, double fine) {
  return std::min(k + 1 < r.size() ? static_cast<double>(metri_cella(r[k + 1].first)) : fine, fine);
}

// A strip's name, upright along its left side.
void nome_striscia(svg::documento& d, double y, const char* testo) {
  // The text is rotated −90° about its own anchor at x 24, so it reads bottom to top, centred on
  // y.
  d.testo(24, y, testo,
          "class=\"asse\" text-anchor=\"middle\" transform=\"rotate(-90 24 " + svg::num(y) + ")\"");
}

// A value marked on a strip's scale.
void tacca(svg::documento& d, double y, const std::string& testo) {
  // The tick sits 4 px left of the strips, and its label is right-aligned 7 px left of them.
  d.linea(sx0 - 4, y, sx0, y, "stroke=\"#999\"");
  d.testo(sx0 - 7, y + 4, testo, "class=\"asse\" text-anchor=\"end\"");
}

void disegna_griglia(svg::documento& d, const strisce& f, double passo_km) {
  // The 1e-6 slack keeps the line at the route's very end even after the steps accumulate floating
  // error. A 34000 m route has a step of 2000 (from 1545), so lines fall at 0, 2000, …, 34000.
  for (double m = 0; m <= f.fine + 1e-6; m += passo_km) {
    double x = f.px(m);
    d.linea(x, f.t_vel, x, f.b_seg, std::string("stroke=\"") + c_griglia + "\" stroke-width=\"1\"");
  }
}

// Mountain sections, behind everything.
void disegna_montagna(svg::documento& d, const strisce& f) {
  // A value of 0 means no section and is skipped. The band spans every strip from t_vel to b_seg
  // and is drawn before the frames and curves so that it stays behind them; its "M" label appears
  // only when the band is wider than 24 px.
  auto runs = serie(f.s.celle, f.s.fine, [](const model::cella& c) { return int{c.montagna}; });
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (runs[k].second == 0) continue;
    double m0 = inizio_tratto(runs, k), m1 = fine_tratto(runs, k, f.fine);
    d.gruppo("", "mountain section type " + std::to_string(runs[k].second) + ", " + km(m0) +
                     " to " + km(m1) + " km");
    d.rettangolo(f.px(m0), f.t_vel, f.px(m1) - f.px(m0), f.b_seg - f.t_vel,
                 std::string("fill=\"") + c_montagna + "\" fill-opacity=\"0.6\"");
    if (f.px(m1) - f.px(m0) > 24)
      d.testo((f.px(m0) + f.px(m1)) / 2, f.t_vel + 12, "M" + std::to_string(runs[k].second),
              "class=\"piccolo\" text-anchor=\"middle\" fill=\"#4a5f80\"");
    d.chiudi_gruppo();
  }
}

// The strips' frames, and a line through them all at each station.
void disegna_riquadri(svg::documento& d, const strisce& f) {
  for (auto [t, b] :
       {std::pair{f.t_vel, f.b_vel}, {f.t_pen, f.b_pen}, {f.t_ade, f.b_ade}, {f.t_seg, f.b_seg}}) {
    d.rettangolo(sx0, t, f.x_fine() - sx0, b - t,
                 "fill=\"none\" stroke=\"#999\" stroke-width=\"1\"");
  }
  for (const stazione& st : f.s.stazioni) {
    // Stations outside 0 to the route's length are left out. Stops get a solid line from the names
    // down, and stations passed get a dashed one.
    if (st.posizione < 0 || st.posizione > f.s.fine) continue;
    double x = f.px(static_cast<double>(st.posizione));
    d.linea(x, f.y_nomi, x, f.b_seg,
            st.fermata ? "stroke=\"#555\" stroke-width=\"0.9\""
                       : "stroke=\"#888\" stroke-width=\"0.8\" stroke-dasharray=\"3 3\"");
  }
}

// The speed strip's scale: up to 160 km/h at least, or the highest limit or
// slowdown rounded up to 20.
struct scala_velocita {
  double b_vel, v_top;
  // The speed is clamped to 0–v_top, and v_top lands 18 px below the strip's top; with v_top 160,
  // 80 km/h falls 76 px above b_vel.
  double y(double v) const { return b_vel - std::clamp(v, 0.0, v_top) / v_top * (h_velocita - 18); }
};

scala_velocita disegna_velocita(svg::documento& d, const strisce& f) {
  auto velocita = serie(f.s.celle, f.s.fine, [](const model::cella& c) { return model::kmh(c); });
  int v_max = 0;
  for (auto [i, v] : velocita) v_max = std::max(v_max, v);
  for (const auto& c : f.s.celle.celle())
    if (c.elemento == model::el_inizio_rallentamento) v_max = std::max<int>(v_max, c.dato1);
  // A top speed of 175 gives 180, and 130 gives 160. Ticks go every 20, or every 50 above 200, so
  // a top of 240 is ticked at 0, 50, …, 200 only.
  const scala_velocita sv{f.b_vel, std::max(160.0, std::ceil(v_max / 20.0) * 20.0)};
  for (double v = 0; v <= sv.v_top; v += (sv.v_top > 200 ? 50 : 20)) tacca(d, sv.y(v), svg::num(v));
  nome_striscia(d, (f.t_vel + f.b_vel) / 2, "speed limit km/h");
  std::string path;
  // The first run opens with M at its start; each later run adds only V to its height and H to its
  // end, so the steps join into one line.
  for (std::size_t k = 0; k < velocita.size(); ++k) {
    double m0 = inizio_tratto(velocita, k), m1 = fine_tratto(velocita, k, f.fine);
    double y = sv.y(velocita[k].second);
    path += (k == 0 ? "M" : "V") + svg::num(k == 0 ? f.px(m0) : y) +
            (k == 0 ? " " + svg::num(y) : "") + " H" + svg::num(f.px(m1)) + " ";
  }
  if (!path.empty())
    d.vuoto("path",
            "d=\"" + path + "\" fill=\"none\" stroke=\"" + c_velocita + "\" stroke-width=\"1.8\"");
  return sv;
}

// Slowdowns: a bar at their speed from the start cell to the end cell, and a
// mark at each warning.
void disegna_rallentamenti(svg::documento& d, const strisce& f, const scala_velocita& sv) {
  const auto& celle = f.s.celle.celle();
  for (std::size_t i = 0; i < celle.size(); ++i) {
    const model::cella& c = celle[i];
    auto m = static_cast<double>(metri_cella(static_cast<std::int64_t>(i)));
    // Cells are in metre order, so the first one past the route's end ends the scan.
    if (m > f.fine) break;
    if (c.elemento == model::el_inizio_rallentamento) {
      // The scan runs forward to the next end cell. With none found, k returns to i, giving a
      // zero-length bar that the 3 px minimum below keeps visible.
      std::size_t k = i;
      while (k < celle.size() && celle[k].elemento != model::el_fine_rallentamento) ++k;
      if (k == celle.size()) k = i;
      double m1 = std::min(static_cast<double>(metri_cella(static_cast<std::int64_t>(k))), f.fine);
      double x0 = f.px(m), x1 = std::max(f.px(m1), x0 + 3);
      d.gruppo("", "slowdown " + std::to_string(c.dato1) + " km/h from " + km(m) + " to " + km(m1) +
                       " km");
      d.rettangolo(x0, sv.y(c.dato1) - 3, x1 - x0, 6,
                   std::string("fill=\"") + c_rallentamento + "\"");
      d.testo((x0 + x1) / 2, sv.y(c.dato1) - 7, std::to_string(c.dato1),
              std::string("class=\"piccolo alone\" text-anchor=\"middle\" fill=\"") +
                  c_rallentamento + "\"");
      d.chiudi_gruppo();
    } else if (c.elemento == model::el_avviso_rallentamento) {
      double x = f.px(m);
      d.gruppo("", "slowdown warning " + std::to_string(c.dato1) + " km/h at " + km(m) + " km");
      // The warning is a downward triangle at the top of the speed strip, drawn at the warning's
      // own cell.
      d.vuoto("polygon", "points=\"" + svg::num(x - 5) + "," + svg::num(f.t_vel + 2) + " " +
                             svg::num(x + 5) + "," + svg::num(f.t_vel + 2) + " " + svg::num(x) +
                             "," + svg::num(f.t_vel + 11) + "\" fill=\"" + c_rallentamento + "\"");
      d.chiudi_gruppo();
    }
  }
}

// Gradient: bars up (rising) or down (falling) from the zero line.
void disegna_pendenza(svg::documento& d, const strisce& f) {
  auto pendenze =
      serie(f.s.celle, f.s.fine, [](const model::cella& c) { return model::pendenza(c); });
  // The scale is at least ±5‰, rounded up to a multiple of 5: a steepest value of −13 gives ±15.
  // Yg puts that value 8 px inside the half strip, 57 px from the zero line; runs with zero
  // gradient draw no bar, and bars are at least 0.5 px wide.
  int g_max = 5;
  for (auto [i, g] : pendenze) g_max = std::max(g_max, std::abs(g));
  double g_top = std::ceil(g_max / 5.0) * 5.0;
  double y0 = (f.t_pen + f.b_pen) / 2;
  auto Yg = [&](double g) { return y0 - g / g_top * (h_pendenza / 2 - 8); };
  for (std::size_t k = 0; k < pendenze.size(); ++k) {
    double m0 = inizio_tratto(pendenze, k), m1 = fine_tratto(pendenze, k, f.fine);
    int g = pendenze[k].second;
    if (g == 0) continue;
    double y = Yg(g);
    d.rettangolo(f.px(m0), std::min(y, y0), std::max(f.px(m1) - f.px(m0), 0.5), std::fabs(y - y0),
                 std::string("fill=\"") + (g > 0 ? c_salita : c_discesa) + "\"");
  }
  d.linea(sx0, y0, f.x_fine(), y0, "stroke=\"#666\" stroke-width=\"0.8\"");
  // Five ticks from −g_top to +g_top; positive ones get a "+".
  for (double g : {-g_top, -g_top / 2, 0.0, g_top / 2, g_top})
    tacca(d, Yg(g), (g > 0 ? "+" : "") + svg::num(g));
  nome_striscia(d, y0, "gradient \u2030");
}

void disegna_aderenza(svg::documento& d, const strisce& f) {
  auto aderenze = serie(f.s.celle, f.s.fine, [](const model::cella& c) { return int{c.aderenza}; });
  // The scale tops at 100, or at a higher value if any run has one; the top lands 12 px below the
  // strip's top edge. The path is built the same way as the speed's.
  int a_max = 100;
  for (auto [i, a] : aderenze) a_max = std::max(a_max, a);
  auto Ya = [&](double a) { return f.b_ade - a / a_max * (h_aderenza - 12); };
  std::string path;
  for (std::size_t k = 0; k < aderenze.size(); ++k) {
    double m0 = inizio_tratto(aderenze, k), m1 = fine_tratto(aderenze, k, f.fine);
    double y = Ya(aderenze[k].second);
    path += (k == 0 ? "M" + svg::num(f.px(m0)) + " " + svg::num(y) : "V" + svg::num(y)) + " H" +
            svg::num(f.px(m1)) + " ";
  }
  if (!path.empty())
    d.vuoto("path",
            "d=\"" + path + "\" fill=\"none\" stroke=\"" + c_aderenza + "\" stroke-width=\"1.8\"");
  for (double a : {0.0, a_max / 2.0, static_cast<double>(a_max)}) tacca(d, Ya(a), svg::num(a));
  nome_striscia(d, (f.t_ade + f.b_ade) / 2, "adhesion");
}

// A code reduction: a diamond, and its value under it where that covers no
// other value.
void disegna_abbattimento(svg::documento& d, const strisce& f, std::size_t i,
                          std::vector<rettangolo>& etichette) {
  const model::cella& c = f.s.celle.celle()[i];
  auto m = static_cast<double>(metri_cella(static_cast<std::int64_t>(i)));
  double x = f.px(m);
  // A null reduction shows "0", and any other shows its dato1.
  std::string v = c.elemento == model::el_abbattimento ? std::to_string(c.dato1) : "0";
  double y = f.b_seg - 20;
  d.gruppo("", "code reduction " + v + " at " + km(m) + " km");
  d.vuoto("polygon", "points=\"" + svg::num(x) + "," + svg::num(y - 5) + " " + svg::num(x + 5) +
                         "," + svg::num(y) + " " + svg::num(x) + "," + svg::num(y + 5) + " " +
                         svg::num(x - 5) + "," + svg::num(y) + "\" fill=\"" + c_abbattimento +
                         "\"");
  double w = svg::larghezza_testo(v, 10);
  // The value's box is checked only against other values placed in this strip; when it overlaps
  // one, the value is left out but the diamond is still drawn.
  rettangolo r{x - w / 2 - 2, f.b_seg - 12, x + w / 2 + 2, f.b_seg - 1};
  if (libero(etichette, r)) {
    etichette.push_back(r);
    d.testo(
        x, f.b_seg - 3, v,
        std::string("class=\"piccolo\" text-anchor=\"middle\" fill=\"") + c_abbattimento + "\"");
  }
  d.chiudi_gruppo();
}

// Signals and code reductions.
void disegna_segnali(svg::documento& d, const strisce& f) {
  nome_striscia(d, (f.t_seg + f.b_seg) / 2, "signals");
  const auto& celle = f.s.celle.celle();
  // Only the code reduction values compete for room here, and the list starts empty on each call.
  std::vector<rettangolo> etichette;
  for (std::size_t i = 0; i < celle.size(); ++i) {
    const model::cella& c = celle[i];
    auto m = static_cast<double>(metri_cella(static_cast<std::int64_t>(i)));
    if (m > f.fine) break;
    double x = f.px(m);
    if (c.elemento == model::el_segnale) {
      d.gruppo("", "signal at cell " + std::to_string(i) + " (" + km(m) + " km)");
      d.vuoto("polygon", "points=\"" + svg::num(x) + "," + svg::num(f.t_seg + 4) + " " +
                             svg::num(x + 3.5) + "," + svg::num(f.t_seg + 16) + " " +
                             svg::num(x - 3.5) + "," + svg::num(f.t_seg + 16) + "\" fill=\"" +
                             c_segnale + "\"");
      d.linea(x, f.t_seg + 16, x, f.t_seg + 22,
              std::string("stroke=\"") + c_segnale + "\" stroke-width=\"1.2\"");
      d.chiudi_gruppo();
    } else if (c.elemento == model::el_abbattimento || c.elemento == model::el_abbattimento_nullo) {
      disegna_abbattimento(d, f, i, etichette);
    }
  }
}

// The distance axis: labelled with the kilometre posts the line description
// sets, where it sets them, and otherwise with the distance from the origin.
void disegna_asse_km(svg::documento& d, const strisce& f, double passo_km) {
  // The ticks share the grid's step. Each label is the kilometre post where ha_cippi holds and
  // cippo finds one, and the distance in km otherwise, also tick by tick when a lookup finds none.
  const bool cippi = ha_cippi(f.s);
  for (double m = 0; m <= f.fine + 1e-6; m += passo_km) {
    double x = f.px(m);
    d.linea(x, f.b_seg, x, f.b_seg + 6, "stroke=\"#333\"");
    auto c = cippi ? cippo(f.s, m) : std::nullopt;
    d.testo(x, f.b_seg + 19, c ? *c : km(m), "class=\"asse\" text-anchor=\"middle\"");
  }
  d.testo((sx0 + f.x_fine()) / 2, f.b_seg + 37,
          cippi ? "kilometre posts as the line description sets them (route length " + km(f.fine) +
                      " km)"
                : "km from the route origin (route length " + km(f.fine) + " km)",
          "class=\"asse\" text-anchor=\"middle\"");
}

// The diagnostics of the text being edited: a line across the strips at
// each one's position, its colour by severity, with a handle on top.
void disegna_segni(svg::documento& d, const strisce& f) {
  // Marks outside the route are skipped. data-line keeps the 0-based row while the tooltip shows
  // it 1-based; the line runs from 6 px above the speed strip to the bottom of the signals strip,
  // with the handle's disc and click target above it.
  for (const segno_anteprima& s : f.s.segni) {
    if (s.metri < 0 || s.metri > f.s.fine) continue;
    const double x = f.px(static_cast<double>(s.metri));
    const char* colore = colore_segno(s.gravita);
    d.gruppo("class=\"segno\" data-line=\"" + std::to_string(s.riga) + "\" data-severity=\"" +
                 std::to_string(s.gravita) + "\"",
             "line " + std::to_string(s.riga + 1) + ": " + s.testo);
    d.linea(x, f.t_vel - 6, x, f.b_seg,
            std::string("stroke=\"") + colore + "\" stroke-width=\"2\" stroke-opacity=\"0.8\"");
    d.cerchio(x, f.t_vel - 10, 6,
              std::string("fill=\"") + colore + "\" stroke=\"#fff\" stroke-width=\"1.5\"");
    presa_segno(d, x, f.t_vel - 10);
    d.chiudi_gruppo();
  }
}

// Station names above the strips, upright, spread so that none covers
// another, each joined to its station by a leader.
void disegna_nomi(svg::documento& d, const strisce& f) {
  std::vector<std::pair<double, const stazione*>> posti;
  for (const stazione& st : f.s.stazioni) {
    if (st.posizione < 0 || st.posizione > f.s.fine) continue;
    posti.emplace_back(f.px(static_cast<double>(st.posizione)), &st);
  }
  const double passo_nomi = 14;
  // The forward pass puts each name at least 14 px right of the one before. The backward pass
  // pulls each back so the last stays at or before sx1 + 20 and each stays 14 px before the next.
  // Stations at 1580 and 1585 become 1594, then 1590 and 1576.
  std::vector<double> lx(posti.size());
  for (std::size_t k = 0; k < posti.size(); ++k)
    lx[k] = k == 0 ? posti[k].first : std::max(posti[k].first, lx[k - 1] + passo_nomi);
  for (std::size_t k = posti.size(); k-- > 0;) {
    double limite = k + 1 < posti.size() ? lx[k + 1] - passo_nomi : sx1 + 20;
    lx[k] = std::min(lx[k], limite);
  }
  for (std::size_t k = 0; k < posti.size(); ++k) {
    const stazione& st = *posti[k].second;
    double x = posti[k].first, l = lx[k];
    double base = f.y_nomi - 14;
    // Each leader rises 4 px straight up from the station, then slants to its name's spread
    // position.
    d.vuoto("polyline", "points=\"" + svg::num(x) + "," + svg::num(f.y_nomi) + " " + svg::num(x) +
                            "," + svg::num(f.y_nomi - 4) + " " + svg::num(l) + "," +
                            svg::num(base + 2) +
                            "\" fill=\"none\" stroke=\"#888\" stroke-width=\"0.8\"");
    // Only stops show their time, as orario_hms's text with its last three characters dropped.
    std::string t = st.nome + (st.fermata ? "  " + orario_hms(st.orario).substr(
                                                       0, orario_hms(st.orario).size() - 3)
                                          : "");
    // The name is rotated −90° about its start so it reads upwards into the room that nomi_
    // reserved.
    d.testo(l + 4, base, t,
            std::string("class=\"") + (st.fermata ? "nome" : "nome-transito") +
                "\" transform=\"rotate(-90 " + svg::num(l + 4) + " " + svg::num(base) + ")\"");
  }
}

}  // namespace

// The fixed 40 covers the 30 px down to y_nomi plus the 10 px gap to the speed strip; the total
// must agree with strisce's layout. Because this reads nomi_, svg() sets nomi_ first.
double disegno::misura_profilo() const {
  return 40 + nomi_ + h_velocita + h_pendenza + h_aderenza + h_segnali + 3 * spazio + h_asse;
}

// Drawing order is painting order: grid and mountain sections at the back, then the frames and
// curves, with the names and diagnostic marks last so they sit on top. The grid and axis share one
// step, a nice round value near 1/22 of the route.
void disegno::disegna_profilo(svg::documento& d, double top) {
  d.testo(sx0 - 60, top + 16, "Profile along the route", "class=\"sezione\"");
  const strisce f(s_, top, nomi_);
  const double passo_km = passo_tondo(f.fine / 22.0);
  disegna_griglia(d, f, passo_km);
  disegna_montagna(d, f);
  disegna_riquadri(d, f);
  // The slowdown bars reuse this scale so that they sit at the same heights as the speed limit
  // line.
  scala_velocita sv = disegna_velocita(d, f);
  disegna_rallentamenti(d, f, sv);
  disegna_pendenza(d, f);
  disegna_aderenza(d, f);
  disegna_segnali(d, f);
  disegna_asse_km(d, f, passo_km);
  disegna_nomi(d, f);
  disegna_segni(d, f);
}

}  // namespace tool::plot
