#include "build/build.hpp"

#include <array>
#include <functional>
#include <memory>

#include "build/pacco.hpp"
#include "build/sostituzione.hpp"
#include "model/codepage.hpp"
#include "model/file_binari.hpp"
#include "placement/placement.hpp"
#include "reader/testo.hpp"

namespace build {
namespace {

// Hands the packed bytes of an output file on to the file being written.
class scrittore_file final : public model::scrittore_byte {
 public:
  scrittore_file(platform::file_in_scrittura& f, platform::errore_file& err) : f_(f), err_(err) {}

 protected:
  bool scarica(const std::uint8_t* p, std::size_t n) override { return f_.scrivi(p, n, err_); }

 private:
  platform::file_in_scrittura& f_;
  platform::errore_file& err_;
};

template <class Scrivi>
bool scrivi_binario(platform::file_system& fs, const std::string& percorso, Scrivi&& scrivi,
                    platform::errore_file& err) {
  auto f = fs.crea(percorso, err);
  if (!f) return false;
  scrittore_file w(*f, err);
  scrivi(w);
  if (!w.svuota()) return false;
  return f->conferma(err);
}

bool fallito(esito& e, platform::errore_file err) {
  e.errore = std::move(err);
  e.uscita = uscita_errore_file;
  return false;
}

}  // namespace

bool file_piano::apri() {
  if (f_ || errore_) return f_ != nullptr;
  platform::errore_file err;
  f_ = fs_.crea(percorso_, err);
  if (!f_) errore_ = err;
  return f_ != nullptr;
}

void file_piano::scrivi_a(std::uint64_t offset, const std::uint8_t* dati, std::size_t n) {
  if (!apri()) return;
  platform::errore_file err;
  if (!f_->scrivi_a(offset, dati, n, err)) {
    errore_ = err;
    f_.reset();
  }
}

void file_piano::ricomincia() { f_.reset(); }

bool file_piano::apri(platform::errore_file& err) {
  if (apri()) return true;
  err = *errore_;
  return false;
}

bool file_piano::completa(platform::errore_file& err) { return apri(err) && f_->completa(err); }

bool file_piano::sostituisci(platform::errore_file& err) {
  return apri(err) && f_->sostituisci(err);
}

std::string messaggio_errore(std::int32_t codice) { return " Errore n. " + std::to_string(codice); }

bool scrivi_righe(platform::file_system& fs, const std::string& percorso,
                  std::span<const std::string_view> righe, platform::errore_file& err) {
  std::string byte = reader::componi_righe(righe);
  auto f = fs.crea(percorso, err);
  return f && f->scrivi(byte.data(), byte.size(), err) && f->conferma(err);
}

namespace {

constexpr int numero_tabelle = 5;

// The texts and documents of a scenario in the order they are written, the
// two scenario texts first.
struct testo_da_scrivere {
  std::string file;
  const std::string& byte;
};
std::array<testo_da_scrivere, numero_tabelle> testi_da_scrivere(const scenario_portato& sc) {
  nomi_file n = nomi(sc.nome, sc.codice);
  return {{
      {n.linea_txt, sc.linea},
      {n.treno_txt, sc.treno},
      {n.note, sc.note},
      {n.rallentamenti, sc.rallentamenti},
      {n.scheda, sc.scheda},
  }};
}

// A text or document already in the folder with other bytes than this run
// writes (an author edited it): refused, as a file that cannot be replaced.
bool testi_diversi(ambiente& amb, const scenario_portato& sc, esito& e) {
  for (const auto& t : testi_da_scrivere(sc)) {
    const std::string percorso = platform::unisci(amb.cartella, t.file);
    if (!amb.fs.esiste(percorso)) continue;
    std::string byte;
    platform::errore_file err;
    if (!amb.fs.leggi(percorso, byte, err)) return fallito(e, err);
    if (byte != t.byte)
      return fallito(e, {percorso,
                         "differs from the text this run writes (edited since it was written?): "
                         "not replaced unless forced"});
  }
  return true;
}

// The texts and documents in order, the two scenario texts first; gives how
// many were written whole: all of them, or `e` says which failed and why.
int scrivi_tabelle(ambiente& amb, const scenario_portato& sc, esito& e) {
  int scritti = 0;
  for (const auto& t : testi_da_scrivere(sc)) {
    platform::errore_file err;
    auto f = amb.fs.crea(platform::unisci(amb.cartella, t.file), err);
    if (!f || !f->scrivi(t.byte.data(), t.byte.size(), err) || !f->conferma(err)) {
      fallito(e, err);
      return scritti;
    }
    ++scritti;
  }
  return scritti;
}

// The scenario texts a run writes, removed when it stops before the
// compilation has read them (and so would delete them itself), and when the
// program is told to end before the compilation has deleted them.
class testi_provvisori {
 public:
  explicit testi_provvisori(ambiente& amb, const nomi_file& n)
      : amb_(amb),
        percorsi_{platform::unisci(amb.cartella, n.linea_txt),
                  platform::unisci(amb.cartella, n.treno_txt)},
        alla_fine_{amb.fs.togli_se_interrotto(percorsi_[0]),
                   amb.fs.togli_se_interrotto(percorsi_[1])} {}
  testi_provvisori(const testi_provvisori&) = delete;
  testi_provvisori& operator=(const testi_provvisori&) = delete;
  ~testi_provvisori() {
    for (int i = 0; i < scritti_ && i < 2; ++i) {
      platform::errore_file ignorato;
      if (amb_.fs.esiste(percorsi_[i])) amb_.fs.cancella(percorsi_[i], ignorato);
    }
  }
  // How many of the two texts were written; none is left when the run stops
  // before compiling.
  void scritti(int n) { scritti_ = n; }
  // The compilation has read them and said which to delete.
  void lascia() { scritti_ = 0; }

