#include "checks/diagnostica.hpp"

#include <cstdlib>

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

}  // namespace checks
