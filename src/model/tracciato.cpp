#include "model/tracciato.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "model/portabile.hpp"
#include "model/punto_piano.hpp"
#include "model/scrittore_byte.hpp"

namespace model {
namespace {

constexpr std::size_t byte_reale = 10;  // tag and float

// One computed value where the chunk holds it: the tag (5) is already in
// place before it, put there once when the chunk was made.
inline void metti_valore(std::uint8_t* p, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  metti_le64(p + 2, u);
}

// A float as ±m·2^e, m a whole number below 2^53.
struct scomposto {
  std::uint64_t m;
  int e;
};
scomposto scomponi(double v) {
  const std::uint64_t u = model::bit_cast<std::uint64_t>(v);
  const int campo = static_cast<int>((u >> 52) & 0x7ff);
  const std::uint64_t frazione = u & ((std::uint64_t{1} << 52) - 1);
  if (campo == 0) return {frazione, -1074};
  return {frazione | (std::uint64_t{1} << 52), campo - 1075};
}

// On a straight stretch each point is the one before it plus the difference
// of the two before that. When every one of those sums is exact, the
// difference never changes and point j is a1 + j·d, exactly. That holds for
// points 1 to k when a1 and d are whole multiples of one power of two 2^g and
// every a1 + j·d stays below 2^53 of it in size: then each sum is a float
// itself, as long as it stays finite. Returns how many of the next n points
// are such (0: none known to be, the points are then computed one by one).
std::int64_t punti_esatti(double a1, double d, std::int64_t n) {
  if (!std::isfinite(a1) || !std::isfinite(d) || std::fabs(d) > 0x1p1000) return 0;
  if (d == 0) {
    // +0: every point is a1 + 0. −0 comes only after −0 and +0, and is
    // followed by a different difference: one by one.
    return std::signbit(d) ? 0 : n;
  }
  const scomposto sd = scomponi(d);
  const int qd = sd.e + std::countr_zero(sd.m);
  int g = qd;
  scomposto sa{0, 0};
  if (a1 != 0) {
    sa = scomponi(a1);
    g = std::min(g, sa.e + std::countr_zero(sa.m));
  }
  // Below 2^53 of 2^970, every such sum is below 2^1023: none can overflow
  // (where the plain step goes on from infinity to NaN).
  if (g > 970) return 0;
  // Both as whole multiples of 2^g, within 62 bits.
  auto intero = [g](scomposto s, double v, std::int64_t& out) {
    if (s.m == 0) {
      out = 0;
      return true;
    }
    const int zeri = std::countr_zero(s.m);
    const std::uint64_t dispari = s.m >> zeri;
    const int spinta = s.e + zeri - g;  // g is at most the lowest bit's power: not negative
    if (std::bit_width(dispari) + spinta > 62) return false;
    const auto assoluto = static_cast<std::int64_t>(dispari << spinta);
    out = std::signbit(v) ? -assoluto : assoluto;
    return true;
  };
  std::int64_t a = 0, di = 0;
  if (!intero(sa, a1, a) || !intero(sd, d, di)) return 0;
  constexpr std::int64_t limite = std::int64_t{1} << 53;
  // a + j·di moves one way: within the limit at j = 1 and at j = k, it is
  // within it all along.
  if (a + di >= limite || a + di <= -limite) return 0;
  const std::int64_t k = di > 0 ? (limite - 1 - a) / di : (limite - 1 + a) / -di;
  return std::min(n, k);
}

// Points 1 to k of a straight stretch whose sums are all exact, each at
// `p` + 10·(j − 1): four chains a step of 4·d apart, none waiting on the
// others. The last two points come back in a2 and a1.
void punti_dritti(double& a2, double& a1, double d, std::int64_t k, std::uint8_t* p) {
  double v[4];
  v[0] = a1 + d;
  v[1] = v[0] + d;
  v[2] = v[1] + d;
  v[3] = v[2] + d;
  const double d4 = 4 * d;
  double prec2 = a2, prec1 = a1;  // the two points before v[0]
  std::int64_t j = 0;
  for (; j + 4 <= k; j += 4) {
    for (std::size_t l = 0; l < 4; ++l)
      metti_valore(p + byte_reale * (static_cast<std::size_t>(j) + l), v[l]);
    prec2 = v[2];
    prec1 = v[3];
    for (double& x : v) x += d4;
  }
  const auto resto = static_cast<std::size_t>(k - j);
  for (std::size_t l = 0; l < resto; ++l)
    metti_valore(p + byte_reale * (static_cast<std::size_t>(j) + l), v[l]);
  if (resto >= 2) {
    a2 = v[resto - 2];
    a1 = v[resto - 1];
  } else if (resto == 1) {
    a2 = prec1;
    a1 = v[0];
  } else {
    a2 = prec2;
    a1 = prec1;
  }
}

}  // namespace

// As many points as are exact from here are computed at once, the others
// one by one until they are.
void dritto(double& a2, double& a1, std::int64_t n, std::uint8_t* p) {
  while (n > 0) {
    const double d = a1 - a2;
    std::int64_t k = punti_esatti(a1, d, n);
    if (k > 0) {
      punti_dritti(a2, a1, d, k, p);
    } else {
      k = std::min<std::int64_t>(n, 8);
      for (std::int64_t j = 0; j < k; ++j) {
        const double x = a1 + (a1 - a2);
        metti_valore(p + byte_reale * static_cast<std::size_t>(j), x);
        a2 = a1;
        a1 = x;
      }
    }
    p += byte_reale * static_cast<std::size_t>(k);
    n -= k;
  }
}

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
  if (d == nullptr) return;
  // Every value in the chunk is a float: its tags are put in once.
  blocco_ = model::make_unique_for_overwrite<std::uint8_t[]>(2 * byte_reale * punti_blocco);
  for (std::size_t i = 0; i < 2 * punti_blocco; ++i) {
    metti_le16(blocco_.get() + byte_reale * i, static_cast<std::uint16_t>(tipo_valore::reale));
  }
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

// The next n points of a curve turned by k, from `px` and `py` in the chunk.
// The two points before the next one are carried in registers, and each
// value is stored as it comes: the stores go alongside the additions, whose
// chain is what takes the time.
void tracciato::curva(std::int64_t n, double k, std::uint8_t* px, std::uint8_t* py) {
  coda_piano c{x2_, y2_, x1_, y1_};
  for (std::int64_t j = 0; j < n; ++j) {
    punto_successivo(c, k, true);
    metti_valore(px, c.x1);
    metti_valore(py, c.y1);
    px += byte_reale;
    py += byte_reale;
  }
  x2_ = c.x2;
  y2_ = c.y2;
  x1_ = c.x1;
  y1_ = c.y1;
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
    // The points up to the chunk's end, each coordinate at its place there;
    // a straight stretch is done one coordinate at a time.
    const std::int64_t fino =
        std::min(ultimo, primo_blocco_ + static_cast<std::int64_t>(punti_blocco) - 1);
    const std::int64_t n = fino + 1 - calcolati_;
    std::uint8_t* px =
        blocco_.get() + byte_reale * static_cast<std::size_t>(calcolati_ - primo_blocco_);
    std::uint8_t* py = px + byte_reale * punti_blocco;
    if (curvo) {
      curva(n, k, px, py);
    } else {
      dritto(x2_, x1_, n, px);
      dritto(y2_, y1_, n, py);
    }
    calcolati_ = fino + 1;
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
