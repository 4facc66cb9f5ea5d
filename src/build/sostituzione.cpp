#include "build/sostituzione.hpp"

#include <string>

namespace build {
namespace {

constexpr std::string_view intestazione = "sostituzione pacchetto 1";
constexpr std::string_view chiusura = "fine";
// More files than a package has: a journal that names more is not one of ours.
constexpr std::size_t voci_al_piu = 16;

struct voce {
  std::string file, prima;  // prima: empty when there was no earlier file
};

// A name in the folder, never a path: the journal is read back from the disk.
bool nome_semplice(std::string_view n) {
  if (n.empty() || n == "." || n == ".." || n.size() > 255) return false;
  for (char c : n) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string componi(const std::vector<voce>& voci) {
  std::string t(intestazione);
  t += '\n';
  for (const voce& v : voci) t += v.file + '\t' + v.prima + '\n';
  t += chiusura;
  t += '\n';
  return t;
}

std::optional<std::vector<voce>> analizza(std::string_view t) {
  std::vector<std::string_view> righe;
  while (!t.empty()) {
    const auto k = t.find('\n');
    if (k == std::string_view::npos) return std::nullopt;  // cut short
    righe.push_back(t.substr(0, k));
    t.remove_prefix(k + 1);
  }
  if (righe.size() < 3 || righe.size() > voci_al_piu + 2 || righe.front() != intestazione ||
      righe.back() != chiusura)
    return std::nullopt;
  std::vector<voce> voci;
  for (std::size_t i = 1; i + 1 < righe.size(); ++i) {
    const auto tab = righe[i].find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    voce v{std::string(righe[i].substr(0, tab)), std::string(righe[i].substr(tab + 1))};
    if (!nome_semplice(v.file)) return std::nullopt;
    if (!v.prima.empty() && (!nome_semplice(v.prima) || v.prima.rfind(prefisso_prima, 0) != 0)) return std::nullopt;
    voci.push_back(std::move(v));
  }
  return voci;
}

// Puts the earlier package back: each file kept aside in its place again,
// a new file where there was none removed. Every step looks at the folder
// first, so the same steps finish an undoing that was itself interrupted.
bool annulla(platform::FileSystem& fs, const std::string& cartella, const std::vector<voce>& voci,
             platform::Errore& err) {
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

// The replace done: the earlier files kept aside are removed. One that cannot
// be is a leftover the next run in the folder removes.
void completa(platform::FileSystem& fs, const std::string& cartella, const std::vector<voce>& voci) {
  for (const voce& v : voci) {
    if (v.prima.empty()) continue;
    const std::string prima = platform::unisci(cartella, v.prima);
    platform::Errore ignorato;
    if (fs.esiste(prima)) fs.cancella(prima, ignorato);
  }
}

bool togli_giornale(platform::FileSystem& fs, const std::string& cartella, platform::Errore& err) {
  return fs.cancella(platform::unisci(cartella, nome_giornale), err) && fs.sincronizza_cartella(cartella, err);
}

}  // namespace

esito_sostituzione sostituisci_pacchetto(platform::FileSystem& fs, const std::string& cartella,
                                         const std::vector<file_nuovo>& nuovi, platform::Errore& err) {
  // From the journal to its removal, a request to end waits: the replace is
  // done whole (or undone) first.
  const auto trattenuta = fs.trattieni_fine();
  std::vector<voce> voci;
  for (std::size_t i = 0; i < nuovi.size(); ++i) {
    const bool c_era = fs.esiste(platform::unisci(cartella, nuovi[i].nome));
    voci.push_back({nuovi[i].nome, c_era ? std::string(prefisso_prima) + std::to_string(i + 1) : std::string()});
  }
  {
    const std::string testo = componi(voci);
    auto g = fs.crea(platform::unisci(cartella, nome_giornale), err);
    if (!g || !g->scrivi(testo.data(), testo.size(), err) || !g->conferma(err))
      return esito_sostituzione::annullata;  // nothing renamed yet, and no journal
    if (!fs.sincronizza_cartella(cartella, err)) {
      platform::Errore ignorato;
      return togli_giornale(fs, cartella, ignorato) ? esito_sostituzione::annullata
                                                    : esito_sostituzione::non_annullata;
    }
  }
  // The earlier files aside, then each new file in its place: until the last
  // is in, one target at least is missing, which tells a later run to undo.
  bool ok = true;
  for (const voce& v : voci) {
    if (!v.prima.empty() && !fs.sposta(platform::unisci(cartella, v.file), platform::unisci(cartella, v.prima), err)) {
      ok = false;
      break;
    }
  }
  for (std::size_t i = 0; ok && i < nuovi.size(); ++i) ok = nuovi[i].metti(err);
  if (ok) {
    platform::Errore ignorato;
    fs.sincronizza_cartella(cartella, ignorato);
    completa(fs, cartella, voci);
    // A journal that cannot be removed is finished by the next run.
    togli_giornale(fs, cartella, ignorato);
    return esito_sostituzione::fatta;
  }
  platform::Errore indietro;
  if (!annulla(fs, cartella, voci, indietro) || !togli_giornale(fs, cartella, indietro))
    return esito_sostituzione::non_annullata;
  return esito_sostituzione::annullata;
}

std::optional<std::string> sostituzione_in_sospeso(platform::FileSystem& fs, const std::string& cartella) {
  std::string giornale = platform::unisci(cartella, nome_giornale);
  if (!fs.esiste(giornale)) return std::nullopt;
  return giornale;
}

bool riordina_cartella(platform::FileSystem& fs, const std::string& cartella, riordino& r, platform::Errore& err) {
  r = {};
  if (auto giornale = sostituzione_in_sospeso(fs, cartella)) {
    std::string testo;
    if (!fs.leggi(*giornale, testo, err)) return false;
    const auto voci = analizza(testo);
    if (!voci) {
      err = {*giornale, "not the journal of a package replace: remove it once the package in the folder is checked"};
      return false;
    }
    bool tutti = true;
    for (const voce& v : *voci) tutti = tutti && fs.esiste(platform::unisci(cartella, v.file));
    const auto trattenuta = fs.trattieni_fine();
    if (tutti) {
      completa(fs, cartella, *voci);
    } else if (!annulla(fs, cartella, *voci, err)) {
      return false;
    }
    if (!togli_giornale(fs, cartella, err)) return false;
    r.sostituzione = tutti ? riordino::giornale::completato : riordino::giornale::annullato;
  }
  // What killed runs left: temporary files whose writer is gone, and earlier
  // files kept aside by a replace now finished.
  std::vector<std::string> nomi;
  platform::Errore ignorato;
  if (!fs.elenca(cartella, nomi, ignorato)) return true;  // nothing to see: nothing to remove
  for (const std::string& n : nomi) {
    if (n.rfind(prefisso_prima, 0) != 0 && !fs.temporaneo_orfano(n)) continue;
    if (fs.cancella(platform::unisci(cartella, n), ignorato)) ++r.temporanei_tolti;
  }
  return true;
}

std::vector<std::string> descrivi(const riordino& r) {
  std::vector<std::string> frasi;
  switch (r.sostituzione) {
    case riordino::giornale::nessuno: break;
    case riordino::giornale::completato:
      frasi.push_back("finished replacing the package an interrupted run had put in place");
      break;
    case riordino::giornale::annullato:
      frasi.push_back("undid the package replace an interrupted run left unfinished: the earlier package is back");
      break;
  }
  if (r.temporanei_tolti > 0)
    frasi.push_back("removed " + std::to_string(r.temporanei_tolti) + " temporary file" +
                    (r.temporanei_tolti == 1 ? "" : "s") + " left by an interrupted run");
  return frasi;
}

}  // namespace build
