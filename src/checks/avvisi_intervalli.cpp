// W14 and W15: values the build stores as read, outside the ranges the
// author's guide gives for them. Signal digits and board stripes are packed
// two to a value (a × 10 + b) and a board's right-hand speeds as speed / 5,
// so outside their ranges the package cannot hold what was written; station
// types, layout numbers and flags and mountain section types are the
// simulator's, and the guide gives the values the embedded scenario uses and
// the format names. Values the format leaves wholly to the simulator (stop
// values, code values, backgrounds, a slowdown's stored values) get no word.
// Sign texts are groups in parentheses, one per line of the sign, all of one
// width.
#include <algorithm>
#include <array>
#include <cstdint>

#include "checks/avvisi_interno.hpp"
#include "model/arrotonda.hpp"
#include "model/codepage.hpp"

namespace checks::avvisi {
namespace {

// One value out of its range: the item, and what to say of it.
struct fuori {
  std::size_t k;
  std::string detto;
};

std::string n(std::int64_t v) { return std::to_string(v); }

// The station types the format groups (5 to 8) and the embedded run uses.
constexpr std::array<std::int64_t, 12> tipi_stazione{4, 5, 6, 7, 8, 11, 12, 21, 22, 25, 26, 28};
// Mountain section types: 1 to 3, and 11 to 13 with markers.
constexpr std::array<std::int64_t, 6> tipi_montagna{1, 2, 3, 11, 12, 13};

template <std::size_t N>
bool tra(const std::array<std::int64_t, N>& a, std::int64_t v) {
  return std::find(a.begin(), a.end(), v) != a.end();
}

std::vector<fuori> segnale(const valori_riga& r) {
  auto v = [&](std::size_t k) { return r[k]; };
  std::vector<fuori> f;
  constexpr std::array<std::pair<std::size_t, const char*>, 6> cifre{
      {{2, "s1"}, {3, "s2"}, {4, "s3"}, {7, "d1"}, {8, "d2"}, {9, "d3"}}};
  for (const auto& [k, nome] : cifre) {
    if (v(k) < 0 || v(k) > 9)
      f.push_back({k, std::string("digit ") + nome + " " + n(v(k)) +
                          " is outside 0 to 9: the build packs s1 x 10 + d1 "
                          "(and s2, d2; s3, d3) into one value, which keeps both "
                          "only for digits"});
  }
  if (v(5) < 0 || v(5) > 9)
    f.push_back(
        {5, "rapp " + n(v(5)) +
                " is outside 0 to 9: the build packs rapp x 10 + sx x 3 + dx into one value"});
  if (v(1) < 0 || v(6) < 0 || v(1) * 3 + v(6) > 9)
    f.push_back({v(1) < 0 || v(1) > 3 ? std::size_t{1} : std::size_t{6},
                 "kinds sx " + n(v(1)) + " and dx " + n(v(6)) + " give sx x 3 + dx = " +
                     n(v(1) * 3 + v(6)) + ", outside 0 to 9: the build packs it beside rapp x 10"});
  return f;
}

std::vector<fuori> indicatore(const valori_riga& r) {
  auto v = [&](std::size_t k) { return r[k]; };
  std::vector<fuori> f;
  for (std::size_t k : {4, 8}) {
    if (v(k) < 0 || v(k) > 9)
      f.push_back({k, std::string(k == 4 ? "left" : "right") + " stripes " + n(v(k)) +
                          " are outside 0 to 9: the build packs left x 10 + right into one value"});
  }
  for (std::size_t k : {1, 2, 3, 5, 6, 7}) {
    if (v(k) < 0) {
      f.push_back({k, std::string(campo(r.g, k)) + " " + n(v(k)) + " km/h is below 0"});
    } else if (k >= 5 && v(k) % 5 != 0) {
      const std::int64_t tenuto = 5 * model::R(static_cast<double>(v(k)) / 5.0);
      f.push_back({k, std::string(campo(r.g, k)) + " " + n(v(k)) +
                          " km/h is not a multiple of 5: the build packs it "
                          "as speed / 5, rounded, and the package holds " +
                          n(tenuto) + " km/h"});
    }
  }
  return f;
}

std::vector<fuori> stazione(const valori_riga& r) {
  auto v = [&](std::size_t k) { return r[k]; };
  std::vector<fuori> f;
  if (!tra(tipi_stazione, v(1)))
    f.push_back(
        {1, "type " + n(v(1)) +
                " is none the format groups (5 to 8) or the embedded run uses (4, 8, 11, 12, 21, "
                "22, 25, 26, 28): what it means is the simulator's"});
  for (std::size_t k : {3, 6, 7, 8, 9, 10, 11}) {
    if (v(k) < 0 || v(k) > 7)
      f.push_back(
          {k,
           "layout number " + n(v(k)) + " (item " + n(static_cast<std::int64_t>(k) + 1) +
               ") is outside 0 to 7, the layout numbers of the embedded run: what it means is the "
               "simulator's"});
  }
  for (std::size_t k : {4, 5}) {
    if (v(k) != 0 && v(k) != 1)
      f.push_back({k, std::string(k == 4 ? "layout flag " : "end extension flag ") + n(v(k)) +
                          " is neither 0 nor 1"});
  }
  return f;
}

std::vector<fuori> montagna(const valori_riga& r) {
  const std::int64_t t = r[2];
  // Types beyond a byte are told by W10.
  if (tra(tipi_montagna, t) || t > 265 || t < 0) return {};
  return {{2, "section type " + n(t) +
                  " is none of 1 to 3 (11 to 13 with markers), the types of the embedded line "
                  "and of the build: what it means is the simulator's"}};
}

// W15: a sign text as groups "(...)" of one width, counted in characters.
void cartello(const lettura& l, const riga_letta& r, std::vector<model::diagnostica>& out) {
  const model::intervallo i = spoglia(l.byte, r.item[1].dove);
  const std::string_view t = l.byte.substr(i.inizio, i.fine - i.inizio);
  std::vector<std::string> gruppi;
  bool in_gruppi = !t.empty();
  for (std::size_t k = 0; in_gruppi && k < t.size();) {
    const std::size_t chiude = t.find(')', k);
    if (t[k] != '(' || chiude == std::string_view::npos ||
        t.substr(k + 1, chiude - k - 1).find('(') != std::string_view::npos) {
      in_gruppi = false;
      break;
    }
    gruppi.emplace_back(t.substr(k + 1, chiude - k - 1));
    k = chiude + 1;
  }
  auto larghezza = [](std::string_view g) {
    std::size_t c = 0;
    for (std::size_t k = 0; k < g.size(); ++c)
      k += std::max<std::size_t>(1, model::lunghezza_utf8(g, k));
    return c;
  };
  std::size_t massima = 0, minima = SIZE_MAX;
  for (const std::string& g : gruppi) {
    massima = std::max(massima, larghezza(g));
    minima = std::min(minima, larghezza(g));
  }
  if (in_gruppi && massima == minima) return;
  const model::intervallo riga = riga_da(l, l.esaminati[r.esame].dove.inizio);
  if (!in_gruppi) {
    auto d = avviso(model::w_testo_cartello, l, riga, i,
                    "sign text " + cita(t) + " is not made of groups in parentheses");
    aiuto(
        d,
        "write one group per line of the sign, all of one width, padded with blanks before \")\": "
        "'(PONTE  )(DORA   )(RIPARIA)'");
    out.push_back(std::move(d));
    return;
  }
  std::string pari;
  for (const std::string& g : gruppi)
    pari += "(" + g + std::string(massima - larghezza(g), ' ') + ")";
  auto d =
      avviso(model::w_testo_cartello, l, riga, i,
             "the groups of sign text " + cita(t) + " are " + n(static_cast<std::int64_t>(minima)) +
                 " to " + n(static_cast<std::int64_t>(massima)) +
                 " characters wide: a sign's lines are all of one width");
  aiuto(d, "pad each group with blanks before \")\": " + cita(pari));
  out.push_back(std::move(d));
}

}  // namespace

void avvisi_intervalli(const lettura& l, const model::stato_build& s,
                       std::vector<model::diagnostica>& out) {
  (void)s;  // the values are stored as read: the rows say it all
  // The kinds with values to judge, a bit each; the rest are passed by.
  constexpr auto bit = [](genere g) { return std::uint32_t{1} << static_cast<unsigned>(g); };
  constexpr std::uint32_t giudicati = bit(genere::segnale) | bit(genere::indicatori) |
                                      bit(genere::stazione) | bit(genere::montagna) |
                                      bit(genere::cartello);
  const auto& righe = l.registro.righe;
  for (std::size_t ri = 0; ri < righe.size(); ++ri) {
    const unsigned k = righe[ri].genere;
    if (k >= 32 || ((giudicati >> k) & 1) == 0 || !come_scritta(l, ri)) continue;
    const genere g = static_cast<genere>(k);
    const valori_riga v = valori_di(l, ri);
    std::vector<fuori> f;
    switch (g) {
      case genere::segnale:
        f = segnale(v);
        break;
      case genere::indicatori:
        f = indicatore(v);
        break;
      case genere::stazione:
        f = stazione(v);
        break;
      case genere::montagna:
        f = montagna(v);
        break;
      case genere::cartello:
        cartello(l, l.righe[ri], out);
        break;
      default:
        break;
    }
    if (f.empty()) continue;
    const riga_letta r = l.righe[ri];
    auto d = avviso(model::w_fuori_intervallo, l, riga_da(l, l.esaminati[r.esame].dove.inizio),
                    r.item[f[0].k].dove, "this " + nome_riga(l, r) + " row's " + f[0].detto);
    for (std::size_t j = 1; j < f.size(); ++j)
      nota(d, "and its " + f[j].detto, &l, r.item[f[j].k].dove);
    aiuto(d,
          "the build stores the row as written; the author's guide gives each item's range "
          "(scenario-tool explain W14)");
    out.push_back(std::move(d));
  }
}

}  // namespace checks::avvisi
