// The worker: which texts are checked again, when, and the thread that
// checks them one at a time; files changed on disk schedule their own.
#include "lsp/diagnostiche.hpp"
#include "lsp/scheda.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"

namespace tool::lsp {

using nlohmann::json;

void server::file_cambiati(const json& params) {
  for (const json& c : params.at("changes")) {
    const std::string uri = c.at("uri").get<std::string>();
    const std::string nome = nome_in(uri);
    if (e_linea(nome)) {
      // The train runs of its folder read it, unless it is open (then the
      // editor's text counts, and it has not changed).
      if (!documenti_.count(uri)) programma_corse(uri, ritardo_);
    } else if (e_corsa(nome) && !documenti_.count(uri)) {
      if (c.value("type", 0) == 3) {
        // Deleted: what was published for it goes.
        analisi_.erase(uri);
        in_attesa_.erase(uri);
        invia_(notifica_diagnostiche(uri, std::nullopt, json::array()));
      } else if (analisi_.count(uri)) {
        programma(uri, ritardo_);
      }
    }
  }
}

void server::programma_corse(const std::string& uri_linea, std::chrono::milliseconds dopo) {
  const auto corse = corse_accanto(uri_linea);
  if (!thread_.joinable()) {
    for (const std::string& u : corse) pubblica(u);
    return;
  }
  const auto quando = orologio::now() + dopo;
  for (const std::string& u : corse) in_attesa_[u] = quando;
  cv_.notify_all();
}

void server::programma(const std::string& uri, std::chrono::milliseconds dopo) {
  auto it = documenti_.find(uri);
  const bool linea =
      it != documenti_.end() ? it->second.tipo == tipo_testo::linea : e_linea(nome_in(uri));
  if (!thread_.joinable()) {
    pubblica(uri);
  } else {
    in_attesa_[uri] = orologio::now() + dopo;
    cv_.notify_all();
  }
  // The train runs beside a line description are checked with it.
  if (linea) programma_corse(uri, dopo);
  // The open timetable card beside a train run is set against it again.
  const std::string scheda = scheda_della_corsa(nome_in(uri));
  if (!linea && !scheda.empty()) {
    const std::string uri_scheda = uri_accanto(uri, scheda);
    if (documenti_.count(uri_scheda)) programma(uri_scheda, dopo);
  }
}

void server::lavoratore() {
  std::unique_lock lk(m_);
  while (!fine_) {
    if (in_attesa_.empty()) {
      cv_.wait(lk);
      continue;
    }
    auto prima = std::min_element(in_attesa_.begin(), in_attesa_.end(),
                                  [](const auto& a, const auto& b) { return a.second < b.second; });
    if (orologio::now() < prima->second) {
      cv_.wait_until(lk, prima->second);
      continue;
    }
    std::string uri = prima->first;
    in_attesa_.erase(prima);
    lk.release();
    pubblica(uri);  // with the lock held, as it expects
    lk = std::unique_lock(m_, std::adopt_lock);
  }
}

}  // namespace tool::lsp
