#include "checks/diagnostica.hpp"

#include <cstdlib>
#include <utility>

#include "model/codici.hpp"

namespace checks {

std::string_view forma_messaggio(std::int32_t codice) {
  if (codice == 0) return "";
  const model::voce_codice* v = model::voce(static_cast<model::codice>(codice));
  return v ? v->messaggio : "unknown code";
}

std::optional<std::string> progressiva_km(const model::tabella_stazioni& t,
                                          std::int64_t posizione) {
  // The reference at the greatest position not beyond this one, in slot order.
  const model::voce_stazione* scelta = nullptr;
  for (int slot :
       {model::voce_progressiva_tre, model::voce_progressiva_due, model::voce_progressiva_uno}) {
    const model::voce_stazione& v = t[slot];
    if (v.valore1 == 0 && v.valore2 == 0 && v.valore3 == 0) continue;
    if (v.valore1 <= posizione && (!scelta || v.valore1 > scelta->valore1)) scelta = &v;
  }
  if (!scelta) return std::nullopt;
  // The stored value carries 100 more where the flag is 1.
  std::int64_t k = static_cast<std::int64_t>(scelta->valore2) - (scelta->valore3 == 1 ? 100 : 0) +
                   (posizione - scelta->valore1);
  std::string segno = k < 0 ? "-" : "";
  std::int64_t a = std::llabs(k);
  std::string m = std::to_string(a % 1000);
  return segno + std::to_string(a / 1000) + "+" + std::string(3 - m.size(), '0') + m;
}

std::optional<std::int64_t> metro_di_km(const model::tabella_stazioni& t, std::int64_t km) {
  // Each reference holds from its route metre to the next one's: the km post
  // there is the route metre plus its offset.
  const model::voce_stazione* r[3] = {};
  std::size_t n = 0;
  for (int slot :
       {model::voce_progressiva_uno, model::voce_progressiva_due, model::voce_progressiva_tre}) {
    const model::voce_stazione& v = t[slot];
    if (v.valore1 == 0 && v.valore2 == 0 && v.valore3 == 0) continue;
    r[n++] = &v;
  }
  // In route order (three at most: sorted by insertion).
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j > 0 && r[j]->valore1 < r[j - 1]->valore1; --j)
      std::swap(r[j], r[j - 1]);
  }
  std::optional<std::int64_t> trovato;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t scarto =
        static_cast<std::int64_t>(r[i]->valore2) - (r[i]->valore3 == 1 ? 100 : 0) - r[i]->valore1;
    const std::int64_t m = km - scarto;
    if (m < 0 || m < r[i]->valore1 || (i + 1 < n && m >= r[i + 1]->valore1)) continue;
    if (trovato) return std::nullopt;  // two places bear that km post
    trovato = m;
  }
  return trovato;
}

}  // namespace checks