 private:
  ambiente& amb_;
  std::string percorsi_[2];
  std::unique_ptr<platform::blocco_cartella> alla_fine_[2];
  int scritti_ = 0;
};

}  // namespace

bool scrivi_scenario(ambiente& amb, std::string_view nome, std::string_view codice, esito& e) {
  scenario_portato sc = scenario_incorporato();
  sc.nome = nome;
  sc.codice = codice;
  return scrivi_tabelle(amb, sc, e) == numero_tabelle;
}

std::int32_t compila(model::stato_build& s, std::int32_t j, reader::testi_scenario& testi) {
  s.flag_tracciato = j;
  s.codice_errore = 0;
  s.origine = {};
  // What is recorded, and how, is the caller's choice.
  const bool attivo = s.registro.attivo, riprendi = s.registro.riprendi;
  s.registro = {};
  s.registro.attivo = attivo;
  s.registro.riprendi = riprendi;
  s.tabella.svuota();
  s.celle = model::percorso{};
  s.piano.elimina();
  reader::memorizza_dati(s, testi);
  if (!s.celle.esiste()) {
    s.registro.linea = s.registro.treno = {};
    return 0;
  }
  placement::validazione(s);
  const std::int32_t fermo = placement::memorizza_codici(s);
  s.registro.linea = s.registro.treno = {};  // the texts are the caller's
  return fermo;
}

std::string percorso_piano(const model::stato_build& s, const ambiente& amb) {
  nomi_file n =
      nomi(model::cp1252_a_utf8(s.nome_scenario), model::cp1252_a_utf8(s.codice_scenario));
  return platform::unisci(amb.cartella, n.piano);
}

bool scrivi_uscite(const model::stato_build& s, ambiente& amb, const cartella_presa& presa,
                   esito& e, file_piano* piano) {
  nomi_file n =
      nomi(model::cp1252_a_utf8(s.nome_scenario), model::cp1252_a_utf8(s.codice_scenario));
  platform::errore_file err;
  // The plan was written into its temporary file during the compilation;
  // without one it is written here, its points computed again.
  std::optional<file_piano> qui;
  if (s.flag_tracciato != 1 || !s.piano.esiste()) {
    piano = nullptr;
  } else if (piano == nullptr) {
    piano = &qui.emplace(amb.fs, platform::unisci(amb.cartella, n.piano));
    s.piano.riscrivi(*piano);
  }
  struct uscita {
    const std::string& nome;
    std::function<void(model::scrittore_byte&)> scrivi;
    std::unique_ptr<platform::file_in_scrittura> file = nullptr;
  };
  std::vector<uscita> uscite;
  uscite.push_back(
      {n.record, [&](model::scrittore_byte& w) { model::scrivi_record(s.tabella, w); }});
  uscite.push_back({n.celle, [&](model::scrittore_byte& w) { model::scrivi_celle(s.celle, w); }});

  // A target that cannot be replaced is found before anything is written.
  if (piano && !piano->apri(err)) return fallito(e, err);
  for (uscita& u : uscite) {
    u.file = amb.fs.crea(platform::unisci(amb.cartella, u.nome), err);
    if (!u.file) return fallito(e, err);
  }
  // Every file written and put on the disk, then each replaces its earlier
  // file, in the output step's order: plan, records, cells.
  if (piano && !piano->completa(err)) return fallito(e, err);
  for (uscita& u : uscite) {
    scrittore_file w(*u.file, err);
    u.scrivi(w);
    if (!w.svuota() || !u.file->completa(err)) return fallito(e, err);
  }
  std::vector<file_nuovo> nuovi;
  if (piano)
    nuovi.push_back({n.piano, [piano](platform::errore_file& x) { return piano->sostituisci(x); }});
  for (uscita& u : uscite)
    nuovi.push_back({u.nome, [&u](platform::errore_file& x) { return u.file->sostituisci(x); }});
  switch (sostituisci_pacchetto(amb.fs, presa, nuovi, err)) {
    case esito_sostituzione::fatta:
      break;
    case esito_sostituzione::annullata:
      e.pacchetto = pacchetto_dopo_errore::com_era;
      return fallito(e, err);
    case esito_sostituzione::non_annullata:
    case esito_sostituzione::non_confermata:
      e.pacchetto = pacchetto_dopo_errore::da_completare;
      return fallito(e, err);
  }
  for (const file_nuovo& f : nuovi) e.scritti.push_back(f.nome);
  return true;
}

reader::testo_scenario carica_testo(platform::file_system& fs, const std::string& percorso,
                                    std::optional<platform::errore_file>& err) {
  reader::testo_scenario t;
  t.presente = fs.esiste(percorso);
  if (t.presente) {
    platform::errore_file e;
    t.leggibile = fs.leggi(percorso, t.byte, e);
    if (!t.leggibile) err = e;
  }
  return t;
}

esito costruisci(model::stato_build& s, std::int32_t j, reader::testi_scenario testi, ambiente& amb,
                 const cartella_presa& presa, const testi_da_cancellare* cancella) {
  esito e;
  // The plan goes into its temporary file as it is computed.
  file_piano piano(amb.fs, percorso_piano(s, amb));
  s.uscita_piano = &piano;
  const std::int32_t fermo = compila(s, j, testi);
  s.uscita_piano = nullptr;
  e.testi = std::move(testi);

  // The compilation said which texts it has done with.
  if (cancella) {
    for (auto [t, percorso] : {std::pair{&e.testi.linea, &cancella->linea},
                               std::pair{&e.testi.treno, &cancella->treno}}) {
      if (t->cancellato && t->presente) {
        platform::errore_file err;
        if (!amb.fs.cancella(*percorso, err)) {
          fallito(e, err);
          return e;
        }
      }
    }
  }
  if (!s.celle.esiste()) {
    e.uscita = uscita_senza_uscite;
    return e;
  }
  if (fermo != 0) {
    e.fermo = fermo;
    e.uscita = uscita_senza_uscite;
    amb.finestra.messaggio(amb.titolo, messaggio_errore(fermo));
    return e;
  }
  if (!scrivi_uscite(s, amb, presa, e, &piano)) return e;
  e.uscita = s.codice_errore == 0 ? uscita_ok : uscita_con_codice;
  return e;
}

esito memorizza_percorso(model::stato_build& s, std::int32_t j, ambiente& amb,
                         const cartella_presa& presa) {
  nomi_file n =
      nomi(model::cp1252_a_utf8(s.nome_scenario), model::cp1252_a_utf8(s.codice_scenario));
  const testi_da_cancellare file{platform::unisci(amb.cartella, n.linea_txt),
                                 platform::unisci(amb.cartella, n.treno_txt)};
  std::optional<platform::errore_file> lettura;
  reader::testi_scenario testi;
  testi.linea = carica_testo(amb.fs, file.linea, lettura);
  testi.treno = carica_testo(amb.fs, file.treno, lettura);
  return costruisci(s, j, std::move(testi), amb, presa, &file);
}

std::unique_ptr<cartella_presa> blocca_cartella(ambiente& amb, esito& e) {
  platform::errore_file err;
  auto blocco = amb.fs.blocca_cartella(amb.cartella, platform::file_system::presa::esclusiva,
                                       amb.attesa, amb.in_attesa, err);
  if (!blocco) {
    fallito(e, err);
    return nullptr;
  }
  riordino r;
  if (!riordina_cartella(amb.fs, amb.cartella, r, err)) {
    fallito(e, err);
    return nullptr;
  }
  if (amb.avviso) {
    for (const std::string& frase : descrivi(r)) amb.avviso(frase);
  }
  return std::unique_ptr<cartella_presa>(new cartella_presa(std::move(blocco), amb.cartella));
}

std::string stato_pacchetto(const esito& e) {
  switch (e.pacchetto) {
    case pacchetto_dopo_errore::non_toccato:
      return {};
    case pacchetto_dopo_errore::com_era:
      return "the earlier package is as it was";
    case pacchetto_dopo_errore::da_completare:
      return "the package replace is unfinished: the next run that writes into the folder finishes "
             "it";
  }
  return {};
}

esito form_load(model::stato_build& s, ambiente& amb, bool finestra) {
  return form_load(s, amb, scenario_incorporato(), finestra);
}

esito form_load(model::stato_build& s, ambiente& amb, const scenario_portato& sc, bool finestra) {
  s.nome_scenario = model::utf8_a_cp1252(sc.nome);
  s.codice_scenario = model::utf8_a_cp1252(sc.codice);
  if (finestra) {
    std::string titolo = sc.nome;
    while (!titolo.empty() && titolo.back() == ' ') titolo.pop_back();
    amb.finestra.mostra_attesa(titolo + " " + sc.codice);
  }
  esito e;
  auto blocco = blocca_cartella(amb, e);
  if (!blocco) return e;
  if (amb.testi_intatti && !testi_diversi(amb, sc, e)) return e;
  {
    testi_provvisori provvisori(amb, nomi(sc.nome, sc.codice));
    const int scritti = scrivi_tabelle(amb, sc, e);
    const bool ok = scritti == numero_tabelle;
    provvisori.scritti(scritti);
    if (!ok) return e;
    e = memorizza_percorso(s, 1, amb, *blocco);
    // The compilation has read the texts and said which to delete.
    provvisori.lascia();
  }
  if (finestra) amb.finestra.chiudi();
  return e;
}

}  // namespace build
