// W6: a train run without "[generale]". The build passes over the whole text
// looking for it and compiles nothing; the warning points at a header that is
// "[generale]" misspelt, or else at the first row that is lost.
#include "checks/avvisi_interno.hpp"

namespace checks::avvisi {

void avviso_senza_generale(const lettura& l, std::vector<model::diagnostica>& out) {
  if (l.generale || l.byte.empty()) return;
  const std::string_view t = l.byte;
  // A header close to "[generale]", or else the first line that reads as a row.
  for (std::size_t ln = 0; ln < l.linee.numero(); ++ln) {
    model::intervallo i = spoglia(t, {l.linee.inizio[ln], l.linee.fine[ln]});
    std::size_t virgola = t.substr(i.inizio, i.fine - i.inizio).find(',');
    if (virgola != std::string_view::npos) i = spoglia(t, {i.inizio, i.inizio + virgola});
    const std::string_view item = t.substr(i.inizio, i.fine - i.inizio);
    // The word between whatever brackets or marks stand around it.
    std::size_t a = 0, b = item.size();
    while (a < b && !lettera(item[a])) ++a;
    while (b > a && !lettera(item[b - 1])) --b;
    if (b - a < 6 || b - a > 12 || virgola != std::string_view::npos) continue;
    if (distanza(minuscolo(item.substr(a, b - a)), "generale") <= 2) {
      auto d = avviso(model::w_treno_senza_generale, l, riga_da(l, i.inizio), i,
                      "no \"[generale]\" line in the train run: the build reads none of its rows");
      aiuto(d, "did you mean '[generale]'?");
      out.push_back(std::move(d));
      return;
    }
  }
  for (std::size_t ln = 0; ln < l.linee.numero(); ++ln) {
    model::intervallo i = spoglia(t, {l.linee.inizio[ln], l.linee.fine[ln]});
    const std::string_view resto = t.substr(i.inizio, i.fine - i.inizio);
    const std::size_t virgola = resto.find(',');
    if (virgola == std::string_view::npos) continue;
    i = spoglia(t, {i.inizio, i.inizio + virgola});
    const std::string_view item = t.substr(i.inizio, i.fine - i.inizio);
    for (genere g : generi_di(sezione::treno)) {
      if (!descrivi(g).prova(item)) continue;
      auto d = avviso(model::w_treno_senza_generale, l, riga_da(l, i.inizio), i,
                      "no \"[generale]\" line in the train run: the build reads none of its rows, "
                      "from this first one on");
      aiuto(d, "add a line \"[generale]\" before the first row");
      out.push_back(std::move(d));
      return;
    }
  }
}

}  // namespace checks::avvisi
