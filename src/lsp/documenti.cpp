// The store of the texts the editor has open: opened, changed, closed, and
// a text beside another read from the store or from the disk.
#include "lsp/diagnostiche.hpp"
#include "lsp/server.hpp"
#include "lsp/server_interno.hpp"

namespace tool::lsp {

using nlohmann::json;

// Opening stores the text under its uri, replacing any earlier entry for that uri. It schedules
// the check at once, with zero delay, rather than after the typing pause used for changes. The
// kind is guessed from the file name, the editor's language id and the bytes.
void server::apri(const json& params) {
  const json& td = richiesto(params, "textDocument");
  documento d;
  d.uri = td.at("uri").get<std::string>();
  d.lingua = td.value("languageId", "");
  d.versione = td.value("version", std::int64_t{0});
  d.testo = testo_documento::da_utf8(td.at("text").get_ref<const std::string&>(), cod_);
  d.tipo = riconosci(nome_in(d.uri), d.lingua, d.testo.byte());
  std::string uri = d.uri;
  documenti_[uri] = std::move(d);
  programma(uri, std::chrono::milliseconds(0));
}

void server::cambia(const json& params) {
  const std::string uri = uri_da(params);
  auto it = documenti_.find(uri);
  // A change to a text that was never opened is ignored.
  if (it == documenti_.end()) return;
  documento& d = it->second;
  // When the notification carries no version, the stored version is raised by one.
  d.versione = params.at("textDocument").value("version", d.versione + 1);
  // Changes apply in order, each on the text the previous one left. A change without a range
  // replaces the whole text.
  for (const json& c : params.at("contentChanges")) {
    testo_documento nuovo =
        testo_documento::da_utf8(c.at("text").get_ref<const std::string&>(), cod_);
    if (!c.contains("range")) {
      d.testo = std::move(nuovo);
      continue;
    }
    const json& r = c.at("range");
    posizione a{r.at("start").at("line").get<std::size_t>(),
                r.at("start").at("character").get<std::size_t>()};
    posizione b{r.at("end").at("line").get<std::size_t>(),
                r.at("end").at("character").get<std::size_t>()};
    // The end offset is clamped to the start. A range whose end lies before its start therefore
    // becomes an insertion at the start, not a reversed span.
    const std::size_t oa = d.testo.a_offset(a), ob = std::max(oa, d.testo.a_offset(b));
    d.testo.sostituisci(oa, ob, nuovo);
  }
  // The kind is reconsidered only while none is known, for example after typing adds "[generale]".
  // Once a kind is set, it stays.
  if (d.tipo == tipo_testo::nessuno) d.tipo = riconosci(nome_in(d.uri), d.lingua, d.testo.byte());
  programma(uri, ritardo_);
}

void server::chiudi_documento(const json& params) {
  const std::string uri = uri_da(params);
  auto it = documenti_.find(uri);
  // The kind is read before the erase, since the entry is gone afterwards.
  const bool linea = it != documenti_.end() && it->second.tipo == tipo_testo::linea;
  documenti_.erase(uri);
  in_attesa_.erase(uri);
  analisi_.erase(uri);
  anteprime_.erase(uri);
  // The train runs that read this line description read the file from now on.
  if (linea) programma_corse(uri, std::chrono::milliseconds(0));
  // An empty array with no version clears what the editor showed for the closed text.
  invia_(notifica_diagnostiche(uri, std::nullopt, json::array()));
}

// Looks for `nome` in the folder of `uri_vicino`. An open text at that path is returned before the
// disk is read, so unsaved edits count. A uri with no folder gives nothing. On a failed read,
// `perche` gets the reason unless the file is merely missing.
std::optional<documento> server::leggi_accanto(const std::string& uri_vicino,
                                               const std::string& nome, std::string* perche) {
  const std::string cartella = cartella_di(uri_a_percorso(uri_vicino));
  if (cartella.empty()) return std::nullopt;
  const std::string percorso = cartella + "/" + nome;
  for (const auto& [u, altro] : documenti_) {
    if (uri_a_percorso(u) == percorso) return altro;
  }
  std::string byte;
  platform::errore_file err;
  if (!fs_.leggi(percorso, byte, err)) {
    if (perche && !err.mancante) *perche = err.motivo;
    return std::nullopt;
  }
  documento letto;
  letto.uri = uri_accanto(uri_vicino, nome);
  letto.testo = testo_documento::da_byte(std::move(byte), cod_);
  letto.tipo = riconosci(nome, "", letto.testo.byte());
  return letto;
}

// A stored analysis is returned only if it is of the open text's current version; a stale one
// gives null. For a uri that is not open, any stored analysis is returned.
std::shared_ptr<const analisi> server::analisi_attuale(const std::string& uri) const {
  auto a = analisi_.find(uri);
  if (a == analisi_.end()) return nullptr;
  auto d = documenti_.find(uri);
  if (d != documenti_.end() && a->second->versione != d->second.versione) return nullptr;
  return a->second;
}

}  // namespace tool::lsp
