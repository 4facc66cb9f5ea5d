#include "checks/avvisi.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#include "checks/avvisi_interno.hpp"
#include "model/codepage.hpp"
#include "reader/testo.hpp"

namespace checks {

namespace avvisi {

namespace {

// Every item on the row's own line and read whole (whole numbers that fit
// their fields, the empty right-hand speeds of a board), none left over
// after it. `fine` is the end of the row's line; `attesi`, the items of the
// row's kind. The record's tables are looked at directly: this is asked of
// every row of both texts.
bool scritta(std::string_view byte, const model::lettura_registrata& r, std::size_t i,
             std::size_t fine, std::size_t attesi) {
  const model::riga_registrata& x = r.righe[i];
  const std::size_t primo = x.primo, dopo_ultimo = r.fine_item(i);
  if (x.tronca || dopo_ultimo < primo || dopo_ultimo > r.item.size() ||
      dopo_ultimo - primo != attesi)
    return false;
  const bool bordo = static_cast<genere>(x.genere) == genere::indicatori;
  const model::item_registrato* it = r.item.data() + primo;
  // The items stand in text order: the last on the row's line, all are.
  if (attesi > 0 && it[attesi - 1].inizio > fine) return false;
  for (std::size_t k = 0; k < attesi; ++k, ++it) {
    if (!it->numero) continue;
    if (it->fuori) return false;
    // The item reader reads 0 for anything but "-"? digits: a number read
    // as another value was written as digits.
    if (it->valore != 0) continue;
    if (it->inizio > byte.size()) return false;
    // The item's bytes within the text.
    const auto inizio = static_cast<std::size_t>(it->inizio);
    const std::size_t n = std::min<std::size_t>(it->lunghezza, byte.size() - inizio);
    if (n == 0) {
      if (bordo && k >= 5 && k <= 7) continue;
      return false;
    }
    if (!intero_semplice_in(byte, inizio, n)) return false;
  }
  for (std::size_t i = static_cast<std::size_t>(x.dopo); i < fine; ++i) {
    if (byte[i] != ' ' && byte[i] != ',') return false;
  }
  return true;
}

}  // namespace

lettura::lettura(model::testo_sorgente t, std::string_view b, const linee_testo& l,
                 const model::lettura_registrata& r)
    : testo(t),
      byte(b),
      linee(l),
      registro(r),
      esaminati(r, 0, r.esaminati.size()),
      righe(r, 0, r.righe.size()),
      generale(r.generale),
      item_generale(r.item_generale),
      scritte(r.righe.size()),
      usuali(r.righe.size()) {
  // The items of each kind of row, found once.
  std::array<std::size_t, 256> attesi{};
  for (const descrizione_genere& d : reader::generi())
    attesi[static_cast<std::size_t>(d.g)] = d.letture.size();
  std::size_t ln = 0;
  // Row i: 0; 1, read as written; 3, the usual row too.
  auto segni_riga = [&](std::size_t i) -> unsigned {
    const model::riga_registrata& x = r.righe[i];
    const model::esame_registrato& e = r.esaminati.at(x.esame);
    const auto inizio = static_cast<std::size_t>(e.inizio);
    linee.di_da(inizio, ln);
    const std::size_t fine = linee.fine[ln];
    if (!scritta(byte, r, i, fine, attesi[x.genere])) return 0;
    if (e.righe != 1 || e.prima != i || static_cast<sezione>(e.sezione) == sezione::generale)
      return 1;
    std::size_t a = linee.inizio[ln];
    while (a < fine && byte[a] == ' ') ++a;
    return a == inizio ? 3 : 1;
  };
  // The marks of 64 rows are gathered, and set at once.
  for (std::size_t w = 0; w * 64 < r.righe.size(); ++w) {
    std::uint64_t s = 0, u = 0;
    const std::size_t n = std::min<std::size_t>(64, r.righe.size() - w * 64);
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t m = segni_riga(w * 64 + k);
      s |= (m & 1) << k;
      u |= (m >> 1) << k;
    }
    scritte.metti_parola(w, s);
    usuali.metti_parola(w, u);
  }
}

lettura::lettura(model::testo_sorgente t, std::string_view b, const linee_testo& l)
    : lettura(t, b, l, []() -> const model::lettura_registrata& {
        static const model::lettura_registrata nessuna;
        return nessuna;
      }()) {}

bool lettura::errata(std::size_t i) const {
  if (errate.empty()) return false;
  const std::size_t inizio = registro.esaminati.at(registro.righe.at(i).esame).inizio;
  return std::binary_search(errate.begin(), errate.end(), inizio);
}

std::size_t lettura::esaminato_da(std::size_t offset) const {
  std::size_t a = 0, b = registro.esaminati.size();
  while (a < b) {
    const std::size_t m = a + (b - a) / 2;
    if (registro.esaminati[m].inizio < offset) {
      a = m + 1;
    } else {
      b = m;
    }
  }
  return a;
}

model::diagnostica avviso(model::codice codice, const lettura& l, model::intervallo riga,
                          model::intervallo item, std::string messaggio) {
  model::diagnostica d;
  d.codice = codice;
  d.grav = model::gravita::avviso;
  d.testo = l.testo;
  d.riga = riga;
  d.item = item;
  d.messaggio = std::move(messaggio);
  return d;
}

void aiuto(model::diagnostica& d, std::string_view testo) {
  d.note.push_back({true, testo, {}, {}});
}

void nota(model::diagnostica& d, std::string_view testo, const lettura* l, model::intervallo item) {
  d.note.push_back({false, testo, l ? l->testo : model::testo_sorgente::nessuno, item});
}

model::intervallo riga_da(const lettura& l, std::size_t offset) {
  return riga_da(l, offset, l.linee.di(offset));
}

model::intervallo riga_da(const lettura& l, std::size_t offset, std::size_t ln) {
  std::size_t fine = l.linee.fine.at(ln);
  while (fine > offset && (l.byte[fine - 1] == ' ' || l.byte[fine - 1] == '\t')) --fine;
  return {offset, fine};
}

void cita_in(std::string& out, std::string_view byte) {
  // A long item is quoted by its start, an ellipsis and its length: a
  // message stays a line, whatever the text holds.
  const std::size_t intero = byte.size();
  const bool tagliato = intero > citazione_al_piu;
  if (tagliato) byte = byte.substr(0, citazione_taglio);
  out += '\'';
  std::size_t i = 0;
  while (i < byte.size()) {
    // A run of plain ASCII goes as it is, the rest through the code page.
    std::size_t j = i;
    while (j < byte.size() && byte[j] != '\t' && static_cast<unsigned char>(byte[j]) < 0x80) ++j;
    out.append(byte.data() + i, j - i);
    if (j < byte.size() && byte[j] == '\t') {
      out += "\\t";
      ++j;
    } else if (j < byte.size()) {
      const std::size_t k = j;
      while (j < byte.size() && static_cast<unsigned char>(byte[j]) >= 0x80) ++j;
      model::cp1252_a_utf8_in(out, byte.substr(k, j - k));
    }
    i = j;
  }
  if (tagliato) out += "...";
  out += '\'';
  if (tagliato) out += " (" + std::to_string(intero) + " bytes)";
}

std::string cita(std::string_view byte) {
  std::string s;
  s.reserve(byte.size() + 2);
  cita_in(s, byte);
  return s;
}

void nome_riga_in(std::string& out, const lettura& l, const riga_letta& r) {
  const model::intervallo i = l.esaminati[r.esame].dove;
  cita_in(out, l.byte.substr(i.inizio, i.fine - i.inizio));
}

std::string nome_riga(const lettura& l, const riga_letta& r) {
  std::string s;
  nome_riga_in(s, l, r);
  return s;
}

bool lettera(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0xC0;
}

model::intervallo spoglia(std::string_view t, model::intervallo i) {
  while (i.inizio < i.fine && (t[i.inizio] == ' ' || t[i.inizio] == '\t')) ++i.inizio;
  while (i.fine > i.inizio && (t[i.fine - 1] == ' ' || t[i.fine - 1] == '\t')) --i.fine;
  return i;
}

std::string minuscolo(std::string_view t) {
  std::string s;
  for (char c : t) s += static_cast<char>(model::minuscola(static_cast<unsigned char>(c)));
  return s;
}

std::size_t distanza(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  // Three rows of the table: two back, one back, this one.
  std::vector<std::size_t> r2(m + 1), r1(m + 1), r0(m + 1);
  for (std::size_t j = 0; j <= m; ++j) r1[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    r0[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t costo = a[i - 1] == b[j - 1] ? 0 : 1;
      r0[j] = std::min({r1[j] + 1, r0[j - 1] + 1, r1[j - 1] + costo});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        r0[j] = std::min(r0[j], r2[j - 2] + 1);
    }
    std::swap(r2, r1);
    std::swap(r1, r0);
  }
  return r1[m];
}

}  // namespace avvisi

