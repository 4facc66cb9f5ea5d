#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "reader/generi.hpp"
#include "reader/righe.hpp"

namespace reader {
namespace {

// The field an item at fault goes into: its name, and its range when the
// item's own width is what it does not fit.
struct campo_riga {
  std::string nome;
  std::string limiti;      // "-32768 to 32767"
  bool tabellone = false;  // a speed indicator board: its speeds are packed
};

std::optional<campo_riga> campo_di(std::string_view testo, const model::diagnostica& d) {
  const model::intervallo parola = item_della_riga(testo, d.riga.inizio, 0);
  if (parola.vuoto()) return std::nullopt;
  const std::string_view chiave = testo.substr(parola.inizio, parola.fine - parola.inizio);
  const auto sezioni = d.testo == model::testo_sorgente::linea
                           ? std::vector<sezione>{sezione::generale, sezione::corpo}
                           : std::vector<sezione>{sezione::treno};
  for (sezione sz : sezioni) {
    for (genere g : generi_di(sz)) {
      const descrizione_genere& x = descrivi(g);
      if (!x.prova(chiave)) continue;
      for (std::size_t k = 0; k < x.letture.size(); ++k) {
        if (item_della_riga(testo, d.riga.inizio, static_cast<int>(k) + 1).inizio != d.item.inizio)
          continue;
        const lettura_item& w = lettura(x.letture[k]);
        const std::string limiti = std::to_string(w.minimo) + " to " + std::to_string(w.massimo);
        const std::string_view v = testo.substr(d.item.inizio, d.item.fine - d.item.inizio);
        // A 32-bit value that fits was refused by a packing, not by its width.
        const bool larghezza = w.bit != 32 || v.size() > 10 ||
                               std::abs(std::atoll(std::string(v).c_str())) > w.massimo;
        return campo_riga{std::string(campo(g, k)), larghezza ? limiti : "",
                          g == genere::indicatori};
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

void parla_di_lettura(model::diagnostica& d, std::string_view testo) {
  const std::string item = model::scritto(testo, d.item);
  auto aiuto = [&d](std::string t) { d.note.push_back({true, std::move(t), {}, {}}); };
  std::string& m = d.messaggio;
  if (d.riga.vuoto() && d.item.vuoto()) {
    m = "the text is missing, empty or cannot be read";
  } else if (item.empty() || item.find_first_not_of("-0123456789.") != std::string::npos) {
    // The item shown is the row's keyword: a value was missing.
    m = "the row is cut short by the end of the text";
    aiuto("complete the row: every value of its kind must be there");
  } else if (contiene_nc(model::scritto(testo, {d.riga.inizio, d.item.inizio}), "velocit") &&
             item_della_riga(testo, d.riga.inizio, 1).inizio != d.item.inizio) {
    // A speed limit is stored in the cells as limit / 5, in one byte.
    m = "speed limit " + item + " km/h does not fit the cells (0 to 1277 km/h)";
    aiuto("write a speed limit between 0 and 1277 km/h");
  } else if (const auto c = campo_di(testo, d); c && c->limiti.empty() && c->tabellone) {
    m = "a speed of this board does not fit its packed value: speed x 20 + right-hand speed / 5 "
        "must lie "
        "within -32768 to 32767";
    aiuto("write speeds up to 1638 km/h");
  } else if (c && !c->limiti.empty()) {
    m = "the value " + item + " does not fit its field, the " + c->nome + " (" + c->limiti + ")";
    aiuto("write a value from " + c->limiti);
  } else {
    m = "the value " + item + " does not fit its field";
    if (c) m += ", the " + c->nome;
    aiuto("write a smaller value");
  }
}

}  // namespace reader
