// The decoded values of records and cells written out, as a table's text and
// as JSON, and the data error message of `dump`.
#include <algorithm>
#include <ostream>

#include "tool/dump_interno.hpp"
#include "tool/ingressi.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"
#include "tool/uscite.hpp"

namespace tool::dump {

int errore_dati(std::ostream& err, const file_binario& f, const model::errore_formato& e) {
  if (f.errore()) {
    riporta_errore(err, *f.errore(), "dump");
    return tool::uscita_ingresso;
  }
  err << "scenario-tool dump: " << per_terminale(f.nome()) << ": " << e.testo() << "\n";
  return tool::uscita_dati;
}

bool descrizione::usa(std::string_view campo) const {
  return std::find(campi.begin(), campi.end(), campo) != campi.end();
}

std::string testo_descrizione(const descrizione& d) {
  if (!d.in_tabella) return "";
  std::string t;
  for (const valore_decodificato& v : d.valori) {
    t += v.prima;
    if (const auto* n = std::get_if<std::int64_t>(&v.valore)) {
      t += std::to_string(*n);
    } else {
      t += std::get<std::string>(v.valore);
    }
    t += v.dopo;
  }
  return t;
}

namespace {
void aggiungi(json& o, const valore_decodificato& v) {
  if (const auto* n = std::get_if<std::int64_t>(&v.valore)) {
    o[v.chiave] = *n;
  } else {
    o[v.chiave] = std::get<std::string>(v.valore);
  }
}
}  // namespace

json json_descrizione(const descrizione& d) {
  json o = json::object();
  const auto& vv = d.valori;
  for (std::size_t k = 0; k < vv.size();) {
    if (vv[k].chiave.empty()) {
      ++k;
    } else if (vv[k].gruppo.empty()) {
      aggiungi(o, vv[k++]);
    } else {  // the values of one group together, as an object of their own
      json g = json::object();
      std::string_view nome = vv[k].gruppo;
      for (; k < vv.size() && vv[k].gruppo == nome; ++k)
        if (!vv[k].chiave.empty()) aggiungi(g, vv[k]);
      o[std::string(nome)] = std::move(g);
    }
  }
  return o;
}

}  // namespace tool::dump
