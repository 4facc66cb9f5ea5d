#include "model/tracciato.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "model/scrittore_byte.hpp"

namespace model {
namespace {

constexpr std::size_t byte_reale = 10;  // tag and float

// One computed value as the file holds it: tag 5 and the float.
inline void metti_reale(std::uint8_t* p, double v) {
  metti_le16(p, static_cast<std::uint16_t>(tipo_valore::reale));
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  metti_le64(p + 2, u);
}

}  // namespace

void piano_in_memoria::scrivi_a(std::uint64_t offset, const std::uint8_t* dati, std::size_t n) {
  const auto fine = static_cast<std::size_t>(offset) + n;
  if (byte.size() < fine) byte.resize(fine);
  std::memcpy(byte.data() + offset, dati, n);
}

void tracciato::crea(std::int64_t m, destinazione_piano* d) {
  *this = tracciato{};
  m_ = m;
  esiste_ = true;
  destinazione_ = d;
  // A complete plan computes points 2 to M − 2: the second half starts
  // after the first half of that plan.
  inizio_y_ = byte_meta_piano(m, m - 1);
  if (d != nullptr) blocco_ = std::make_unique_for_overwrite<std::uint8_t[]>(2 * byte_reale * punti_blocco);
}

void tracciato::punti_iniziali() {
  calcolati_ = 2;
  x2_ = 0;
  y2_ = 0;
  x1_ = 0;
  y1_ = 1;
  primo_blocco_ = 2;
  if (destinazione_ == nullptr) return;
  // Tag 2 and the 16-bit integer: x 0, 0 and y 0, 1.
  static constexpr std::uint8_t x[] = {2, 0, 0, 0, 2, 0, 0, 0};
  static constexpr std::uint8_t y[] = {2, 0, 0, 0, 2, 0, 1, 0};
  destinazione_->scrivi_a(0, x, sizeof x);
  destinazione_->scrivi_a(inizio_y_, y, sizeof y);
}

void tracciato::avanza(std::int64_t ultimo, double k, bool curvo) {
  ultimo = std::min(ultimo, m_ - 2);
  if (calcolati_ < 2 || ultimo < calcolati_) return;
  // Consecutive stretches of the same kind are one in the recipe.
  if (!ricetta_.empty() && ricetta_.back().curvo == curvo && ricetta_.back().k == k) {
    ricetta_.back().ultimo = ultimo;
  } else {
    ricetta_.push_back({ultimo, k, curvo});
  }
  calcola(ultimo, k, curvo);
}

// The points up to `ultimo`, within the chunk being filled. The two points
// before the next one are carried in registers, and each value is packed as
// it comes: the stores go alongside the additions, whose chain is what takes
// the time.
template <bool curvo>
void tracciato::calcola_blocco(std::int64_t ultimo, double k) {
  double x2 = x2_, y2 = y2_, x1 = x1_, y1 = y1_;
  std::uint8_t* px = blocco_.get() + byte_reale * static_cast<std::size_t>(calcolati_ - primo_blocco_);
  std::uint8_t* py = px + byte_reale * punti_blocco;
  for (std::int64_t j = calcolati_; j <= ultimo; ++j) {
    const double dx = x1 - x2, dy = y1 - y2;
    double x, y;
    if constexpr (curvo) {
      x = x1 + (dx + k * dy);
      y = y1 + (dy - k * dx);
    } else {
      x = x1 + dx;
      y = y1 + dy;
    }
    metti_reale(px, x);
    metti_reale(py, y);
    px += byte_reale;
    py += byte_reale;
    x2 = x1;
    y2 = y1;
    x1 = x;
    y1 = y;
  }
  x2_ = x2;
  y2_ = y2;
  x1_ = x1;
  y1_ = y1;
  calcolati_ = ultimo + 1;
}

void tracciato::calcola(std::int64_t ultimo, double k, bool curvo) {
  // Points that go nowhere are not computed: the recipe is what a later
  // writing computes them from, and only how far they reach is kept.
  if (destinazione_ == nullptr || !blocco_) {
    calcolati_ = std::max(calcolati_, ultimo + 1);
    return;
  }
  while (calcolati_ <= ultimo) {
    if (calcolati_ - primo_blocco_ == static_cast<std::int64_t>(punti_blocco)) scarica();
    const std::int64_t fino = std::min(ultimo, primo_blocco_ + static_cast<std::int64_t>(punti_blocco) - 1);
    if (curvo) {
      calcola_blocco<true>(fino, k);
    } else {
      calcola_blocco<false>(fino, k);
    }
  }
}

// Hands the chunk on: its x values into the first half, its y values into
// the second.
void tracciato::scarica() {
  const std::int64_t n = calcolati_ - primo_blocco_;
  if (n > 0 && destinazione_ != nullptr) {
    const std::size_t byte = byte_reale * static_cast<std::size_t>(n);
    const std::uint64_t offset = offset_punto(primo_blocco_);
    destinazione_->scrivi_a(offset, blocco_.get(), byte);
    destinazione_->scrivi_a(inizio_y_ + offset, blocco_.get() + byte_reale * punti_blocco, byte);
  }
  primo_blocco_ = calcolati_;
}

// The empty points after the last one computed, in both halves.
void tracciato::vuoti() {
  static constexpr std::array<std::uint8_t, 16384> zeri{};
  std::uint64_t da = offset_punto(calcolati_);
  std::uint64_t resto = 2 * static_cast<std::uint64_t>(m_ + 1 - calcolati_);
  while (resto > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(resto, zeri.size()));
    destinazione_->scrivi_a(da, zeri.data(), n);
    destinazione_->scrivi_a(inizio_y_ + da, zeri.data(), n);
    da += n;
    resto -= n;
  }
}

void tracciato::completa() {
  if (!esiste_ || destinazione_ == nullptr) return;
  scarica();
  if (inizio_y_ == byte_meta_piano(m_, calcolati_)) {
    vuoti();
  } else {
    // The plan stopped early: its second half starts where this many
    // points put it.
    destinazione_->ricomincia();
    riscrivi(*destinazione_);
  }
  // The file is whole: nothing more goes to it.
  destinazione_ = nullptr;
  blocco_.reset();
}

// The points again, with the same operations in the same order.
void tracciato::riscrivi(destinazione_piano& d) const {
  if (!esiste_) return;
  tracciato t;
  t.crea(m_, &d);
  t.inizio_y_ = byte_meta_piano(m_, calcolati_);
  if (calcolati_ >= 2) {
    t.punti_iniziali();
    for (const tratto& r : ricetta_) t.calcola(r.ultimo, r.k, r.curvo);
  }
  t.scarica();
  t.vuoti();
}

}  // namespace model
