#include "contenitori/tratti.hpp"

#include <algorithm>

namespace contenitori {

void tratti::metti(std::int64_t a, std::int64_t b, std::optional<std::size_t> valore) {
  a = std::max<std::int64_t>(a, 0);
  b = std::min<std::int64_t>(b, nessuno);
  if (a >= b) return;
  const std::uint32_t n =
      valore && *valore < nessuno ? static_cast<std::uint32_t>(*valore) : nessuno;
  const auto da = static_cast<std::uint32_t>(a), fino = static_cast<std::uint32_t>(b);
  if (!per_cella_in_uso_ && (tratti_.empty() || da >= tratti_.back().da)) {
    // At or after the start of the last run, which holds none: the runs
    // before it stay as they are.
    if (!tratti_.empty() && tratti_.back().da == da) tratti_.pop_back();
    const bool stessa = !tratti_.empty() && tratti_.back().valore == n;
    if (!stessa && !(tratti_.empty() && n == nessuno)) tratti_.push_back({da, n});
    if (n != nessuno) tratti_.push_back({fino, nessuno});
    return;
  }
  if (!per_cella_in_uso_) {
    // Out of order: every cell the runs reach, a word each.
    per_cella_in_uso_ = true;
    for (std::size_t k = 0; k + 1 < tratti_.size(); ++k) {
      if (per_cella_.size() < tratti_[k + 1].da) per_cella_.resize(tratti_[k + 1].da, nessuno);
      std::fill(per_cella_.begin() + tratti_[k].da, per_cella_.begin() + tratti_[k + 1].da,
                tratti_[k].valore);
    }
    tratti_.clear();
  }
  if (per_cella_.size() < fino) per_cella_.resize(fino, nessuno);
  std::fill(per_cella_.begin() + da, per_cella_.begin() + fino, n);
}

std::optional<std::size_t> tratti::cercata(std::int64_t cella, std::size_t& da) const {
  if (cella < 0 || cella >= nessuno) return std::nullopt;
  const auto c = static_cast<std::uint32_t>(cella);
  std::uint32_t n = nessuno;
  if (per_cella_in_uso_) {
    if (c < per_cella_.size()) n = per_cella_[c];
  } else if (nel_tratto(da + 1, cella)) {
    ++da;  // the next run, on a walk in order
  } else {
    // The last run that starts at or before the cell, searched for from
    // `da` on, or from the first run where the cell lies before `da`.
    const std::size_t da_qui = da < tratti_.size() && tratti_[da].da <= c ? da : 0;
    const auto dopo =
        std::upper_bound(tratti_.begin() + static_cast<std::ptrdiff_t>(da_qui), tratti_.end(), c,
                         [](std::uint32_t x, const tratto& t) { return x < t.da; });
    da = static_cast<std::size_t>(dopo - tratti_.begin());
    da = da == 0 ? tratti_.size() : da - 1;  // none starts at or before it
  }
  if (!per_cella_in_uso_ && da < tratti_.size()) n = tratti_[da].valore;
  if (n == nessuno) return std::nullopt;
  return std::size_t{n};
}

}  // namespace contenitori
