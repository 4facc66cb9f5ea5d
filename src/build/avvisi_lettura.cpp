// The texts read again as the two compilers read them: the same item reader,
// the same search for "[generale]", the same dash rules and keyword tests in
// the same order, each row reading its fixed number of items whatever the
// line ends. Nothing is compiled: every item is kept with its bytes. Unlike
// the build, the reading goes on past rows that a placement or a position
// check would stop at, so that the whole text is looked at.
#include <algorithm>
#include <limits>

#include "build/avvisi_interno.hpp"
#include "reader/testo.hpp"

namespace build::avvisi {
namespace {

using reader::contiene;
using reader::contiene_nc;


// The item reader with the bytes of every item kept.
class lettore_segnato {
 public:
  explicit lettore_segnato(std::string_view t) : r_(t) {}
  bool fine() const { return r_.fine(); }
  std::size_t posizione() const { return r_.posizione(); }
  model::intervallo ultimo() const { return {r_.inizio_ultimo(), r_.fine_ultimo()}; }

  // The item as a view into the text: an item of megabytes is not copied.
  bool stringa(std::string_view& item) { return r_.leggi_stringa(item); }
  // A number into a field of the width `w` (L, S or B). False only when no
  // byte remains; a value that does not fit is marked and read as 0.
  bool numero(char w, item_letto& it) {
    if (r_.fine()) return false;
    std::int64_t minimo = std::numeric_limits<std::int32_t>::min(), massimo = std::numeric_limits<std::int32_t>::max();
    if (w == 'S') minimo = std::numeric_limits<std::int16_t>::min(), massimo = std::numeric_limits<std::int16_t>::max();
    if (w == 'B') minimo = 0, massimo = 255;
    std::int64_t v = 0;
    it.fuori = !r_.leggi_numero(minimo, massimo, v);
    it.valore = it.fuori ? 0 : v;
    it.dove = ultimo();
    return true;
  }

 private:
  reader::lettore r_;
};

struct lettore_testo {
  lettura& l;
  lettore_segnato r;
  std::string_view item;
  bool fermo = false;  // the text ended inside a row or a dash read

  lettore_testo(lettura& out) : l(out), r(out.byte) {}

  // Whether an item starts its line, past the blanks before it.
  bool primo_della_linea(std::size_t o) const {
    while (o > 0 && l.byte[o - 1] == ' ') --o;
    return o == 0 || l.byte[o - 1] == '\r' || l.byte[o - 1] == '\n';
  }

  // Reads the rows the current item starts, each test on the same item. Only
  // items that start rows or lines are kept: the others are numbers of rows
  // the build did not know, or free text, and a text of commas holds millions.
  void esamina(sezione s, bool piano) {
    std::vector<genere> generi;
    for (genere g : generi_di(s)) {
      if (g == genere::curva && !piano) continue;
      if (descrivi(g).prova(item)) generi.push_back(g);
    }
    if (generi.empty() && !primo_della_linea(r.ultimo().inizio)) return;
    l.esaminati.push_back({r.ultimo(), s, false, {}});
    const std::size_t e = l.esaminati.size() - 1;
    for (genere g : generi) {
      if (fermo) return;
      leggi_riga(g, e);
    }
  }

  void leggi_riga(genere g, std::size_t e) {
    riga_letta rl{g, e, {}, false, 0};
    for (char w : descrivi(g).letture) {
      item_letto it;
      if (w == 'T') {
        std::string_view testo;
        if (!r.stringa(testo)) {
          rl.tronca = true;
          break;
        }
        it.numero = false;
        it.dove = r.ultimo();
      } else if (!r.numero(w, it)) {
        rl.tronca = true;
        break;
      }
      rl.item.push_back(it);
    }
    rl.dopo = r.posizione();
    if (rl.tronca) fermo = true;
    l.esaminati[e].righe.push_back(l.righe.size());
    l.righe.push_back(std::move(rl));
  }

  void passa(sezione s) {
    if (primo_della_linea(r.ultimo().inizio)) l.esaminati.push_back({r.ultimo(), s, true, {}});
  }

  // Rows up to the end of the text, with the dash rule that passes over up
  // to two items holding "-".
  void righe(sezione s, bool piano) {
    while (!fermo) {
      if (r.fine()) return;
      if (!r.stringa(item) || r.fine()) return;
      bool finito = false;
      for (int k = 0; k < 2 && contiene(item, "-"); ++k) {
        passa(s);
        if (!r.stringa(item) || r.fine()) {
          finito = true;
          break;
        }
      }
      if (finito) return;
      esamina(s, piano);
    }
  }
};

}  // namespace

lettura leggi_linea(std::string_view byte, const linee_testo& linee, bool piano) {
  lettura l(model::testo_sorgente::linea, byte, linee);
  lettore_testo t(l);
  // The search for the general section.
  for (;;) {
    if (!t.r.stringa(t.item) || t.r.fine()) return l;
    if (contiene_nc(t.item, "[generale]")) break;
  }
  l.generale = true;
  l.item_generale = t.r.ultimo();
  // The general section, with its dash rule of ten items.
  for (;;) {
    if (t.r.fine()) break;
    if (!t.r.stringa(t.item) || t.r.fine()) return l;
    for (int k = 0; k < 10; ++k) {
      if (!contiene(t.item, "-")) continue;
      t.passa(sezione::generale);
      if (!t.r.stringa(t.item)) return l;
    }
    t.esamina(sezione::generale, piano);
    if (t.fermo) return l;
    if (reader::chiude_generale(t.item)) break;
  }
  t.righe(sezione::corpo, piano);
  return l;
}

lettura leggi_treno(std::string_view byte, const linee_testo& linee) {
  lettura l(model::testo_sorgente::treno, byte, linee);
  lettore_testo t(l);
  do {
    if (!t.r.stringa(t.item)) return l;
  } while (!t.r.fine() && !contiene_nc(t.item, "[generale]"));
  if (!contiene_nc(t.item, "[generale]")) return l;
  l.generale = true;
  l.item_generale = t.r.ultimo();
  t.righe(sezione::treno, true);
  return l;
}

}  // namespace build::avvisi
