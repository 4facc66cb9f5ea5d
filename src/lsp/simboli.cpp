// The outline of a text (sections, stations and signs) and a station
// renamed in the train run and its timetable card.
#include "lsp/simboli.hpp"

#include "lsp/scheda.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

// The outline's entry of a row with a name, a station or a sign (null for
// other rows): named by the item the build stores as the name, the row's
// text item (the 17th after the keyword of a station, the second of a
// sign); a row too short has none and is named by its kind.
json simbolo_con_nome(const testo_documento& d, const riga_analizzata& r, std::size_t base) {
  const std::size_t testo_k = reader::descrivi(r.tipo->g).letture.find('T');
  if (testo_k == std::string_view::npos) return nullptr;
  const item_riga& k = r.item.front();
  const std::size_t k_nome = testo_k + 1;
  const item_riga& ultimo = r.item.size() > k_nome ? r.item[k_nome] : r.item.back();
  std::string nome = r.item.size() > k_nome ? utf8_sicuro(ultimo.testo) : std::string();
  if (nome.empty()) nome = std::string(r.tipo->nome);
  return {
      {"name", nome},
      {"detail", std::string(r.tipo->nome) +
                     (r.posizione ? " at " + std::to_string(*r.posizione) + " m" : std::string())},
      {"kind", r.tipo->g == reader::genere::stazione ? 19 : 15},
      {"range", intervallo_lsp(d, base + k.inizio, base + ultimo.fine)},
      {"selectionRange", intervallo_lsp(d, base + ultimo.inizio, base + ultimo.fine)},
      {"children", json::array()}};
}

}  // namespace

json simboli(tipo_testo t, const testo_documento& d, const std::string& uri, bool gerarchia) {
  json radice = json::array();
  json piatti = json::array();
  std::optional<std::size_t> sezione;  // index in `radice` of the open section
  std::string nome_sezione;
  std::size_t fine_contenuto = 0;  // end of the last line with content
  auto chiudi = [&] {
    if (sezione) radice[*sezione]["range"]["end"] = posizione_lsp(d.a_posizione(fine_contenuto));
  };
  for (std::size_t n = 0; n < d.righe(); ++n) {
    std::string_view testo = d.riga(n);
    const std::size_t base = d.inizio_riga(n);
    riga_analizzata r = analizza_riga(testo, t);
    const item_riga& k = r.item.front();
    json simbolo;
    if (r.sezione) {
      chiudi();
      nome_sezione = utf8_sicuro(k.testo);
      simbolo = {{"name", nome_sezione},
                 {"kind", 3},
                 {"range", intervallo_lsp(d, base, base + testo.size())},
                 {"selectionRange", intervallo_lsp(d, base + k.inizio, base + k.fine)},
                 {"children", json::array()}};
    } else if (r.tipo) {
      simbolo = simbolo_con_nome(d, r, base);
    }
    if (testo.find_first_not_of(' ') != std::string_view::npos)
      fine_contenuto = base + testo.size();
    if (simbolo.is_null()) continue;
    json info = {{"name", simbolo["name"]},
                 {"kind", simbolo["kind"]},
                 {"location", {{"uri", uri}, {"range", simbolo["range"]}}}};
    if (!r.sezione && sezione) info["containerName"] = nome_sezione;
    piatti.push_back(std::move(info));
    if (r.sezione) {
      radice.push_back(std::move(simbolo));
      sezione = radice.size() - 1;
    } else if (sezione) {
      radice[*sezione]["children"].push_back(std::move(simbolo));
    } else {
      radice.push_back(std::move(simbolo));
    }
  }
  chiudi();
  return gerarchia ? radice : piatti;
}

json server::simboli_documento(const json& params) {
  auto it = documenti_.find(uri_da(params));
  if (it == documenti_.end()) return json::array();
  return simboli(it->second.tipo, it->second.testo, it->first, gerarchia_);
}

json server::rinomina(const json& params) {
  const std::string uri = uri_da(params);
  auto it = documenti_.find(uri);
  if (it == documenti_.end() || it->second.tipo != tipo_testo::treno) return nullptr;
  const std::string nuovo = params.at("newName").get<std::string>();
  // A comma would end the name item; a line end, the row.
  if (nuovo.empty() || nuovo.find_first_of(",\r\n") != std::string::npos) return nullptr;
  const posizione p{params.at("position").at("line").get<std::size_t>(),
                    params.at("position").at("character").get<std::size_t>()};
  const std::string nome_scheda = scheda_della_corsa(nome_in(uri));
  std::optional<documento> scheda;
  if (!nome_scheda.empty()) scheda = leggi_accanto(uri, nome_scheda, nullptr);
  auto r = rinomina_stazione(it->second.testo, uri, p, nuovo, scheda ? &scheda->testo : nullptr,
                             scheda ? scheda->uri : std::string());
  return r ? *r : json(nullptr);
}

}  // namespace tool::lsp
