// W7 and W10: rows whose order the build relies on, and values that the
// package cannot hold as written. Only rows read as written are looked at.
#include <array>
#include <limits>
#include <optional>

#include "checks/avvisi_interno.hpp"
#include "model/arrotonda.hpp"

namespace checks::avvisi {
namespace {

std::string metri(std::int64_t m) { return std::to_string(m) + " m"; }

// The row before of the same kind: its position and, for curves, its end.
struct precedente {
  // Index of the earlier row in l.righe, used to find its line for the note.
  std::size_t riga;
  std::int64_t posizione;
  // Equals posizione for every kind but curves, where it is the position plus item 1, the curve's
  // end.
  std::int64_t fine;
};

// Walks the judged rows once, in row order, keeping the last row of each kind in prima. A row is
// compared with it and then replaces it even when it was found out of order, so the next row is
// set against this one.
struct ordine {
  const lettura& l;
  const esito_forma& f;
  std::vector<model::diagnostica>& out;
  // The row before of each kind, by kind.
  std::array<std::optional<precedente>, static_cast<std::size_t>(genere::stazione) + 1> prima;

  std::string_view testo(model::intervallo i) const {
    return l.byte.substr(i.inizio, i.fine - i.inizio);
  }
  // Item k of row r, when the build read it as the author wrote it.
  bool intero(const valori_riga& r, std::size_t k) const {
    // False when the row has fewer than k + 1 items or the item is not a number, so the row is
    // passed by.
    if (k >= r.n) return false;
    const model::item_registrato& it = r.at(k);
    if (!it.numero) return false;
    // A row read as written holds whole numbers only, but for the empty
    // speeds a board allows: its digits were looked at once already.
    if (r.scritta) return it.lunghezza != 0;
    return intero_semplice(testo(it.dove()));
  }
  model::intervallo riga(const riga_letta& r) const {
    return riga_da(l, l.esaminati[r.esame].dove.inizio);
  }

  // Warns on item 0 of row v and sets the warning's position from it. The note points at item 0 of
  // the earlier row p.
  void fuori_ordine(const valori_riga& v, const precedente& p, std::string cosa,
                    std::string effetto) {
    const riga_letta r = l.righe[v.indice];
    auto d = avviso(model::w_fuori_ordine, l, riga(r), r.item[0].dove,
                    "this " + nome_riga(l, r) + " row " + cosa + ": " + effetto);
    d.posizione = r.item[0].valore;
    const riga_letta& q = l.righe[p.riga];
    nota(d,
         "the row before, at " + metri(p.posizione) + ", is on line " +
             std::to_string(linea_num(l, q.item[0].dove.inizio)),
         &l, q.item[0].dove);
    aiuto(d, r.g == genere::curva ? "put the curve rows in ascending order, each beginning where "
                                    "the one before ends or later"
                                  : "put the '" + std::string(descrivi(r.g).parola) +
                                        "' rows in ascending order of position");
    out.push_back(std::move(d));
  }

  // Whether row r, at p, comes out of order after the row before q.
  static bool fuori_posto(genere g, std::int64_t p, const precedente& q) {
    // Speeds, adhesion, gradients and stations warn on an equal position too. Signs and mountain
    // sections may share a position. A curve is set against the earlier curve's end: after a curve
    // at 100 m of 50 m, ending at 150 m, one at 140 m is out of order and one at 150 m is not.
    switch (g) {
      case genere::velocita:
      case genere::aderenza:
      case genere::pendenza:
      case genere::stazione:
        return p <= q.posizione;
      case genere::cartello:
      case genere::montagna:
        return p < q.posizione;
      case genere::curva:
        return p < q.fine;
      // Slowdowns and code reductions fall here, so they get only the value checks below.
      default:
        return false;
    }
  }

