// The language server: the protocol's life cycle (initialize, shutdown,
// exit) and the dispatch of requests and notifications (server.cpp); its
// methods live with what they serve: the store of open documents
// (documenti.cpp), the pairing of texts (accoppiamento.cpp), the worker and
// watched files (lavoratore.cpp), and one file per feature (diagnostiche,
// hover, completamento, simboli, pieghe, suggerimenti, azioni, anteprima).
// Messages come in as bodies already unframed; whatever it sends goes
// through `invia`.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lsp/analisi.hpp"
#include "platform/platform.hpp"

namespace tool::lsp {

// The protocol's error codes.
enum codice_rpc : int {
  errore_sintassi = -32700,
  richiesta_non_valida = -32600,
  metodo_sconosciuto = -32601,
  parametri_non_validi = -32602,
  errore_interno = -32603,
  non_inizializzato = -32002,
};

struct documento {
  std::string uri;
  std::string lingua;
  tipo_testo tipo = tipo_testo::nessuno;
  testo_documento testo;
  std::int64_t versione = 0;
};

class server {
 public:
  using invio = std::function<void(const nlohmann::json&)>;

  // `ritardo`: how long after the last change the text is checked again.
  // With `in_sottofondo` false every check runs at once, in the caller's
  // thread (for tests).
  server(platform::file_system& fs, invio invia, std::chrono::milliseconds ritardo,
         bool in_sottofondo);
  ~server();
  server(const server&) = delete;
  server& operator=(const server&) = delete;

  // One message body as received: freed once parsed, so that a large one
  // is not held as text and as JSON at once while it is handled.
  void gestisci(std::string corpo);
  // A framing error: the protocol's parse error, with no id.
  void cornice_errata(const std::string& motivo);
  // Set once "exit" arrived: the process's exit status (0 after shutdown).
  std::optional<int> uscita() const { return uscita_; }
  bool chiuso() const { return chiusura_; }

 private:
  void richiesta(const nlohmann::json& id, const std::string& metodo, const nlohmann::json& params);
  void notifica(const std::string& metodo, const nlohmann::json& params);
  void inizializza(const nlohmann::json& id, const nlohmann::json& params);
  void rispondi(const nlohmann::json& id, nlohmann::json risultato);
  void errore(const nlohmann::json& id, int codice, const std::string& messaggio);

  void apri(const nlohmann::json& params);
  void cambia(const nlohmann::json& params);
  void chiudi_documento(const nlohmann::json& params);
  void inizializzato();
  void file_cambiati(const nlohmann::json& params);
  nlohmann::json hover(const nlohmann::json& params);
  nlohmann::json completamento(const nlohmann::json& params);
  nlohmann::json simboli_documento(const nlohmann::json& params);
  nlohmann::json firma(const nlohmann::json& params);
  nlohmann::json azioni(const nlohmann::json& params);
  nlohmann::json suggerimenti(const nlohmann::json& params);
  nlohmann::json pieghe_documento(const nlohmann::json& params);
  nlohmann::json anteprima(const nlohmann::json& params);
  // The timetable card: its diagnostics against the train run beside it, and
  // a station renamed in both (lsp_scheda.hpp).
  void pubblica_scheda(const std::string& uri);
  nlohmann::json rinomina(const nlohmann::json& params);

  // Checks `uri` again after `dopo` (and every train run of its folder, open
  // or not, when it is a line description).
  void programma(const std::string& uri, std::chrono::milliseconds dopo);
  void programma_corse(const std::string& uri_linea, std::chrono::milliseconds dopo);
  void pubblica(const std::string& uri);
  // The train runs in the folder of `uri`: the open ones and those on disk
  // among `nomi`, the folder's names as listed.
  std::vector<std::string> corse_accanto(const std::string& uri,
                                         const std::vector<std::string>& nomi);
  // The worker's turn for a line description in `elenchi_`: its folder is
  // listed without the lock (a folder of a hundred thousand files does not
  // hold up the editor's requests) and its train runs are checked.
  void elenca_corse(std::unique_lock<std::mutex>& lk, const std::string& uri_linea);
  void lavoratore();
  // The texts to check with the text `uri`, open or on disk (with the lock held).
  std::optional<coppia> prepara(const std::string& uri);
  // The line description beside the train run `uri` (named `nome`, in
  // `cartella`) into `c`, or why there is none in `c.mancante`.
  void trova_linea(const std::string& uri, const std::string& nome, const std::string& cartella,
                   coppia& c);
  // The train run beside the line description `uri` into `c`, or the empty
  // stand-in run.
  void trova_corsa(const std::string& uri, const std::string& nome, const std::string& cartella,
                   coppia& c);
  // The text named `nome` in `cartella`: the open one, or the file; when the
  // file is there but cannot be read, `perche` says why.
  std::optional<documento> leggi_accanto(const std::string& uri_vicino, const std::string& nome,
                                         std::string* perche);
  // The last analysis of `uri`, when its text has not changed since.
  std::shared_ptr<const analisi> analisi_attuale(const std::string& uri) const;

  platform::file_system& fs_;
  invio invia_;
  std::chrono::milliseconds ritardo_;
  bool inizializzato_ = false, chiusura_ = false;
  std::optional<int> uscita_;
  bool snippet_ = false, gerarchia_ = false;
  codifica cod_ = codifica::utf16;
  bool registra_file_ = false;  // the client lets the server register for file changes
  bool km_ = false;             // inlay hints with kilometre posts
  bool rinfresca_km_ = false;   // the client asks again for inlay hints when told to
  std::string url_codici_;      // where the codes are explained
  int prossimo_id_ = 1;         // of the server's own requests

  std::mutex m_;
  std::condition_variable cv_;
  std::map<std::string, documento> documenti_;
  std::map<std::string, std::shared_ptr<const analisi>> analisi_;  // by URI, open or not
  std::set<std::string> anteprime_;  // the texts whose picture the editor shows
  std::map<std::string, std::chrono::steady_clock::time_point> in_attesa_;
  // The line descriptions whose folder's train runs are to be checked again,
  // and when: one turn for each however many changes asked for it.
  std::map<std::string, std::chrono::steady_clock::time_point> elenchi_;
  bool fine_ = false;
  // Set when the analysis of an unopened text was let go: once the queue is
  // empty the worker gives the freed memory back to the system.
  bool rilascia_ = false;
  std::thread thread_;
};

}  // namespace tool::lsp
