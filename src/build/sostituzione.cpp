// The journal of a package replace, and what holds around it.
//
// Invariants (checked by assertions in debug builds where the code relies
// on them):
//  1. The journal names only the package's own files and the kept-aside
//     names this program makes: 2 or 3 entries, the plan file NAME_linea.dat
//     first when there is one, then NAME_CODE.sim and NAME_CODE.dat of one
//     root; entry i (from 1) is kept aside as prefisso_prima + i, or not at
//     all when there was no earlier file. Anything else is not acted on.
//  2. The journal is on the disk before the first file is moved, and it is
//     removed only after every move of the replace is on the disk.
//  3. Before the journal is on the disk, nothing of the package has moved:
//     the earlier package is whole.
//  4. While the journal is there, each entry's earlier file is either at its
//     own name or at its kept-aside name (not both, never lost), and each new
//     file is either still a temporary or at the entry's name.
//  5. While the journal is there and every entry's name holds a file, either
//     every earlier file is still (or again) at its name and no kept-aside
//     file exists (nothing moved, or all put back: the earlier package), or
//     every new file is in and the kept-aside files are all there (the new
//     package, its journal not yet removed).
//  6. A name missing while the journal is there means the replace is in the
//     middle: putting the earlier files back (and removing new files that
//     had no earlier one) gives the earlier package whole.
//  7. The kept-aside files are removed only after the journal: once it is
//     gone they are plain leftovers, which the next writing run removes.
//  8. Recovery may assume 1 (it checks it, and touches nothing otherwise),
//     and decides from what it finds (5, 6), never from the journal alone.
#include "build/sostituzione.hpp"

#include <cassert>
#include <string>

