// Where a row and its items lie in a scenario text, for diagnostics: the
// row read again from its keyword the way the compilers read it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "model/stato.hpp"
#include "reader/testo.hpp"

namespace reader {

// The last item the compiler read (for a failed read: the item at fault).
constexpr int ultimo_item = -1;

// From `inizio` to the end of the line holding byte `letto - 1` (the last
// byte read of the row), without the line end.
inline model::intervallo estensione_riga(std::string_view b, std::size_t inizio,
                                         std::size_t letto) {
  const std::size_t a = std::min(inizio, b.size());
  std::size_t z = std::min(std::max(letto, a), b.size());
  if (z > a && (b[z - 1] == '\n' || b[z - 1] == '\r')) {
    --z;
    if (z > a && b[z] == '\n' && b[z - 1] == '\r') --z;
  } else {
    while (z < b.size() && b[z] != '\r' && b[z] != '\n') ++z;
  }
  return {a, z};
}

// The k-th item after the keyword that starts at `parola` (0: the keyword).
inline model::intervallo item_della_riga(std::string_view b, std::size_t parola, int k) {
  if (parola >= b.size()) return {b.size(), b.size()};
  lettore l(b.substr(parola));
  std::string w;
  l.leggi_stringa(w);
  for (int i = 0; i < k; ++i) {
    if (l.fine()) return {b.size(), b.size()};
    std::int64_t v;
    l.leggi_numero(std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max(), v);
  }
  return {parola + l.inizio_ultimo(), parola + l.fine_ultimo()};
}

// The row whose keyword starts at `parola`, up to the line of its first
// value, and that value, read at `primo`: what records a cell's owner.
inline model::riga_sorgente riga_e_primo(std::string_view b, model::testo_sorgente t,
                                         std::size_t parola, model::intervallo primo) {
  return {t, estensione_riga(b, parola, primo.fine), primo};
}

// A row's whole-number values, read in order, and where the first of them
// lies. False at the first value that cannot be read.
inline bool leggi_valori(lettore& r, std::span<std::int32_t> v, model::intervallo& primo) {
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (!r.leggi(v[k])) return false;
    if (k == 0) primo = r.ultimo();
  }
  return true;
}

// The message and help of a read failure (code 25) at the item of `d` in
// `testo`: a row cut short, or a value that does not fit its field, named
// from the table of row kinds.
void parla_di_lettura(model::diagnostica& d, std::string_view testo);

}  // namespace reader
