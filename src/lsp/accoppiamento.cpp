// Pairing of texts: the line description beside a train run and the train
// runs beside a line description, open or on disk, by the build's rule.
#include "build/nomi_file.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

constexpr std::string_view corsa_vuota = "[generale]\r\n[fine]\r\n";

// At most this many train runs of a folder are checked again, unopened, when
// its line description changes.
constexpr std::size_t corse_massime = 64;

}  // namespace

std::vector<std::string> server::corse_accanto(const std::string& uri,
                                               const std::vector<std::string>& nomi) {
  std::vector<std::string> corse;
  const std::string cartella = cartella_di(uri_a_percorso(uri));
  for (const auto& [u, d] : documenti_) {
    if (d.tipo == tipo_testo::treno && cartella_di(uri_a_percorso(u)) == cartella)
      corse.push_back(u);
  }
  if (!cartella.empty()) {
    std::size_t su_disco = 0;
    for (const std::string& n : nomi) {
      if (!e_corsa(n) || su_disco >= corse_massime) continue;
      const std::string u = uri_accanto(uri, n);
      if (documenti_.count(u)) continue;
      corse.push_back(u);
      ++su_disco;
    }
  }
  return corse;
}

std::optional<coppia> server::prepara(const std::string& uri) {
  std::optional<documento> proprio;
  if (auto it = documenti_.find(uri); it != documenti_.end()) {
    proprio = it->second;
  } else {
    proprio = leggi_accanto(uri, nome_in(uri), nullptr);
  }
  if (!proprio || proprio->tipo == tipo_testo::nessuno) return std::nullopt;
  const documento& d = *proprio;
  const std::string nome = nome_in(uri);
  const std::string cartella = cartella_di(uri_a_percorso(uri));
  coppia c;
  c.proprio = d.tipo;
  if (d.tipo == tipo_testo::treno) {
    c.treno = d.testo;
    c.uri_treno = uri;
    trova_linea(uri, nome, cartella, c);
  } else {
    c.linea = d.testo;
    c.uri_linea = uri;
    trova_corsa(uri, nome, cartella, c);
  }
  return c;
}

void server::trova_linea(const std::string& uri, const std::string& nome,
                         const std::string& cartella, coppia& c) {
  // The build names the texts "NAME_linea.txt" and "NAME_CODE-.txt": the
  // line description is the one whose name the train run's begins with.
  std::optional<documento> linea;
  std::string illeggibile, perche;
  std::string radice(build::radice_da_treno_txt(nome).value_or(nome));
  for (std::size_t u = radice.rfind('_'); !linea && u != std::string::npos && u > 0;
       u = radice.rfind('_', u - 1)) {
    const std::string candidata = radice.substr(0, u) + std::string(build::coda_linea_txt);
    std::string motivo;
    linea = leggi_accanto(uri, candidata, &motivo);
    if (!linea && !motivo.empty() && illeggibile.empty()) illeggibile = candidata, perche = motivo;
  }
  // Otherwise, the folder listed: the line description that pairs with this
  // train run by the build's rule, letter case of the ending aside (the
  // longest NAME first, as above), else the folder's only line description.
  if (!linea && illeggibile.empty()) {
    std::vector<std::string> trovate;
    std::string accoppiata;
    for (const std::string& n :
         cartella.empty() ? std::vector<std::string>{} : elenca(fs_, cartella)) {
      if (!build::nome_da_linea_txt(n)) continue;
      trovate.push_back(n);
      if (build::accoppia_testi(n, nome) && n.size() > accoppiata.size()) accoppiata = n;
    }
    if (!accoppiata.empty()) trovate.assign(1, accoppiata);
    if (trovate.size() == 1) {
      std::string motivo;
      linea = leggi_accanto(uri, trovate.front(), &motivo);
      if (!linea && !motivo.empty()) illeggibile = trovate.front(), perche = motivo;
    }
  }
  if (linea) {
    c.linea = linea->testo;
    c.uri_linea = linea->uri;
  } else if (!illeggibile.empty()) {
    c.uri_linea = uri_accanto(uri, illeggibile);
    c.mancante = "the line description \"" + utf8_sicuro(illeggibile) +
                 "\" beside this train run cannot be read (" + utf8_sicuro(perche) + ")";
  } else {
    c.uri_linea = uri_accanto(uri, build::coda_linea_txt);
    c.mancante = "no line description found beside this train run (a file named \"" +
                 (radice.find('_') != std::string::npos ? radice.substr(0, radice.rfind('_'))
                                                        : std::string("NAME")) +
                 "_linea.txt\" in the same folder)";
  }
}

void server::trova_corsa(const std::string& uri, const std::string& nome,
                         const std::string& cartella, coppia& c) {
  const std::size_t k = build::coda_linea_txt.size();
  std::string radice = nome.size() > k ? nome.substr(0, nome.size() - k) : std::string();
  // An open train run of the same folder first; the folder is listed only
  // when there is none.
  std::optional<documento> corsa;
  for (const auto& [u, altro] : documenti_) {
    std::string n = nome_in(u);
    if (!corsa && altro.tipo == tipo_testo::treno && cartella_di(uri_a_percorso(u)) == cartella &&
        build::accoppia_testi(nome, n)) {
      corsa = altro;
    }
  }
  if (!corsa && !cartella.empty()) {
    for (const std::string& n : elenca(fs_, cartella)) {
      if (!corsa && build::accoppia_testi(nome, n)) corsa = leggi_accanto(uri, n, nullptr);
    }
  }
  if (corsa) {
    c.treno = corsa->testo;
    c.uri_treno = corsa->uri;
  } else {
    // Without a train run the line description is checked alone.
    c.treno = testo_documento::da_byte(std::string(corsa_vuota), cod_);
    c.uri_treno = uri_accanto(uri, radice + "_-.txt");
  }
}

}  // namespace tool::lsp
