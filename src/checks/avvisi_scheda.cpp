// W17: the timetable card set against the train run's station rows. The
// card is a picture for the driver that nothing reads; its table rows are
// cells between vertical bars, the fifth the place and the sixth the times.
// A stop shows an arrival and a departure, the first station its departure
// alone to the right of the cell, the last its arrival alone to the left; a
// place passed shows one time in the middle.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "build/build.hpp"
#include "checks/avvisi.hpp"
#include "checks/avvisi_interno.hpp"
#include "model/codepage.hpp"

namespace checks {
namespace {

using namespace avvisi;

struct orario {
  int ore = 0, minuti = 0;
  model::intervallo dove;
  bool operator==(const orario& o) const { return ore == o.ore && minuti == o.minuti; }
};

std::string mostra(int ore, int minuti) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", ore, minuti);
  return buf;
}

// A place as the driver reads it: no blanks around it, one blank for a run
// of them, case left aside.
std::string normale(std::string_view t) { return nome_confrontato(t); }

}  // namespace

std::string nome_confrontato(std::string_view t) {
  std::string n;
  for (char c : t) {
    if (c == ' ' || c == '\t') {
      if (!n.empty() && n.back() != ' ') n += ' ';
    } else {
      n += static_cast<char>(model::minuscola(static_cast<unsigned char>(c)));
    }
  }
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

namespace {

enum class forma { passaggio, fermata, partenza, arrivo };

struct riga_scheda {
  model::intervallo riga, luogo;
  std::string nome;  // normale()
  std::vector<orario> orari;
  forma f = forma::passaggio;
};

bool cifra(char c) { return c >= '0' && c <= '9'; }

// The times "h:mm" or "hh:mm" in a cell that starts at byte `da`.
std::vector<orario> orari_in(std::string_view cella, std::size_t da) {
  std::vector<orario> v;
  for (std::size_t i = 0; i < cella.size(); ++i) {
    if (!cifra(cella[i]) || (i > 0 && cifra(cella[i - 1]))) continue;
    std::size_t k = i;
    while (k < cella.size() && cifra(cella[k])) ++k;
    if (k - i > 2 || k + 2 >= cella.size() || cella[k] != ':' || !cifra(cella[k + 1]) ||
        !cifra(cella[k + 2]) || (k + 3 < cella.size() && cifra(cella[k + 3])))
      continue;
    orario o;
    o.ore = std::stoi(std::string(cella.substr(i, k - i)));
    o.minuti = (cella[k + 1] - '0') * 10 + (cella[k + 2] - '0');
    o.dove = {da + i, da + k + 3};
    v.push_back(o);
    i = k + 2;
  }
  return v;
}

// The card's table rows that hold a time.
std::vector<riga_scheda> righe_scheda(const lettura& l) {
  std::vector<riga_scheda> v;
  for (std::size_t n = 0; n < l.linee.numero(); ++n) {
    const std::size_t a = l.linee.inizio[n], z = l.linee.fine[n];
    std::vector<std::size_t> barre;
    for (std::size_t i = a; i < z; ++i) {
      if (l.byte[i] == '|') barre.push_back(i);
    }
    if (barre.size() < 7) continue;
    riga_scheda r;
    const model::intervallo luogo{barre[4] + 1, barre[5]}, tempi{barre[5] + 1, barre[6]};
    const std::string_view cella = l.byte.substr(tempi.inizio, tempi.fine - tempi.inizio);
    r.orari = orari_in(cella, tempi.inizio);
    if (r.orari.empty()) continue;
    r.riga = riga_da(l, a);
    r.luogo = spoglia(l.byte, luogo);
    r.nome = normale(l.byte.substr(luogo.inizio, luogo.fine - luogo.inizio));
    if (r.orari.size() >= 2) {
      r.f = forma::fermata;
    } else {
      const std::size_t prima = r.orari[0].dove.inizio - tempi.inizio,
                        dopo = tempi.fine - r.orari[0].dove.fine;
      r.f = prima > dopo + 2   ? forma::partenza
            : dopo > prima + 2 ? forma::arrivo
                               : forma::passaggio;
    }
    v.push_back(std::move(r));
  }
  return v;
}

struct stazione_treno {
  std::string nome;  // normale()
  std::string_view scritto;
  std::optional<orario> ora;  // none: the train passes
  std::size_t riga = 0;       // 1-based line in the train run
  model::intervallo dove;     // the name item
};

// A station row's time as the card shows it: none for 0:00:00 (a station
// passed), nor for hours or minutes a card's "h:mm" cannot hold.
std::optional<orario> ora_della_riga(const riga_letta& r) {
  const std::int64_t h = r.item[13].valore, m = r.item[14].valore, sec = r.item[15].valore;
  if ((h == 0 && m == 0 && sec == 0) || h < 0 || h >= 100 || m < 0 || m >= 60) return std::nullopt;
  orario o;
  o.ore = static_cast<int>(h);
  o.minuti = static_cast<int>(m);
  return o;
}

bool riga_di_stazione(const riga_letta& r) {
  return r.g == genere::stazione && !r.tronca && r.item.size() >= 17;
}

// Where a station row's name stands, blanks around it left out.
model::intervallo nome_della_riga(const lettura& l, const riga_letta& r) {
  return spoglia(l.byte, r.item[16].dove);
}

std::vector<stazione_treno> stazioni_treno(const lettura& l) {
  std::vector<stazione_treno> v;
  for (const riga_letta& r : l.righe) {
    if (!riga_di_stazione(r)) continue;
    stazione_treno s;
    const model::intervallo nome = nome_della_riga(l, r);
    s.scritto = l.byte.substr(nome.inizio, nome.fine - nome.inizio);
    s.nome = normale(s.scritto);
    s.dove = nome;
    s.riga = linea_num(l, l.esaminati[r.esame].dove.inizio);
    s.ora = ora_della_riga(r);
    v.push_back(std::move(s));
  }
  return v;
}

// The run's station of a place on the card; none when the run has no station
// of that name.
const stazione_treno* stazione_di(const std::vector<stazione_treno>& stazioni,
                                  const std::string& nome) {
  for (const stazione_treno& s : stazioni) {
    if (s.nome == nome) return &s;
  }
  return nullptr;
}

// Points the reader to the station's row in the train run as well.
void nella_corsa(model::diagnostica& d, const lettura& corsa, const stazione_treno& s) {
  nota(d, "its station row in the train run", &corsa, s.dove);
}

// The card's stops against the run: a place the run lacks, one it passes, or
// a time that is not the station row's.
void fermate_della_scheda(const lettura& carta, const lettura& corsa,
                          const std::vector<riga_scheda>& righe,
                          const std::vector<stazione_treno>& stazioni,
                          std::vector<model::diagnostica>& trovati) {
  for (const riga_scheda& r : righe) {
    if (r.f == forma::passaggio) continue;
    const std::string posto =
        cita(carta.byte.substr(r.luogo.inizio, r.luogo.fine - r.luogo.inizio));
    const stazione_treno* s = stazione_di(stazioni, r.nome);
    if (!s) {
      auto d = avviso(
          model::w_scheda_diversa, carta, r.riga, r.luogo,
          "the card shows a stop at " + posto + ", but the train run has no station of that name");
      aiuto(d, "name the place as its station row does, or add the station to the train run");
      trovati.push_back(std::move(d));
    } else if (!s->ora) {
      auto d = avviso(model::w_scheda_diversa, carta, r.riga, r.luogo,
                      "the card shows a stop at " + posto +
                          ", which the train run passes (its row has no time)");
      nella_corsa(d, corsa, *s);
      trovati.push_back(std::move(d));
    } else if (!(r.orari.back() == *s->ora)) {
      const orario& o = r.orari.back();
      auto d = avviso(model::w_scheda_diversa, carta, r.riga, o.dove,
                      "the card gives " + posto + " " + mostra(o.ore, o.minuti) +
                          ", the train run " + mostra(s->ora->ore, s->ora->minuti));
      nella_corsa(d, corsa, *s);
      aiuto(
          d,
          "the card's departure (the arrival at the last station) is the time of the station row");
      trovati.push_back(std::move(d));
    }
  }
}

// The card's row of the first station after the k-th that the card shows,
// where a missing stop belongs; the card's last row when it shows none of them.
// `righe` is not empty.
const riga_scheda* riga_seguente(const std::vector<riga_scheda>& righe,
                                 const std::vector<stazione_treno>& stazioni, std::size_t k) {
  const riga_scheda* dopo = &righe.back();
  for (std::size_t j = k + 1; j < stazioni.size() && dopo == &righe.back(); ++j) {
    for (const riga_scheda& r : righe) {
      if (r.nome == stazioni[j].nome) {
        dopo = &r;
        break;
      }
    }
  }
  return dopo;
}

// The run's stops on the card: one the card shows passed, or does not show.
void fermate_della_corsa(const lettura& carta, const lettura& corsa,
                         const std::vector<riga_scheda>& righe,
                         const std::vector<stazione_treno>& stazioni,
                         std::vector<model::diagnostica>& trovati) {
  for (std::size_t k = 0; k < stazioni.size(); ++k) {
    const stazione_treno& s = stazioni[k];
    if (!s.ora) continue;
    const riga_scheda* vista = nullptr;
    for (const riga_scheda& r : righe) {
      if (r.nome == s.nome && (!vista || vista->f == forma::passaggio)) vista = &r;
    }
    const std::string quando = mostra(s.ora->ore, s.ora->minuti);
    if (vista && vista->f == forma::passaggio) {
      auto d = avviso(model::w_scheda_diversa, carta, vista->riga, vista->orari[0].dove,
                      "the train run stops at " + cita(s.scritto) + " (" + quando +
                          "), but the card shows the train passing it");
      nella_corsa(d, corsa, s);
      trovati.push_back(std::move(d));
    } else if (!vista && !righe.empty()) {
      // Pointed at the card's row of the next station it shows, where the
      // missing one belongs.
      const riga_scheda* dopo = riga_seguente(righe, stazioni, k);
      auto d = avviso(model::w_scheda_diversa, carta, dopo->riga, dopo->luogo,
                      "the train run stops at " + cita(s.scritto) + " (" + quando +
                          "), but the card does not show it");
      nella_corsa(d, corsa, s);
      trovati.push_back(std::move(d));
    }
  }
}

// The train run compiled in the check's reading against a line description
// of the longest route, so that every row of it is read and recorded.
void leggi_corsa_sola(model::stato_build& s, std::string_view treno) {
  s.registro.riprendi = true;
  reader::testi_scenario testi;
  testi.linea = {true, true, "[generale]\r\nlunghezza percorso, 1000000\r\n[curve]\r\n", false};
  testi.treno = {true, true, std::string(treno), false};
  build::compila(s, 0, testi);
}

}  // namespace

void avvisi_scheda(std::string_view treno, std::string_view scheda,
                   std::vector<model::diagnostica>& out) {
  model::stato_build s;
  leggi_corsa_sola(s, treno);
  avvisi_scheda(s.registro.lettura_treno, treno, scheda, out);
}

std::vector<stazione_della_corsa> stazioni_della_corsa(std::string_view treno) {
  model::stato_build s;
  leggi_corsa_sola(s, treno);
  const linee_testo linee(treno);
  const lettura corsa(model::testo_sorgente::treno, treno, linee, s.registro.lettura_treno);
  std::vector<stazione_della_corsa> v;
  for (const riga_letta& r : corsa.righe) {
    if (!riga_di_stazione(r)) continue;
    const model::intervallo nome = nome_della_riga(corsa, r);
    stazione_della_corsa st;
    st.nome = corsa.byte.substr(nome.inizio, nome.fine - nome.inizio);
    st.posizione = r.item[0].valore;
    st.sosta = r.item[12].valore;
    if (const auto o = ora_della_riga(r)) {
      st.ferma = true;
      st.ore = o->ore;
      st.minuti = o->minuti;
      st.secondi = static_cast<int>(std::clamp<std::int64_t>(r.item[15].valore, 0, 59));
    }
    v.push_back(std::move(st));
  }
  return v;
}

void avvisi_scheda(const model::lettura_registrata& letta, std::string_view treno,
                   std::string_view scheda, std::vector<model::diagnostica>& out) {
  if (!letta.letta) return avvisi_scheda(treno, scheda, out);
  const linee_testo linee_treno(treno), linee_scheda(scheda);
  const lettura corsa(model::testo_sorgente::treno, treno, linee_treno, letta);
  const lettura carta(model::testo_sorgente::scheda, scheda, linee_scheda);
  const std::vector<riga_scheda> righe = righe_scheda(carta);
  const std::vector<stazione_treno> stazioni = stazioni_treno(corsa);
  std::vector<model::diagnostica> trovati;
  fermate_della_scheda(carta, corsa, righe, stazioni, trovati);
  fermate_della_corsa(carta, corsa, righe, stazioni, trovati);
  if (righe.empty() && std::any_of(stazioni.begin(), stazioni.end(),
                                   [](const stazione_treno& s) { return s.ora.has_value(); })) {
    auto d = avviso(model::w_scheda_diversa, carta, {}, {},
                    "the card shows no row with a time, but the train run stops at its stations");
    aiuto(d,
          "a table row is cells between vertical bars: the fifth the place, the sixth its times");
    trovati.push_back(std::move(d));
  }
  std::stable_sort(trovati.begin(), trovati.end(),
                   [](const model::diagnostica& a, const model::diagnostica& b) {
                     return a.riga.inizio < b.riga.inizio;
                   });
  for (auto& d : trovati) out.push_back(std::move(d));
}

std::vector<luogo_scheda> luoghi_scheda(std::string_view scheda) {
  const linee_testo linee(scheda);
  const lettura carta(model::testo_sorgente::scheda, scheda, linee);
  std::vector<luogo_scheda> v;
  for (riga_scheda& r : righe_scheda(carta)) v.push_back({r.luogo, std::move(r.nome)});
  return v;
}

}  // namespace checks
