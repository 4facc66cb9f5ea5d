// The worker: which texts are checked again, when, and the thread that
// checks them one at a time; files changed on disk schedule their own.
#include <algorithm>
#include <cstdlib>  // defines __GLIBC__ with the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "lsp/diagnostiche.hpp"
#include "lsp/scheda.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"

namespace tool::lsp {

using nlohmann::json;

namespace {

// The memory freed by the analyses let go, back to the system where the C
// library keeps it otherwise for later allocations (the process's size is
// what an editor's user sees).
void restituisci_memoria() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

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
  if (!thread_.joinable()) {
    const std::string cartella = cartella_di(uri_a_percorso(uri_linea));
    const auto nomi = cartella.empty() ? std::vector<std::string>{} : elenca(fs_, cartella);
    for (const std::string& u : corse_accanto(uri_linea, nomi)) pubblica(u);
    return;
  }
  elenchi_[uri_linea] = orologio::now() + dopo;
  cv_.notify_all();
}

void server::elenca_corse(std::unique_lock<std::mutex>& lk, const std::string& uri_linea) {
  const std::string cartella = cartella_di(uri_a_percorso(uri_linea));
  std::vector<std::string> nomi;
  if (!cartella.empty()) {
    lk.unlock();
    nomi = elenca(fs_, cartella);
    lk.lock();
  }
  // Asked again while the folder was listed: that turn lists it anew.
  if (elenchi_.count(uri_linea) || chiusura_) return;
  const auto ora = orologio::now();
  for (const std::string& u : corse_accanto(uri_linea, nomi)) in_attesa_[u] = ora;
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
  const auto prima_di = [](const auto& m) {
    return std::min_element(m.begin(), m.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
  };
  while (!fine_) {
    if (in_attesa_.empty() && elenchi_.empty()) {
      if (rilascia_) {
        rilascia_ = false;
        lk.unlock();
        restituisci_memoria();
        lk.lock();
        continue;
      }
      cv_.wait(lk);
      continue;
    }
    auto prima = prima_di(in_attesa_);
    auto elenco = prima_di(elenchi_);
    // A folder's listing first when due as soon: the runs it finds join the queue.
    const bool lista =
        elenco != elenchi_.end() && (prima == in_attesa_.end() || elenco->second <= prima->second);
    const auto quando = lista ? elenco->second : prima->second;
    if (orologio::now() < quando) {
      cv_.wait_until(lk, quando);
      continue;
    }
    if (lista) {
      const std::string uri = elenco->first;
      elenchi_.erase(elenco);
      elenca_corse(lk, uri);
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
