// W19: a station whose stop value and time disagree. A stop has a stop value
// other than 0 and a time (its departure, or the arrival at the last
// station); a station passed has stop value 0 and 0:00:00. A row with one and
// not the other is stored as written, and the timetable's checks, the card
// and the simulator each take it as a stop or as passed.
#include "checks/avvisi_interno.hpp"

namespace checks::avvisi {

void avvisi_fermate(const lettura& l, std::vector<model::diagnostica>& out) {
  for (std::size_t ri = 0; ri < l.righe.size(); ++ri) {
    if (genere_di(l, ri) != genere::stazione || !come_scritta(l, ri) || l.errata(ri)) continue;
    const valori_riga v = valori_di(l, ri);
    const std::int64_t fermo = v[item_fermo], h = v[item_ore], m = v[item_ore + 1],
                       s = v[item_ore + 2];
    const std::int64_t t = (h * 60 + m) * 60 + s;
    if ((fermo != 0) == (t != 0)) continue;
    const riga_letta r = l.righe[ri];
    std::string msg = "station " + nome_stazione(l, r) + " has stop value " + std::to_string(fermo);
    if (fermo != 0) {
      msg += " but the time 0:00:00: a stop with no time";
    } else {
      msg += " (passed without stopping) but the time " + orario(t);
    }
    auto d = avviso(model::w_fermata_e_orario, l, riga_da(l, l.esaminati[r.esame].dove.inizio),
                    r.item[fermo != 0 ? item_ore : item_fermo].dove, std::move(msg));
    d.posizione = v[0];
    nota(d,
         "a stop has a stop value and a time (the departure, or the arrival at the last station); "
         "a station passed "
         "has stop value 0 and 0:00:00");
    aiuto(d, fermo != 0 ? "give the stop its time, or write stop value 0 if the train passes"
                        : "give the stop a stop value (60 at the stops of the embedded run), or "
                          "write 0, 0, 0 if the "
                          "train passes");
    out.push_back(std::move(d));
  }
}

}  // namespace checks::avvisi