  // The warning for row r at p, out of order after q (`fuori_posto`); made
  // apart from the walk, which most rows pass without one.
  [[gnu::noinline]] void fuori_posto_detto(const valori_riga& r, std::int64_t p, std::int64_t fine,
                                           const precedente& q) {
    const auto dopo = [&] {
      return "at " + metri(p) + " comes after the row at " + metri(q.posizione);
    };
    switch (r.g) {
      case genere::velocita:
      case genere::aderenza:
      case genere::pendenza: {
        const char* valore = r.g == genere::velocita   ? "speed limit"
                             : r.g == genere::aderenza ? "adhesion"
                                                       : "gradient";
        // Strictly earlier gets the order message. An equal position can only be a repeat, since
        // fuori_posto let nothing else through.
        if (p < q.posizione)
          fuori_ordine(r, q, dopo(),
                       "the build spreads each " + std::string(valore) +
                           " in row order, so this one holds only from where the row before ends");
        else
          fuori_ordine(r, q, "repeats the position " + metri(p),
                       "the " + std::string(valore) + " of the row before is lost");
        break;
      }
      case genere::stazione:
        fuori_ordine(
            r, q, dopo(),
            "stations are numbered in row order and must ascend; the build stops at this row");
        break;
      case genere::cartello:
        fuori_ordine(r, q, dopo(),
                     "indicator signs take their text slots in row order, from slot 80 down, so "
                     "this one comes after a sign farther along");
        break;
      case genere::montagna:
        fuori_ordine(r, q, dopo(),
                     "each section is set against the one before it, so this one becomes type 3");
        break;
      case genere::curva:
        fuori_ordine(
            r, q, "at " + metri(p) + " begins before the curve before it ends, at " + metri(q.fine),
            fine <= q.fine ? "the build bends nothing for it"
                           : "the build bends it only from " + metri(q.fine));
        break;
      default:
        break;
    }
  }

  void posizioni(const valori_riga& r) {
    // A row without a whole position leaves prima untouched, so the next row is still compared
    // with the last row that had one.
    if (!intero(r, 0)) return;
    const std::int64_t p = r[0];
    std::int64_t fine = p;
    if (r.g == genere::curva) {
      if (!intero(r, 1)) return;
      fine = p + r[1];
    }
    const auto g = static_cast<std::size_t>(r.g);
    // prima holds a slot only for kinds up to stazione. Any kind numbered above it is not tracked
    // for order.
    if (g >= prima.size()) return;
    // The check runs before prima[g] is replaced, so it sees the earlier row.
    if (prima[g] && fuori_posto(r.g, p, *prima[g])) fuori_posto_detto(r, p, fine, *prima[g]);
    prima[g] = precedente{r.indice, p, fine};
  }

  void tagliato(const valori_riga& v, std::size_t k, std::string messaggio, std::string consiglio) {
    const riga_letta r = l.righe[v.indice];
    auto d = avviso(model::w_valore_tagliato, l, riga(r), r.item[k].dove, std::move(messaggio));
    aiuto(d, consiglio);
    out.push_back(std::move(d));
  }

  // The item of row r whose value the package cannot hold as written, or 0
  // for none (item 0, the position, is never cut).
  std::size_t tagliato_in(const valori_riga& r) const {
    switch (r.g) {
      case genere::pendenza:
        // Gradients go into a byte with 100 added, so -100 to 155 fit. Gradient 160 gives 260 and
        // is reported as ((260) & 255) - 100 = -96.
        return intero(r, 1) && (r[1] + 100 < 0 || r[1] + 100 > 255) ? 1 : 0;
      case genere::aderenza:
        return intero(r, 1) && (r[1] < 0 || r[1] > 255) ? 1 : 0;
      case genere::velocita: {
        if (!intero(r, 1)) return 0;
        // The speed is divided by 5 and passed through model::R. Only a result from 0 to 255 fits
        // the byte.
        const std::int64_t passi = model::R(static_cast<double>(r[1]) / 5.0);
        return passi < 0 || passi > 255 ? 1 : 0;
      }
      case genere::abbattimento:
        // Only values above 32767 count here.
        return intero(r, 1) && r[1] > std::numeric_limits<std::int16_t>::max() ? 1 : 0;
      case genere::rallentamento:
        return intero(r, 1) && (r[1] < std::numeric_limits<std::int16_t>::min() ||
                                r[1] > std::numeric_limits<std::int16_t>::max())
                   ? 1
                   : 0;
      case genere::montagna: {
        if (!intero(r, 2)) return 0;
        // Types above 10 lose 10 for their markers, so 11 to 265 fit. Type 270 gives 260, and the
        // package holds 260 & 255 = 4.
        const std::int64_t tipo = r[2] > 10 ? r[2] - 10 : r[2];
        return tipo < 0 || tipo > 255 ? 2 : 0;
      }
      default:
        return 0;
    }
  }

