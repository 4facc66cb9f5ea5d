// The lines of a text, found once: where each begins and ends. CR LF, a lone
// LF and a lone CR each end one, as for the item reader. Every line, column
// and row end the tools show is a look-up here, never a walk from the
// text's first byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace reader {

struct linee_testo {
  std::vector<std::size_t> inizio;  // first byte of each line
  std::vector<std::size_t> fine;    // its line end (or the end of the text)

  linee_testo() : inizio{0}, fine{0} {}
  explicit linee_testo(std::string_view t) {
    std::size_t i = 0;
    inizio.push_back(0);
    while (i < t.size()) {
      const char c = t[i];
      if (c == '\r' || c == '\n') {
        fine.push_back(i);
        i += (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
        inizio.push_back(i);
      } else {
        ++i;
      }
    }
    fine.push_back(t.size());
  }

  // The 0-based line that holds byte `offset` (an offset past the text: its
  // last line).
  std::size_t di(std::size_t offset) const {
    auto it = std::upper_bound(inizio.begin(), inizio.end(), offset);
    return static_cast<std::size_t>(it - inizio.begin()) - 1;
  }
  std::size_t numero() const { return inizio.size(); }
};

}  // namespace reader