void aggiungi_avvisi(std::string_view linea, std::string_view treno,
                     const model::stato_build& compilato, std::vector<model::diagnostica>& out) {
  aggiungi_avvisi(linea, reader::linee_testo(linea), treno, reader::linee_testo(treno), compilato,
                  out);
}

void aggiungi_avvisi(std::string_view linea, const reader::linee_testo& linee_linea,
                     std::string_view treno, const reader::linee_testo& linee_treno,
                     const model::stato_build& compilato, std::vector<model::diagnostica>& out) {
  using namespace avvisi;
  const bool piano = compilato.flag_tracciato != 0;
  const auto& registro = compilato.registro;
  // Room for two warnings a row read, taken at once: a vector that grows
  // moves its diagnostics at each doubling and takes their pages anew, and
  // the room that no warning fills takes no page.
  std::vector<model::diagnostica> v;
  v.reserve(std::min<std::size_t>(
      2 * (registro.lettura_linea.righe.size() + registro.lettura_treno.righe.size()) + 64,
      std::size_t{1} << 16));

  avviso_codifica(model::testo_sorgente::linea, linea, linee_linea, v);
  avviso_codifica(model::testo_sorgente::treno, treno, linee_treno, v);

  lettura l(model::testo_sorgente::linea, linea, linee_linea, registro.lettura_linea);
  lettura t(model::testo_sorgente::treno, treno, linee_treno, registro.lettura_treno);
  l.tabella = t.tabella = &compilato.tabella;
  for (const model::diagnostica& d : out) {
    if (d.grav == model::gravita::errore && d.testo == model::testo_sorgente::treno)
      t.errate.push_back(d.riga.inizio);
  }
  std::sort(t.errate.begin(), t.errate.end());
  if (l.registro.letta) avvisi_ordine(l, avvisi_forma(l, piano, v), v);
  if (t.registro.letta) {
    avviso_senza_generale(t, v);
    avvisi_ordine(t, avvisi_forma(t, piano, v), v);
    avvisi_tabelle(t, compilato, v);
    avvisi_rallentamenti(t, compilato, v);
    avvisi_fermate(t, v);
    avvisi_percorrenza(t, compilato, v);
  }

  for (const lettura* x : {static_cast<const lettura*>(&l), static_cast<const lettura*>(&t)}) {
    avvisi_fine(*x, compilato, v);
    avvisi_orari(*x, compilato, v);
    avvisi_intervalli(*x, compilato, v);
  }

  // In the order of the texts: the line description first, then the train run.
  // A row written with other separators is told before everything else found
  // at it: what follows there comes of the separators.
  ordina_per(v, [](const model::diagnostica& d) {
    return std::tuple(d.codice != model::w_separatore, d.testo, d.riga.inizio);
  });
  if (out.empty()) {
    out = std::move(v);
    return;
  }
  const auto separatori = std::find_if(v.begin(), v.end(), [](const model::diagnostica& d) {
    return d.codice != model::w_separatore;
  });
  out.reserve(out.size() + v.size());
  if (separatori != v.begin())
    out.insert(out.begin(), std::make_move_iterator(v.begin()),
               std::make_move_iterator(separatori));
  out.insert(out.end(), std::make_move_iterator(separatori), std::make_move_iterator(v.end()));
}

}  // namespace checks