namespace build {
namespace {

constexpr std::string_view intestazione = "sostituzione pacchetto 1";
constexpr std::string_view chiusura = "fine";
// A package has at most three files: plan, records, cells.
constexpr std::size_t voci_al_piu = 3;

struct voce {
  std::string file, prima;  // prima: empty when there was no earlier file
};

std::string nome_prima(std::size_t posto) {
  return std::string(prefisso_prima) + std::to_string(posto);
}

std::string componi(const std::vector<voce>& voci) {
  std::string t(intestazione);
  t += '\n';
  for (const voce& v : voci) t += v.file + '\t' + v.prima + '\n';
  t += chiusura;
  t += '\n';
  return t;
}

bool finisce_con(std::string_view n, std::string_view coda) {
  return n.size() > coda.size() && n.substr(n.size() - coda.size()) == coda;
}

// Why the files named do not make one scenario's package, or nothing when
// they do (invariant 1).
std::optional<std::string> difetto_pacchetto(const std::vector<voce>& voci) {
  if (voci.size() < 2 || voci.size() > voci_al_piu)
    return "it names " + std::to_string(voci.size()) + " files";
  const bool con_piano = voci.size() == 3;
  const std::string& record = voci[con_piano ? 1 : 0].file;
  const std::string& celle = voci[con_piano ? 2 : 1].file;
  if (!finisce_con(record, coda_record) || !finisce_con(celle, coda_celle) ||
      record.substr(0, record.size() - coda_record.size()) !=
          celle.substr(0, celle.size() - coda_celle.size()))
    return std::string("its files are not a scenario's record and cell files");
  const std::string radice = record.substr(0, record.size() - coda_record.size());
  if (con_piano) {
    const std::string& piano = voci[0].file;
    if (!finisce_con(piano, coda_piano) ||
        radice.rfind(piano.substr(0, piano.size() - coda_piano.size()) + "_", 0) != 0)
      return std::string("its first file is not the plan file of the same scenario");
  }
  for (std::size_t i = 0; i < voci.size(); ++i) {
    if (difetto_nome(voci[i].file) || nome_riservato(voci[i].file))
      return "\"" + voci[i].file + "\" is not a name of a package's file";
    if (!voci[i].prima.empty() && voci[i].prima != nome_prima(i + 1))
      return "\"" + voci[i].prima + "\" is not a name this program keeps a file aside under";
  }
  return std::nullopt;
}

// The entries of a journal, or why it is not one of this program's.
std::optional<std::vector<voce>> analizza(std::string_view t, std::string& difetto) {
  std::vector<std::string_view> righe;
  while (!t.empty()) {
    const auto k = t.find('\n');
    if (k == std::string_view::npos) {
      difetto = "it is cut short";
      return std::nullopt;
    }
    righe.push_back(t.substr(0, k));
    t.remove_prefix(k + 1);
  }
  if (righe.size() < 3 || righe.front() != intestazione || righe.back() != chiusura) {
    difetto = "it does not have a journal's first and last lines";
    return std::nullopt;
  }
  std::vector<voce> voci;
  for (std::size_t i = 1; i + 1 < righe.size(); ++i) {
    const auto tab = righe[i].find('\t');
    if (tab == std::string_view::npos) {
      difetto = "line " + std::to_string(i + 1) + " has no tab";
      return std::nullopt;
    }
    voci.push_back({std::string(righe[i].substr(0, tab)), std::string(righe[i].substr(tab + 1))});
  }
  if (auto d = difetto_pacchetto(voci)) {
    difetto = *d;
    return std::nullopt;
  }
  return voci;
}

// Reads the journal at `percorso`, never more than `giornale_al_piu` bytes.
bool leggi_giornale(platform::file_system& fs, const std::string& percorso, std::string& testo,
                    platform::errore_file& err) {
  auto f = fs.apri(percorso, err);
  if (!f) return false;
  if (f->dimensione() > giornale_al_piu) {
    err = {percorso, "too large for a journal (" + std::to_string(f->dimensione()) +
                         " bytes, more than " + std::to_string(giornale_al_piu) + ")"};
    return false;
  }
  testo.assign(giornale_al_piu + 1, '\0');
  std::size_t letti = 0;
  if (!f->leggi_a(0, testo.data(), testo.size(), letti, err)) return false;
  if (letti > giornale_al_piu) {
    err = {percorso,
           "too large for a journal (it grew past " + std::to_string(giornale_al_piu) + " bytes)"};
    return false;
  }
  testo.resize(letti);
  return true;
}

// Puts the earlier package back: each file kept aside in its place again,
// a new file where there was none removed. Every step looks at the folder
// first, so the same steps finish an undoing that was itself interrupted.
bool annulla(platform::file_system& fs, const std::string& cartella, const std::vector<voce>& voci,
             platform::errore_file& err) {
  for (const voce& v : voci) {
    const std::string file = platform::unisci(cartella, v.file);
    if (!v.prima.empty()) {
      const std::string prima = platform::unisci(cartella, v.prima);
      if (fs.esiste(prima) && !fs.sposta(prima, file, err)) return false;
    } else if (fs.esiste(file) && !fs.cancella(file, err)) {
      return false;
    }
  }
  return fs.sincronizza_cartella(cartella, err);
}

// The replace done and its journal gone: the earlier files kept aside are
// removed (invariant 7). One that cannot be is a leftover the next run in
// the folder removes.
void completa(platform::file_system& fs, const std::string& cartella,
              const std::vector<voce>& voci) {
  for (const voce& v : voci) {
    if (v.prima.empty()) continue;
    const std::string prima = platform::unisci(cartella, v.prima);
    platform::errore_file ignorato;
    if (fs.esiste(prima)) fs.cancella(prima, ignorato);
  }
}

bool togli_giornale(platform::file_system& fs, const std::string& cartella,
                    platform::errore_file& err) {
  return fs.cancella(platform::unisci(cartella, nome_giornale), err) &&
         fs.sincronizza_cartella(cartella, err);
}

}  // namespace

esito_sostituzione sostituisci_pacchetto(platform::file_system& fs, const cartella_presa& presa,
                                         const std::vector<file_nuovo>& nuovi,
                                         platform::errore_file& err) {
  const std::string& cartella = presa.cartella();
  // From the journal to its removal, a request to end waits: the replace is
  // done whole (or undone) first.
  const auto trattenuta = fs.trattieni_fine();
  std::vector<voce> voci;
  for (std::size_t i = 0; i < nuovi.size(); ++i) {
    const bool c_era = fs.esiste(platform::unisci(cartella, nuovi[i].nome));
    voci.push_back({nuovi[i].nome, c_era ? nome_prima(i + 1) : std::string()});
  }
  // What this run writes into its journal is what a later run accepts.
  assert(!difetto_pacchetto(voci));
  {
    const std::string testo = componi(voci);
    assert(testo.size() <= giornale_al_piu);
    auto g = fs.crea(platform::unisci(cartella, nome_giornale), err);
    if (!g || !g->scrivi(testo.data(), testo.size(), err) || !g->conferma(err))
      return esito_sostituzione::annullata;  // nothing renamed yet, and no journal
    if (!fs.sincronizza_cartella(cartella, err)) {
      // Invariant 3: nothing moved yet, the journal may go.
      platform::errore_file ignorato;
      return togli_giornale(fs, cartella, ignorato) ? esito_sostituzione::annullata
                                                    : esito_sostituzione::non_annullata;
    }
  }
  // The earlier files aside, then each new file in its place: until the last
  // is in, one target at least is missing, which tells a later run to undo.
  bool ok = true;
  for (const voce& v : voci) {
    if (!v.prima.empty() &&
        !fs.sposta(platform::unisci(cartella, v.file), platform::unisci(cartella, v.prima), err)) {
      ok = false;
      break;
    }
  }
  for (std::size_t i = 0; ok && i < nuovi.size(); ++i) ok = nuovi[i].metti(err);
  if (ok) {
    // Invariant 2: the journal goes only once the moves are on the disk;
    // until then it and the earlier files stay for the next run.
    if (!fs.sincronizza_cartella(cartella, err) || !togli_giornale(fs, cartella, err))
      return esito_sostituzione::non_confermata;
    completa(fs, cartella, voci);
    return esito_sostituzione::fatta;
  }
  platform::errore_file indietro;
  if (!annulla(fs, cartella, voci, indietro) || !togli_giornale(fs, cartella, indietro))
    return esito_sostituzione::non_annullata;
  return esito_sostituzione::annullata;
}

std::optional<std::string> sostituzione_in_sospeso(platform::file_system& fs,
                                                   const std::string& cartella) {
  std::string giornale = platform::unisci(cartella, nome_giornale);
  if (!fs.esiste(giornale)) return std::nullopt;
  return giornale;
}

bool riordina_cartella(platform::file_system& fs, const std::string& cartella, riordino& r,
                       platform::errore_file& err) {
  r = {};
  if (auto giornale = sostituzione_in_sospeso(fs, cartella)) {
    // Nothing is done on a journal this program did not write (invariant 8).
    const auto rifiuta = [&](const std::string& perche) {
      err = {*giornale,
             "not acted on: " + perche +
                 "; nothing in the folder was touched. Check the package's files, then remove the "
                 "journal to write into the folder again"};
      return false;
    };
    if (fs.di_altro_utente(*giornale)) return rifiuta("the journal belongs to another user");
    std::string testo;
    platform::errore_file lettura;
    if (!leggi_giornale(fs, *giornale, testo, lettura)) {
      if (lettura.motivo.rfind("too large", 0) == 0) return rifiuta(lettura.motivo);
      err = lettura;
      return false;
    }
    std::string difetto;
    const auto voci = analizza(testo, difetto);
    if (!voci)
      return rifiuta("not the journal of a package replace this program wrote (" + difetto + ")");
    bool tutti = true, messi_da_parte = false, con_prima = false;
    for (const voce& v : *voci) {
      tutti = tutti && fs.esiste(platform::unisci(cartella, v.file));
      con_prima = con_prima || !v.prima.empty();
      messi_da_parte =
          messi_da_parte || (!v.prima.empty() && fs.esiste(platform::unisci(cartella, v.prima)));
    }
    const auto trattenuta = fs.trattieni_fine();
    if (tutti) {
      // Invariant 5: with kept-aside files the new package is in; without
      // them, and an earlier package there was, it is the earlier one.
      r.sostituzione = messi_da_parte || !con_prima ? riordino::stato_giornale::completato
                                                    : riordino::stato_giornale::mantenuto;
      if (!togli_giornale(fs, cartella, err)) return false;
      completa(fs, cartella, *voci);
    } else {
      if (!annulla(fs, cartella, *voci, err)) return false;
      if (!togli_giornale(fs, cartella, err)) return false;
      r.sostituzione =
          con_prima ? riordino::stato_giornale::annullato : riordino::stato_giornale::svuotato;
    }
  }
  // What killed runs left: temporary files whose writer is gone, and earlier
  // files kept aside by a replace now finished.
  togli_avanzi(fs, cartella, r);
  return true;
}

namespace {

// Removes the files of `cartella` that `da_togliere` picks; gives how many.
template <class Scelta>
int togli_se(platform::file_system& fs, const std::string& cartella, Scelta&& da_togliere) {
  std::vector<std::string> nomi;
  platform::errore_file ignorato;
  if (!fs.elenca(cartella, nomi, ignorato)) return 0;  // nothing to see: nothing to remove
  int tolti = 0;
  for (const std::string& n : nomi) {
    if (da_togliere(n) && fs.cancella(platform::unisci(cartella, n), ignorato)) ++tolti;
  }
  return tolti;
}

}  // namespace

void togli_avanzi(platform::file_system& fs, const std::string& cartella, riordino& r) {
  r.temporanei_tolti += togli_se(fs, cartella, [&](const std::string& n) {
    return messo_da_parte(n) || fs.temporaneo_orfano(n);
  });
}

int togli_temporanei_orfani(platform::file_system& fs, const std::string& cartella) {
  return togli_se(fs, cartella, [&](const std::string& n) { return fs.temporaneo_orfano(n); });
}

std::vector<std::string> descrivi(const riordino& r) {
  std::vector<std::string> frasi;
  switch (r.sostituzione) {
    case riordino::stato_giornale::nessuno:
      break;
    case riordino::stato_giornale::completato:
      frasi.push_back("finished replacing the package an interrupted run had put in place");
      break;
    case riordino::stato_giornale::annullato:
      frasi.push_back(
          "undid the package replace an interrupted run left unfinished: the earlier package is "
          "back");
      break;
    case riordino::stato_giornale::mantenuto:
      frasi.push_back(
          "found the package replace an interrupted run had begun with nothing moved: the earlier "
          "package is as it was");
      break;
    case riordino::stato_giornale::svuotato:
      frasi.push_back(
          "removed the new files an interrupted run had partly put in place: the folder has no "
          "package, "
          "as before that run");
      break;
  }
  if (r.temporanei_tolti > 0)
    frasi.push_back("removed " + std::to_string(r.temporanei_tolti) + " temporary file" +
                    (r.temporanei_tolti == 1 ? "" : "s") + " left by an interrupted run");
  return frasi;
}

}  // namespace build
