// The lines of a text, found once: where each begins and ends. CR LF, a lone
// LF and a lone CR each end one, as for the item reader. Every line, column
// and row end the tools show is a look-up here, never a walk from the
// text's first byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace reader {

struct linee_testo {
  std::vector<std::size_t> inizio;  // first byte of each line
  std::vector<std::size_t> fine;    // its line end (or the end of the text)

  linee_testo() : inizio{0}, fine{0} {}
  explicit linee_testo(std::string_view t) {
    // The next LF and the next CR, each found with memchr and kept until
    // passed: every byte is searched through once for each of the two.
    auto cerca = [&](char c, std::size_t da) {
      const void* q = da < t.size() ? std::memchr(t.data() + da, c, t.size() - da) : nullptr;
      return q ? static_cast<std::size_t>(static_cast<const char*>(q) - t.data()) : t.size();
    };
    // Room taken at once for lines of 16 bytes on average, so that the
    // tables of a usual text are not copied as they grow (a table's pages
    // are only taken from the system as they are written).
    inizio.reserve(t.size() / 16 + 2);
    fine.reserve(t.size() / 16 + 2);
    std::size_t lf = cerca('\n', 0), cr = cerca('\r', 0);
    inizio.push_back(0);
    for (;;) {
      const std::size_t i = std::min(lf, cr);
      if (i >= t.size()) break;
      fine.push_back(i);
      const std::size_t dopo = (i == cr && i + 1 < t.size() && t[i + 1] == '\n') ? i + 2 : i + 1;
      inizio.push_back(dopo);
      if (lf < dopo) lf = cerca('\n', dopo);
      if (cr < dopo) cr = cerca('\r', dopo);
    }
    fine.push_back(t.size());
  }

  // The 0-based line that holds byte `offset` (an offset past the text: its
  // last line).
  std::size_t di(std::size_t offset) const {
    auto it = std::upper_bound(inizio.begin(), inizio.end(), offset);
    return static_cast<std::size_t>(it - inizio.begin()) - 1;
  }
  // The same for offsets asked for mostly in text order: `da` holds the line
  // of the last look-up, and the search goes on from there (a walk over the
  // lines once for a whole pass in order; a search where it goes back).
  std::size_t di_da(std::size_t offset, std::size_t& da) const {
    if (da >= inizio.size() || inizio[da] > offset) {
      da = di(offset);
    } else {
      while (da + 1 < inizio.size() && inizio[da + 1] <= offset) ++da;
    }
    return da;
  }
  std::size_t numero() const { return inizio.size(); }
};

}  // namespace reader