  // The warning for item k of row r, cut to its field (`tagliato_in`).
  [[gnu::noinline]] void tagliato_detto(const valori_riga& r, std::size_t k) {
    // r[k] is read only after tagliato_in returned k, which required intero(r, k).
    const std::int64_t v = r[k];
    switch (r.g) {
      case genere::pendenza:
        tagliato(r, k,
                 "gradient " + std::to_string(v) +
                     " does not fit its byte: the package holds the gradient " +
                     std::to_string(((v + 100) & 255) - 100),
                 "gradients from -100 to 155 are stored as written");
        break;
      case genere::aderenza:
        tagliato(r, k,
                 "adhesion " + std::to_string(v) + " is cut to its low 8 bits: the package holds " +
                     std::to_string(v & 255),
                 "adhesion values from 0 to 255 are stored as written");
        break;
      case genere::velocita:
        tagliato(r, k,
                 "speed limit " + std::to_string(v) + " km/h is " +
                     std::to_string(model::R(static_cast<double>(v) / 5.0)) +
                     " in steps of 5 km/h, outside its byte: the build stops with code 25 where it "
                     "stores it",
                 "speed limits from 0 to 1277 km/h fit");
        break;
      case genere::abbattimento:
        tagliato(r, k,
                 "code value " + std::to_string(v) + " is cut to 16 bits: the package holds " +
                     std::to_string(static_cast<std::int16_t>(v & 0xFFFF)),
                 "code values up to 32767 are stored as written");
        break;
      case genere::rallentamento:
        tagliato(r, k,
                 "slowdown speed " + std::to_string(v) + " is cut to 16 bits: the package holds " +
                     std::to_string(static_cast<std::int16_t>(v & 0xFFFF)),
                 "speeds from -32768 to 32767 are stored as written");
        break;
      case genere::montagna:
        tagliato(r, k,
                 "section type " + std::to_string(v) +
                     " is cut to its low 8 bits: the package holds type " +
                     std::to_string((v > 10 ? v - 10 : v) & 255),
                 "types 0 to 10, and 11 to 265 with markers, are stored as written");
        break;
      default:
        break;
    }
  }

  void valori(const valori_riga& r) {
    // k is 0 when nothing is cut, since item 0 is never returned as cut.
    if (const std::size_t k = tagliato_in(r); k != 0) tagliato_detto(r, k);
  }
};

}  // namespace

void avvisi_ordine(const lettura& l, const esito_forma& f, std::vector<model::diagnostica>& out) {
  // Every kind starts with no earlier row.
  ordine o{l, f, out, {}};
  // The kinds whose order or values matter, a bit each; the rest are passed by.
  constexpr auto bit = [](genere g) { return std::uint32_t{1} << static_cast<unsigned>(g); };
  constexpr std::uint32_t giudicati =
      bit(genere::velocita) | bit(genere::aderenza) | bit(genere::pendenza) |
      bit(genere::stazione) | bit(genere::cartello) | bit(genere::montagna) | bit(genere::curva) |
      bit(genere::abbattimento) | bit(genere::rallentamento);
  const auto& righe = l.registro.righe;
  for (std::size_t ri = 0; ri < righe.size(); ++ri) {
    const unsigned g = righe[ri].genere;
    // Kinds numbered 32 or above are skipped before the shift, which would go past the mask's
    // width. Rows that f does not mark pulita are skipped too.
    if (g >= 32 || ((giudicati >> g) & 1) == 0 || !f.pulita[ri]) continue;
    const valori_riga r = valori_di(l, ri);
    // Order and values are judged independently. A row gets a warning from each when both apply.
    o.posizioni(r);
    o.valori(r);
  }
}

}  // namespace checks::avvisi
