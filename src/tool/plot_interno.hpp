// What the parts of `scenario-tool plot` share: the scenario as read from the
// files of a build, the layout helpers and colours, and the picture whose
// panels (plan, profile, legend) are drawn each in a file of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/percorso.hpp"
#include "model/stazioni.hpp"
#include "tool/plot.hpp"
#include "tool/svg.hpp"

namespace tool::plot {

// ---- what is drawn ------------------------------------------------------

struct stazione {
  std::string nome;  // UTF-8
  std::int64_t posizione = 0;
  int fermata = 0;  // 0: passed without stopping
  std::int32_t orario = 0;
};

struct punto {
  double x = 0, y = 0;
};

struct piano {
  bool presente = false;
  std::int64_t punti = 0;
  std::int64_t passo = 1;                             // one point drawn every `passo` metres
  std::vector<std::pair<std::int64_t, punto>> linea;  // thinned, by metre
  std::map<std::int64_t, punto> ancore;               // the points at the marked metres
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

struct scenario_letto {
  model::tabella_stazioni tabella;
  model::percorso celle;
  std::int64_t fine = 0;  // route length drawn, m
  std::vector<stazione> stazioni;
  piano pn;
  std::vector<segno_anteprima> segni;  // diagnostics marked, for the editor
};

inline std::int64_t metri_cella(std::int64_t i) { return 50 * i; }

// The items marked on the plan, whose metres the plan keeps a point for.
inline bool marcata_su_piano(std::uint8_t e) {
  return e == model::el_segnale || e == model::el_indicatore_vmax || e == model::el_cartello;
}

// ---- layout helpers -----------------------------------------------------

struct rettangolo {
  double x0, y0, x1, y1;
  bool tocca(const rettangolo& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Whether a label's box covers none of those already placed.
inline bool libero(const std::vector<rettangolo>& occupati, const rettangolo& r) {
  return std::none_of(occupati.begin(), occupati.end(),
                      [&](const rettangolo& o) { return o.tocca(r); });
}

// A "nice" step (1, 2 or 5 times a power of ten) near `grezzo`.
double passo_tondo(double grezzo);

// Metres as kilometres: "12" or "12.5".
std::string km(double metri);
// The kilometre post the line description sets at a metre of the route
// ("12+350"), where a kilometric reference reaches it.
std::optional<std::string> cippo(const scenario_letto& s, double metri);
// Whether the line description sets any kilometre post.
bool ha_cippi(const scenario_letto& s);

// The picture's width, and the profile's horizontal extent; texts start at
// sx0 - 60.
inline constexpr double larghezza_disegno = 1600;
inline constexpr double sx0 = 90, sx1 = 1570;

// Colours.
inline constexpr const char* c_linea = "#3a3a3a";
inline constexpr const char* c_margine = "#b0b0b0";
inline constexpr const char* c_segnale = "#d62728";
inline constexpr const char* c_cartello_v = "#1f5fbf";
inline constexpr const char* c_cartello_i = "#e08a00";
inline constexpr const char* c_velocita = "#1f3f8f";
inline constexpr const char* c_rallentamento = "#ff7f0e";
inline constexpr const char* c_salita = "#a0522d";
inline constexpr const char* c_discesa = "#2e8b57";
inline constexpr const char* c_aderenza = "#7b3fa0";
inline constexpr const char* c_montagna = "#c9d6ea";
inline constexpr const char* c_abbattimento = "#0f8f8f";
inline constexpr const char* c_griglia = "#e4e4e4";
inline constexpr const char* c_errore = "#e00000";
inline constexpr const char* c_avviso = "#c8a000";
inline constexpr const char* c_nota = "#3070c0";
inline const char* colore_segno(int gravita) {
  return gravita == 1 ? c_errore : gravita == 2 ? c_avviso : c_nota;
}

// The invisible target over a diagnostic's mark that takes the click: a disc
// larger than the mark, so that a mark drawn a few pixels wide at the panel's
// scale is still easy to hit. The editor's page widens it (its `data-r` is
// the radius here) when the picture is shown smaller still.
void presa_segno(svg::documento& d, double x, double y);

// ---- the picture --------------------------------------------------------

class disegno {
 public:
  explicit disegno(const scenario_letto& s) : s_(s) {}

  std::string svg();

 private:
  double misura_piano(double larghezza);  // plot_piano.cpp
  void disegna_piano(svg::documento& d, double top);
  double misura_profilo() const;  // plot_profilo.cpp
  void disegna_profilo(svg::documento& d, double top);
  void disegna_legenda(svg::documento& d, double top);  // plot_legenda.cpp

  const scenario_letto& s_;
  double scala_ = 1, ox_ = 0, oy_ = 0;  // plan: pixels per metre and origin
  double alto_piano_ = 0;
  double nomi_ = 0;  // height of the station names above the profile
};

}  // namespace tool::plot
