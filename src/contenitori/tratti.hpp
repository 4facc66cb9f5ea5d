// Which value each cell of a table holds, for values spread forward over the
// cells in runs (each value's cells right after the cells of the value
// before): kept as runs, one appended for each value, not a word per cell.
// Written anywhere else, the record becomes a word per cell from then on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace contenitori {

class tratti {
 public:
  // Cells a to b − 1 hold `valore` (none: they hold no value). Cells and
  // values are numbered in 32 bits; a value from UINT32_MAX on counts as none.
  void metti(std::int64_t a, std::int64_t b, std::optional<std::size_t> valore);
  // The value cell `cella` holds. `da` holds where the last look-up ended,
  // and the search goes on from there: a walk over the runs once for a whole
  // pass in order; a search where it goes back.
  std::optional<std::size_t> di(std::int64_t cella, std::size_t& da) const {
    // Mostly the run the last look-up ended in; else found, and `da` with it.
    if (per_cella_in_uso_ || !nel_tratto(da, cella)) return cercata(cella, da);
    if (tratti_[da].valore == nessuno) return std::nullopt;
    return std::size_t{tratti_[da].valore};
  }

 private:
  static constexpr std::uint32_t nessuno = UINT32_MAX;
  // Whether run k holds the cell: it starts at or before it, the next run after it.
  bool nel_tratto(std::size_t k, std::int64_t cella) const {
    return k < tratti_.size() && cella >= tratti_[k].da &&
           (k + 1 == tratti_.size() || cella < tratti_[k + 1].da);
  }
  std::optional<std::size_t> cercata(std::int64_t cella, std::size_t& da) const;
  struct tratto {
    std::uint32_t da;      // its first cell; it runs up to the next run's first
    std::uint32_t valore;  // nessuno: the cells hold no value
  };
  // Ordered by first cell; the last run, when there is one, holds none and
  // goes on to every cell after it.
  std::vector<tratto> tratti_;
  std::vector<std::uint32_t> per_cella_;  // in use once a run came out of order
  bool per_cella_in_uso_ = false;
};

}  // namespace contenitori
