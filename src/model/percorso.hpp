// The track cells: one cell for every 50 m of route, from the origin to
// 7000 m beyond the route's end, cells 0 to D with D = R((L + 7000) / 50).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/arrotonda.hpp"

namespace model {

// Kinds of point item a cell can hold.
enum elemento_cella : std::uint8_t {
  el_nessuno = 0,
  el_segnale = 1,
  el_fine_rallentamento = 2,
  el_inizio_rallentamento = 3,
  el_avviso_rallentamento = 4,
  el_zona_avviso = 5,
  el_indicatore_vmax = 6,
  el_fermata = 10,
  el_montagna = 11,
  el_abbattimento = 12,
  el_abbattimento_nullo = 13,
  el_cartello = 14,
};

struct cella {
  std::uint8_t elemento = 0;
  std::int16_t dato1 = 0;
  std::int16_t dato2 = 0;
  std::int16_t dato3 = 0;
  std::int16_t dato4 = 0;
  std::uint8_t tempo_segnale = 0;
  std::uint8_t preavviso = 0;
  std::uint8_t montagna = 0;
  std::uint8_t velocita = 0;
  std::uint8_t pendenza = 0;
  std::uint8_t aderenza = 0;

  // A cell is free for a point item when it is empty or holds a mountain
  // marker, the one item later items may replace.
  bool libera() const { return elemento == el_nessuno || elemento == el_montagna; }
  bool operator==(const cella&) const = default;
};

// The last cell index for a route length L.
inline std::int64_t ultima_cella_per(std::int64_t lunghezza) {
  return R(static_cast<double>(lunghezza + 7000) / 50.0);
}

class percorso {
 public:
  bool esiste() const { return esiste_; }
  // Creates the table with cells 0 to d, every field 0, discarding any content.
  void crea(std::int64_t d) {
    celle_.assign(static_cast<std::size_t>(d + 1), cella{});
    d_ = d;
    esiste_ = true;
  }
  // The last index D.
  std::int64_t D() const { return d_; }
  bool valida(std::int64_t i) const { return esiste_ && i >= 0 && i <= d_; }
  // Cell i, or nullptr when i is outside 0..D: nothing outside is read or written.
  cella* at(std::int64_t i) {
    if (!valida(i)) return nullptr;
    cella& c = celle_[static_cast<std::size_t>(i)];
    if (annullamento_) annullamento_->annota(static_cast<std::size_t>(i), c);
    return &c;
  }
  // Cells a to b − 1 that lie in 0..D, handed out together for writing
  // (each copied into the journal as `at` does); empty when none does.
  std::span<cella> tratto(std::int64_t a, std::int64_t b) {
    const std::int64_t da = std::max<std::int64_t>(a, 0);
    const std::int64_t fino = std::min(b, d_ + 1);
    if (!esiste_ || da >= fino) return {};
    const auto primo = static_cast<std::size_t>(da), n = static_cast<std::size_t>(fino - da);
    const std::span<cella> t = std::span<cella>(celle_).subspan(primo, n);
    if (annullamento_) annullamento_->annota(primo, t);
    return t;
  }
  // The index of a cell handed out by `at` or `tratto`.
  std::int64_t indice(const cella& c) const { return &c - celle_.data(); }
  const cella* at(std::int64_t i) const {
    return valida(i) ? &celle_[static_cast<std::size_t>(i)] : nullptr;
  }
  // Outside the table a cell is never free.
  bool libera(std::int64_t i) const {
    const cella* c = at(i);
    return c != nullptr && c->libera();
  }
  std::uint8_t elemento(std::int64_t i) const {
    const cella* c = at(i);
    return c ? c->elemento : 0;
  }
  const std::vector<cella>& celle() const { return celle_; }

  // While an undo record is given, every cell handed out for writing is first
  // copied into it, so that what one row did can be undone (the check's
  // reading past a row that stops a text); nullptr ends the record.
  // The record keeps runs of consecutive cells, each as it was when it was
  // handed out, in that order.
  struct annullamento {
    struct tratto {
      std::size_t primo, n;
    };
    std::vector<tratto> tratti;
    std::vector<cella> prima;  // the cells of every run, one run after the other
    void clear() {
      tratti.clear();
      prima.clear();
    }
    // Cell `indice` as it is now.
    void annota(std::size_t indice, const cella& c) {
      tratti.push_back({indice, 1});
      prima.push_back(c);
    }
    // Cells from index `primo` as they are now, copied at once.
    void annota(std::size_t primo, std::span<const cella> celle) {
      tratti.push_back({primo, celle.size()});
      const std::size_t n = prima.size();
      prima.resize(n + celle.size());
      std::copy(celle.begin(), celle.end(), prima.begin() + static_cast<std::ptrdiff_t>(n));
    }
  };
  void annota_in(annullamento* g) { annullamento_ = g; }
  // Puts back the cells as the journal found them, the latest change first.
  void ripristina(const annullamento& g) {
    std::size_t fine = g.prima.size();
    for (auto it = g.tratti.rbegin(); it != g.tratti.rend(); ++it) {
      fine -= it->n;
      if (it->primo + it->n <= celle_.size()) {
        std::copy_n(g.prima.begin() + static_cast<std::ptrdiff_t>(fine), it->n,
                    celle_.begin() + static_cast<std::ptrdiff_t>(it->primo));
      }
    }
  }

 private:
  annullamento* annullamento_ = nullptr;
  std::vector<cella> celle_;
  std::int64_t d_ = -1;
  bool esiste_ = false;
};

}  // namespace model
