// W1 to W5: each item the build took as a row's first item, and each row it
// read, set against the line the author wrote it on. A row that reads on into
// the next line is reported at its own line; what it swallowed there is not
// reported again.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "checks/avvisi_interno.hpp"
#include "checks/diagnostica.hpp"
#include "reader/testo.hpp"

namespace checks::avvisi {
namespace {

// Words appended to a message are taken with their length, not measured.
using namespace std::string_view_literals;

bool cifra(char c) { return c >= '0' && c <= '9'; }

// The items of [a, b) between commas, as an author counts them.
std::vector<model::intervallo> tra_virgole(std::string_view t, std::size_t a, std::size_t b) {
  std::vector<model::intervallo> v;
  std::size_t i = a;
  for (;;) {
    std::size_t c = i;
    while (c < b && t[c] != ',') ++c;
    v.push_back(spoglia(t, {i, c}));
    if (c >= b) break;
    i = c + 1;
  }
  return v;
}

bool numerico(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  return !s.empty() && cifra(s[0]);
}

// Numbers separated by blanks or tabs, and nothing else ("10 500").
bool solo_numeri(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    const std::size_t j = std::min(t.find_first_of(" \t", i), t.size());
    if (j > i && !intero_semplice(t.substr(i, j - i))) return false;
    i = j + 1;
  }
  return true;
}

// "12" and "5" of "12.5" (or "12,5") rounded to a whole number, halves away
// from 0: 13. Nothing when either part is not digits, or too long.
std::optional<std::int64_t> arrotondato(std::string_view intero, std::string_view frazione) {
  const bool meno = !intero.empty() && intero[0] == '-';
  if (meno) intero.remove_prefix(1);
  const auto cifre = [](std::string_view x) { return std::all_of(x.begin(), x.end(), cifra); };
  if (frazione.empty() || !cifre(intero) || !cifre(frazione) || intero.size() > 15)
    return std::nullopt;
  std::int64_t v = 0;
  for (char c : intero) v = v * 10 + (c - '0');
  if (frazione[0] >= '5') ++v;
  return meno ? -v : v;
}

// "9.500": points between groups of three digits, as thousands are written.
// Without the points ("9500") it is the number meant.
bool con_migliaia(std::string_view t) {
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  const std::size_t p = t.find('.');
  if (p == 0 || p > 3 || p == std::string_view::npos) return false;
  // Groups of a point and three digits after the first: told by the length first.
  if ((t.size() - p) % 4 != 0) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::size_t dopo = i > p ? i - p - 1 : 0;
    const bool punto = i == p || (i > p && dopo % 4 == 3);
    if (punto ? t[i] != '.' : !cifra(t[i])) return false;
  }
  return true;
}

// A number item's text the build cannot read, looked at once for its
// message and its help: where its first tab, blank and point stand, and
// whether it holds digits.
struct numero_scritto {
  static constexpr std::size_t nessuno = std::string_view::npos;
  std::string_view t;
  std::size_t tab = nessuno, spazio = nessuno, punto = nessuno;
  bool cifre = false;
  bool migliaia = false;  // written with thousands points

  explicit numero_scritto(std::string_view x) : t(x), migliaia(con_migliaia(x)) {
    for (std::size_t i = 0; i < t.size(); ++i) {
      const char c = t[i];
      if (c == '\t' && tab == nessuno) tab = i;
      if (c == ' ' && spazio == nessuno) spazio = i;
      if (c == '.' && punto == nessuno) punto = i;
      cifre = cifre || cifra(c);
    }
  }
};

// Why a number item's text is not a whole number.
std::string_view perche(const numero_scritto& n) {
  if (n.t.empty()) return "is empty";
  if (n.tab != numero_scritto::nessuno) return "holds a tab";
  if (n.spazio != numero_scritto::nessuno) return "has a blank inside";
  if (n.migliaia) return "has a thousands point";
  if (n.punto != numero_scritto::nessuno && n.cifre) return "has a decimal point";
  if (n.t[0] == '+') return "has a plus sign";
  if (std::any_of(n.t.begin(), n.t.end(), lettera)) return "holds letters";
  return "is not a whole number";
}

// A position or a length: a field the texts give in metres.
// "h, m, s" of a time written "h:mm" or "h:mm:ss" (one or two digits of
// hours), leading zeros left out; nothing for any other item.
std::optional<std::string> parti_ora(std::string_view t) {
  std::string v;
  std::size_t parti = 0, i = 0;
  while (i <= t.size()) {
    std::size_t j = t.find(':', i);
    if (j == std::string_view::npos) j = t.size();
    const std::string_view p = t.substr(i, j - i);
    const bool larga = parti == 0 ? (p.size() == 1 || p.size() == 2) : p.size() == 2;
    if (!larga || p[0] == '-' || !intero_semplice(p) || ++parti > 3) return std::nullopt;
    if (parti > 1 && (p[0] - '0') * 10 + (p[1] - '0') > 59) return std::nullopt;
    const std::string_view cifre = p.size() == 2 && p[0] == '0' ? p.substr(1) : p;
    v += (parti > 1 ? ", " : "") + std::string(cifre);
    i = j + 1;
  }
  if (parti < 2) return std::nullopt;
  return parti == 2 ? v + ", 0" : v;
}

bool in_metri(std::string_view campo) {
  return campo.ends_with("position") || campo.ends_with("length") || campo == "start";
}

// "WHY: did you mean V (T HOW)?", appended to `s`.
void proponi(std::string& s, std::string_view perche, std::int64_t v, std::string_view t,
             std::string_view come) {
  s += perche;
  s += ": did you mean "sv;
  s += model::cifre(v).testo();
  s += " ("sv;
  s += t;
  s += come;
  s += ")?"sv;
}

// What the author probably meant by a number the build cannot read,
// appended to `s`. In a field of metres (`metri`) a decimal number below
// 50, less than one cell, is read as kilometres: "0.8" for a slowdown's
// length is 800 m; "900.4" is 900 m rounded.
// A kilometre post as written, "74+500": its metres (74500).
std::optional<std::int64_t> km_scritto(std::string_view t) {
  const std::size_t p = t.find('+');
  if (p == 0 || p == std::string_view::npos || p > 6 || t.size() - p - 1 != 3) return std::nullopt;
  std::int64_t v = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i == p) continue;
    if (!cifra(t[i])) return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  return v;
}

// A kilometre post in a field of metres, with the route metre that bears it
// by the line's kilometric references (`tabella`, when they are known).
bool aiuto_km(std::string& s, std::string_view t, const model::tabella_stazioni* tabella) {
  const auto km = km_scritto(t);
  if (!km || !tabella) return false;
  const auto m = metro_di_km(*tabella, *km);
  if (!m) return false;
  s += "positions are route metres, and kilometre post "sv;
  s += t;
  s += " is route metre "sv;
  s += model::cifre(*m).testo();
  s += " by the line's kilometric references: did you mean "sv;
  s += model::cifre(*m).testo();
  s += '?';
  return true;
}

void aiuto_numero(std::string& s, const numero_scritto& n, bool metri,
                  const model::tabella_stazioni* tabella) {
  const std::string_view t = n.t;
  s += "the build read 0; "sv;
  if (t.empty()) {
    s += "write the number (0, if that is what is meant)"sv;
    return;
  }
  if (n.tab != numero_scritto::nessuno) {
    s += "only blanks and commas separate items: replace the tab"sv;
    return;
  }
  if (metri && aiuto_km(s, t, tabella)) return;
  if (n.migliaia) {
    s += "values are whole numbers, written without a thousands point: did you mean "sv;
    for (char c : t) {
      if (c != '.') s += c;
    }
    s += '?';
    return;
  }
  if (const std::size_t p = n.punto; p != numero_scritto::nessuno) {
    const std::string_view intero = t.substr(0, p), frazione = t.substr(p + 1);
    if (metri && !intero.empty() && intero.size() <= 2 && std::stoi(std::string(intero)) < 50 &&
        !frazione.empty()) {
      // The metres: the integer part and three digits of the fraction, the rest rounded.
      const std::string mille = std::string(intero) + std::string(frazione.substr(0, 3)) +
                                std::string(frazione.size() < 3 ? 3 - frazione.size() : 0, '0');
      const std::string_view resto = frazione.size() > 3 ? frazione.substr(3) : "0";
      if (const auto m = arrotondato(mille, resto))
        return proponi(s, "positions and lengths are whole metres", *m, t, " km in metres");
    }
    if (const auto r = arrotondato(intero, frazione))
      return proponi(s, "values are whole numbers", *r, t, " rounded");
  }
  std::string m;
  for (char c : t) {
    if (c == 'o' || c == 'O') c = '0';
    if (c == 'l' || c == 'I') c = '1';
    if (c == '+' && m.empty()) continue;
    if (c == '.') break;
    m += c;
  }
  if (intero_semplice(m)) {
    s += "did you mean "sv;
    s += m;
    s += '?';
    return;
  }
  s += "write a whole number"sv;
}

struct forma {
  const lettura& l;
  bool piano;
  std::vector<model::diagnostica>& out;
  segni cascata;     // per line: its first item went into a row begun on an earlier line
  segni segnalata;   // per line: a warning already points here
  segni separatore;  // per line: a row separated by ";" or tabs, told
  // The text of a frequent message as it is written, its room kept from one
  // to the next: each is then kept in a string of its own size.
  std::string bozza;
  esito_forma esito;
  // Body rows in the general section are told once, with their count; a
  // header without its closing bracket is the usual cause.
  std::optional<model::intervallo> intestazione_rotta;
  std::optional<std::size_t> gruppo;
  std::size_t cursore = 0;  // the line of the last item examined
  std::size_t righe_gruppo = 0, prima_gruppo = 0, ultima_gruppo = 0;

  forma(const lettura& lt, bool p, std::vector<model::diagnostica>& o)
      : l(lt),
        piano(p),
        out(o),
        cascata(lt.linee.numero()),
        segnalata(lt.linee.numero()),
        separatore(lt.linee.numero()) {
    // The usual rows are clean unless a line marked on the way says otherwise.
    esito.pulita = l.usuali;
  }

  std::string_view testo(model::intervallo i) const {
    return l.byte.substr(i.inizio, i.fine - i.inizio);
  }
  std::size_t fine_linea(std::size_t ln) const { return l.linee.fine[ln]; }
  std::size_t primo_item(std::size_t ln) const {
    std::size_t a = l.linee.inizio[ln];
    while (a < fine_linea(ln) && l.byte[a] == ' ') ++a;
    return a;
  }
  void emetti(model::diagnostica&& d, std::size_t ln) {
    segnalata.metti(ln);
    out.push_back(std::move(d));
  }
  std::string linea_di(std::size_t offset) const {
    return "line " + std::to_string(linea_num(l, offset));
  }

  // An empty item is shown at the comma or line end that closes it (an empty
  // range would stand for the row's first item).
  model::intervallo visibile(model::intervallo i) const {
    if (!i.vuoto()) return i;
    if (i.inizio < l.byte.size()) return {i.inizio, i.inizio + 1};
    return {i.inizio > 0 ? i.inizio - 1 : 0, i.inizio};
  }

  // The lines past its own that a row took items from.
  void segna_cascata(const riga_letta& r, std::size_t ln) {
    // The items stand in text order: a row whose last item is on its own
    // line took none from the lines after it.
    if (r.item.empty() || r.item.back().dove.inizio <= fine_linea(ln)) return;
    for (const item_letto& it : r.item) {
      for (std::size_t q = ln + 1; q <= l.linee.di(it.dove.inizio) && q < cascata.size(); ++q)
        cascata.metti(q);
    }
  }

  // The items after a first item on its line, split at the commas.
  std::vector<model::intervallo> dopo_chiave(const item_esaminato& e, std::size_t ln) const {
    std::size_t p = e.dove.fine;
    while (p < fine_linea(ln) && l.byte[p] == ' ') ++p;
    if (p >= fine_linea(ln) || l.byte[p] != ',') return {};
    return tra_virgole(l.byte, p + 1, fine_linea(ln));
  }

  // The comma after the first item, past its blanks; npos when its line has
  // none there.
  std::size_t virgola_dopo(const item_esaminato& e, std::size_t ln) const {
    std::size_t p = e.dove.fine;
    const std::size_t fine = fine_linea(ln);
    while (p < fine && l.byte[p] == ' ') ++p;
    return p < fine && l.byte[p] == ',' ? p : std::string_view::npos;
  }

  // Whether a number follows among the items after the comma at `p`.
  bool numeri_dopo(std::size_t p, std::size_t ln) const {
    const std::size_t fine = fine_linea(ln);
    while (p < fine) {
      std::size_t c = p + 1;
      while (c < fine && l.byte[c] != ',') ++c;
      if (numerico(testo(spoglia(l.byte, {p + 1, c})))) return true;
      p = c;
    }
    return false;
  }

  // --- W1, W2: a line that looks like a row and reads as none --------------

  // The keyword nearest to an unknown first item, when it is near enough.
  std::string vicina(std::string_view item, sezione s) const {
    // Keywords are short: a long item is nobody's misspelt keyword.
    constexpr std::size_t al_piu = 64;
    if (item.size() > 4 * al_piu) return {};
    const std::string basso = minuscolo(item);
    std::vector<std::string> parole;
    for (genere g : generi_di(s)) {
      if (g == genere::curva) {
        for (char lato : {'s', 'd'}) {
          for (char c = '1'; c <= '6'; ++c) parole.push_back(std::string("curva") + lato + c);
        }
      } else {
        parole.emplace_back(descrivi(g).parola);
      }
    }
    std::string scelta;
    std::size_t migliore = 3;
    for (const std::string& p : parole) {
      // Only keywords within two edits are offered: lengths tell most apart.
      auto vicino = [&](std::string_view w) {
        return w.size() + 2 >= p.size() && w.size() <= p.size() + 2;
      };
      std::size_t d = basso.size() <= al_piu && vicino(basso) ? distanza(basso, p) : al_piu;
      if (p.find(' ') == std::string::npos) {
        // A one-word keyword is also looked for among the item's words.
        std::size_t i = 0;
        while (i < basso.size()) {
          std::size_t j = basso.find(' ', i);
          if (j == std::string::npos) j = basso.size();
          const std::string_view w = std::string_view(basso).substr(i, j - i);
          if (j > i && vicino(w)) d = std::min(d, distanza(w, p));
          i = j + 1;
        }
      }
      if (d < migliore && d * 3 <= p.size()) {
        migliore = d;
        scelta = p;
      }
    }
    return scelta;
  }

  // The kind an item would be read as in another section or text.
  const descrizione_genere* altrove(std::string_view item, sezione qui) const {
    if (item.size() > item_da_indovinare) return nullptr;
    const std::string basso = minuscolo(item);
    for (sezione s : {sezione::generale, sezione::corpo, sezione::treno}) {
      if (s == qui) continue;
      for (genere g : generi_di(s)) {
        if (g == genere::curva && !piano) continue;
        if (descrivi(g).prova(basso)) return &descrivi(g);
      }
    }
    return nullptr;
  }

  // A body row in the general section: told once for the whole run of them,
  // at the header that failed to end the section when there is one.
  void corpo_in_generale(std::string_view item, model::intervallo riga, model::intervallo dove,
                         std::size_t ln) {
    segnalata.metti(ln);
    ultima_gruppo = ln;
    ++righe_gruppo;
    if (gruppo) return;
    prima_gruppo = ln;
    gruppo = out.size();
    if (intestazione_rotta) {
      const std::string_view h = testo(*intestazione_rotta);
      const bool apre = h.find('[') != std::string_view::npos;
      auto d = avviso(model::w_riga_sconosciuta, l, riga_da(l, intestazione_rotta->inizio),
                      *intestazione_rotta,
                      "header " + cita(h) + " lacks its \"" + (apre ? "]" : "[") +
                          "\": the general section goes on past it, and the body rows after it are "
                          "passed over");
      aiuto(d, "write " + cita(apre ? std::string(h) + "]" : "[" + std::string(h)));
      out.push_back(std::move(d));
      return;
    }
    auto d = avviso(
        model::w_riga_sconosciuta, l, riga, dove,
        "row " + cita(item) + " belongs after the general section: here the build passes over it");
    aiuto(d,
          "the general section ends at the first \"[...]\" header: put one, such as \"[curve]\", "
          "before this row");
    out.push_back(std::move(d));
  }

  void senza_riga(const item_esaminato& e, std::size_t ln) {
    const std::string_view item = testo(e.dove);
    // Most such lines have no comma after the item: that is seen before the
    // item is searched through.
    const std::size_t virgola = virgola_dopo(e, ln);
    if (virgola == std::string_view::npos) return;
    if (item.find('[') != std::string_view::npos || item.find(']') != std::string_view::npos)
      return;
    if (!numeri_dopo(virgola, ln)) return;
    const model::intervallo riga = riga_da(l, e.dove.inizio);
    if (e.trattino) {
      // A "-" at the front is a way to put a row aside; one inside a word is a slip.
      std::size_t k = item.find('-');
      if (k == 0 || k == std::string_view::npos || !lettera(item[k - 1])) return;
      auto d = avviso(model::w_riga_sconosciuta, l, riga, e.dove,
                      "first item " + cita(item) +
                          " holds \"-\": the build passes over it and reads no row here");
      aiuto(d, "write the keyword without \"-\"");
      return emetti(std::move(d), ln);
    }
    if (e.sez == sezione::generale && item.size() <= item_da_indovinare) {
      const std::string basso = minuscolo(item);
      for (genere g : generi_di(sezione::generale)) {
        if (!descrivi(g).prova(basso)) continue;
        auto d = avviso(model::w_maiuscole, l, riga, e.dove,
                        "keyword " + cita(item) +
                            " is not read: the general section matches it in lower case only");
        nota(d, g == genere::ripetizione       ? "the signal repetition stays 0, 0, 0"
                : g <= genere::progressiva_uno ? "this kilometric reference stays 0, 0, 0"
                                               : "this background value stays 0");
        aiuto(d, "write " + cita(basso));
        return emetti(std::move(d), ln);
      }
    }
    if (e.sez == sezione::corpo && !piano && reader::contiene_nc(item, "curva"))
      return;  // without a plan, curve rows are not read on purpose
    const descrizione_genere* g = altrove(item, e.sez);
    if (g && g->sez == sezione::corpo && e.sez == sezione::generale)
      return corpo_in_generale(item, riga, e.dove, ln);
    if (g) {
      const std::string dove = g->sez == sezione::generale
                                   ? "belongs in the line description's general section"
                               : g->sez == sezione::corpo ? "belongs in the line description"
                                                          : "belongs in the train run";
      return emetti(avviso(model::w_riga_sconosciuta, l, riga, e.dove,
                           "row " + cita(item) + " " + dove + ": here the build passes over it"),
                    ln);
    }
    auto d = avviso(model::w_riga_sconosciuta, l, riga, e.dove,
                    "unknown row " + cita(item) + ": the build passes over it and its items");
    const std::string p = vicina(item, e.sez);
    if (!p.empty()) aiuto(d, "did you mean '" + p + "'?");
    emetti(std::move(d), ln);
  }

  // --- W3, W4, W5: the rows ------------------------------------------------

  bool vuoto_ammesso(genere g, std::size_t k) const {
    // The right-hand speeds of a speed indicator board are left empty on purpose.
    return g == genere::indicatori && k >= 5 && k <= 7;
  }

  void non_numero(const riga_letta& r, std::size_t k, std::size_t ln, std::size_t altri,
                  bool oltre = false) {
    const std::string_view t = testo(r.item[k].dove);
    const model::intervallo chiave = l.esaminati[r.esame].dove;
    const numero_scritto n(t);
    bozza.clear();
    bozza += campo(r.g, k);
    if (!t.empty()) {
      bozza += ' ';
      cita_in(bozza, t);
    }
    bozza += " of this "sv;
    nome_riga_in(bozza, l, r);
    bozza += " row "sv;
    bozza += perche(n);
    bozza += ": the build reads it as 0"sv;
    auto d = avviso(model::w_non_numero, l, riga_da(l, chiave.inizio, ln), visibile(r.item[k].dove),
                    bozza);
    if (altri > 0)
      nota(d, std::to_string(altri) + " more item" + (altri > 1 ? "s" : "") +
                  " of this row read as 0 too");
    if (oltre) nota(d, "the row then reads on into the next line for the items it still takes");
    bozza.clear();
    aiuto_numero(bozza, n, in_metri(campo(r.g, k)), l.tabella);
    aiuto(d, bozza);
    emetti(std::move(d), ln);
  }

  void spazio_dentro(const riga_letta& r, std::size_t k, model::intervallo a, std::size_t ln) {
    const std::string_view t = testo(a);
    std::size_t b = t.find_first_of(" \t");
    std::size_t c = t.find_first_not_of(" \t", b);
    auto d = avviso(model::w_non_numero, l, riga_da(l, l.esaminati[r.esame].dove.inizio), a,
                    std::string(campo(r.g, k)) + " " + cita(t) +
                        " has a blank inside: the build reads it as two numbers");
    aiuto(d, "the build read " + cita(t.substr(0, b)) + " here and " + cita(t.substr(c)) +
                 " as the next item; remove the blank");
    emetti(std::move(d), ln);
  }

  std::string elenco_campi(genere g) const {
    std::string s;
    for (std::size_t k = 0; k < descrivi(g).letture.size(); ++k)
      s += (k ? ", " : "") + std::string(campo(g, k));
    return s;
  }

  void corto(const riga_letta& r, std::size_t ln, std::size_t dati) {
    const descrizione_genere& g = descrivi(r.g);
    const std::size_t n = g.letture.size();
    const model::intervallo riga = riga_da(l, l.esaminati[r.esame].dove.inizio);
    // The last item the row found on its line: the missing ones belong after it.
    const model::intervallo punto =
        dati > 0 ? visibile(r.item[dati - 1].dove) : l.esaminati[r.esame].dove;
    auto d =
        avviso(model::w_item_e_righe, l, riga, punto,
               "this " + nome_riga(l, r) + " row gives " + std::to_string(dati) + " of the " +
                   std::to_string(n) + " items it takes: the build reads on into the next line");
    if (dati < r.item.size()) {
      const item_letto& it = r.item[dati];
      std::string s = "on " + linea_di(it.dove.inizio) + " it takes " + cita(testo(it.dove)) +
                      " as the " + std::string(campo(r.g, dati));
      const std::size_t q = l.linee.di(it.dove.inizio);
      const std::string_view preso = testo(it.dove);
      const auto generi = generi_di(l.esaminati[r.esame].sez);
      const bool chiave = std::any_of(generi.begin(), generi.end(),
                                      [&](genere x) { return descrivi(x).prova(preso); });
      if (it.dove.inizio == primo_item(q) && chiave) s += ", so the row written there is not read";
      nota(d, s, &l, it.dove);
    } else {
      nota(d, "the text ends inside the row");
    }
    const std::string_view chiave = testo(l.esaminati[r.esame].dove);
    const std::size_t spazio = chiave.find_last_of(' ');
    if (spazio != std::string_view::npos && intero_semplice(chiave.substr(spazio + 1)))
      aiuto(d, "a comma is missing after the keyword: the build takes " + cita(chiave) +
                   " as the keyword");
    else
      aiuto(d, "the row takes " + std::to_string(n) +
                   " items after its keyword: " + elenco_campi(r.g));
    ora_in_un_item(d, r, dati);
    d.seguito = inghiottite(ln, r.dopo);
    emetti(std::move(d), ln);
  }

  // A time written "h:mm" or "h:mm:ss" in the hours item of a row that takes
  // hours, minutes and seconds as three items: the three items it means.
  void ora_in_un_item(model::diagnostica& d, const riga_letta& r, std::size_t dati) {
    for (std::size_t k = 0; k + 2 < descrivi(r.g).letture.size() && k < dati; ++k) {
      if (campo(r.g, k) != "hours"sv || campo(r.g, k + 1) != "minutes"sv ||
          campo(r.g, k + 2) != "seconds"sv)
        continue;
      const model::intervallo dove = visibile(r.item[k].dove);
      const auto parti = parti_ora(testo(dove));
      if (!parti) return;
      nota(d, cita(testo(dove)) + " is a time written as one item", &l, dove);
      aiuto(d, "write it as the row's three items hours, minutes, seconds: '" + *parti + "'");
      return;
    }
  }

  // The lines after line `ln` that a row read on into, up to the end of the
  // line where it stopped reading (`dopo`): what is found there follows from it.
  model::intervallo inghiottite(std::size_t ln, std::size_t dopo) const {
    const std::size_t da = fine_linea(ln);
    if (dopo <= da) return {};
    const std::size_t q = l.linee.di(std::min(dopo, l.byte.size() > 0 ? l.byte.size() - 1 : 0));
    return {da, std::max(dopo, fine_linea(q))};
  }

  // A comma between digits with no blank beside it, in a row with one item
  // too many: "3,5" written for three and a half. The item before it.
  std::optional<std::size_t> virgola_decimale(const riga_letta& r,
                                              const std::vector<model::intervallo>& a) const {
    if (descrivi(r.g).letture.back() == 'T' || a.size() != descrivi(r.g).letture.size() + 1)
      return std::nullopt;
    std::optional<std::size_t> k;
    for (std::size_t j = 0; j + 1 < a.size(); ++j) {
      if (a[j].fine + 1 == a[j + 1].inizio && intero_semplice(testo(a[j])) &&
          !testo(a[j + 1]).empty() &&
          std::all_of(testo(a[j + 1]).begin(), testo(a[j + 1]).end(), cifra))
        k = j;
    }
    return k;
  }

  void decimale(const riga_letta& r, std::size_t ln, const std::vector<model::intervallo>& a,
                std::size_t k) {
    const std::string_view t = l.byte.substr(a[k].inizio, a[k + 1].fine - a[k].inizio);
    auto d = avviso(model::w_item_e_righe, l, riga_da(l, l.esaminati[r.esame].dove.inizio),
                    {a[k].inizio, a[k + 1].fine},
                    "this " + nome_riga(l, r) + " row has a decimal comma in " + cita(t) +
                        ": values are whole numbers, and the build takes " + cita(testo(a[k])) +
                        " and " + cita(testo(a[k + 1])) + " as two items");
    const std::size_t n = descrivi(r.g).letture.size();
    if (k + 1 < n)
      nota(d, "so " + cita(testo(a[k + 1])) + " becomes the " + std::string(campo(r.g, k + 1)) +
                  " and " + cita(testo(a.back())) + " is passed over");
    else
      nota(d, "so the " + std::string(campo(r.g, k)) + " is " + cita(testo(a[k])) + " and " +
                  cita(testo(a[k + 1])) + " is passed over");
    if (const auto v = arrotondato(testo(a[k]), testo(a[k + 1])))
      aiuto(d, "write the whole number: " + std::to_string(*v) + " (" + std::string(testo(a[k])) +
                   "." + std::string(testo(a[k + 1])) + " rounded)");
    emetti(std::move(d), ln);
  }

  void lungo(const riga_letta& r, std::size_t ln, const std::vector<model::intervallo>& extra) {
    const descrizione_genere& g = descrivi(r.g);
    const std::size_t n = g.letture.size();
    std::string cosa = "passes over " + cita(testo(extra[0]));
    // The items examined stand in text order.
    const std::size_t i = l.esaminato_da(extra[0].inizio);
    if (i < l.esaminati.size()) {
      const item_esaminato e = l.esaminati[i];
      if (e.dove.inizio == extra[0].inizio && !e.righe.empty())
        cosa = "reads " + cita(testo(extra[0])) + " as a '" +
               std::string(descrivi(l.righe[e.righe[0]].g).parola) + "' row of its own";
    }
    auto d = avviso(
        model::w_item_e_righe, l, riga_da(l, l.esaminati[r.esame].dove.inizio), extra[0],
        "this " + nome_riga(l, r) + " row has " + std::to_string(n + extra.size()) +
            " items after its keyword, but takes " + std::to_string(n) + ": the build " + cosa);
    if (g.letture.back() == 'T')
      aiuto(d, "the " + std::string(campo(r.g, n - 1)) +
                   " ends at the first comma: write it without commas");
    else
      aiuto(d, "the row takes " + std::to_string(n) +
                   " items after its keyword: " + elenco_campi(r.g));
    emetti(std::move(d), ln);
  }

  // The items on a row's own line that are not whole numbers: how many,
  // the first, the last and the first that holds a tab; and whether one of
  // the row's items there is out of range.
  struct item_storti {
    std::size_t quanti = 0, primo = 0, ultimo = 0;
    std::optional<std::size_t> con_tab;
    bool fuori = false;
  };

  item_storti storti_di(const riga_letta& r, std::size_t sulla_linea) const {
    item_storti st;
    for (std::size_t k = 0; k < sulla_linea; ++k) {
      const item_letto& it = r.item[k];
      st.fuori = st.fuori || it.fuori;
      const std::string_view t = testo(it.dove);
      if (!it.numero || it.fuori || intero_semplice(t) || (t.empty() && vuoto_ammesso(r.g, k)))
        continue;
      if (st.quanti++ == 0) st.primo = k;
      st.ultimo = k;
      if (!st.con_tab && t.find('\t') != std::string_view::npos) st.con_tab = k;
    }
    return st;
  }

  // A row with items missing from its line or left over after it: the
  // likeliest cause first (a tab, a blank inside a number, a decimal
  // comma), else the count itself.
  void conteggio_sbagliato(const item_esaminato& e, const riga_letta& r, std::size_t ln,
                           const std::vector<model::intervallo>& extra, const item_storti& st,
                           std::size_t sulla_linea, bool manca) {
    const descrizione_genere& g = descrivi(r.g);
    const std::size_t n = g.letture.size();
    if (st.con_tab) return non_numero(r, *st.con_tab, ln, 0, manca);
    const auto a = dopo_chiave(e, ln);
    if (a.size() == n) {
      for (std::size_t k = 0; k < n; ++k) {
        const std::string_view t = testo(a[k]);
        if (g.letture[k] != 'T' && t.find_first_of(" \t") != std::string_view::npos &&
            solo_numeri(t))
          return spazio_dentro(r, k, a[k], ln);
      }
    }
    if (!manca) {
      if (const auto k = virgola_decimale(r, a)) return decimale(r, ln, a, *k);
    }
    return manca ? corto(r, ln, sulla_linea) : lungo(r, ln, extra);
  }

  // A name of several words where an item is missing: its first word, item
  // k, is read as the last number.
  void nome_spezzato(const item_esaminato& e, const riga_letta& r, std::size_t ln,
                     std::size_t scritti, std::size_t k) {
    const std::size_t n = descrivi(r.g).letture.size();
    auto d = avviso(model::w_item_e_righe, l, riga_da(l, e.dove.inizio), r.item[k].dove,
                    "this " + nome_riga(l, r) + " row has " + std::to_string(scritti) +
                        " items after its keyword, but takes " + std::to_string(n) +
                        ": the build reads " + cita(testo(r.item[k].dove)) + " as the " +
                        std::string(campo(r.g, k)) + " (0)");
    aiuto(d,
          "the row takes " + std::to_string(n) + " items after its keyword: " + elenco_campi(r.g));
    emetti(std::move(d), ln);
  }

  void riga_sola(const item_esaminato& e, std::size_t ri, std::size_t ln) {
    if (come_scritta(l, ri)) {
      // On its own line, item for item, nothing left over: nothing to tell.
      esito.pulita.metti(ri);
      return;
    }
    const riga_letta r = l.righe[ri];
    const descrizione_genere& g = descrivi(r.g);
    const std::size_t n = g.letture.size();
    const std::size_t fl = fine_linea(ln);
    segna_cascata(r, ln);
    std::size_t sulla_linea = 0;
    while (sulla_linea < r.item.size() && r.item[sulla_linea].dove.inizio <= fl) ++sulla_linea;
    const bool manca = r.tronca || sulla_linea < r.item.size();
    // Items left over after the row: only where more than blanks and
    // commas follow it on its line.
    std::vector<model::intervallo> extra;
    if (!manca && r.dopo <= fl &&
        testo({r.dopo, fl}).find_first_not_of(" \t,") != std::string_view::npos) {
      for (model::intervallo i : tra_virgole(l.byte, r.dopo, fl)) {
        if (!i.vuoto()) extra.push_back(i);
      }
    }
    const item_storti st = storti_di(r, sulla_linea);
    if (st.fuori) return;  // the build stops there with a code of its own
    if (manca || !extra.empty())
      return conteggio_sbagliato(e, r, ln, extra, st, sulla_linea, manca);
    esito.pulita.metti(ri);
    if (st.quanti == 0) return;
    if (g.letture.back() == 'T') {
      if (const std::size_t scritti = dopo_chiave(e, ln).size(); scritti < n) {
        esito.pulita.togli(ri);
        return nome_spezzato(e, r, ln, scritti, st.ultimo);
      }
    }
    non_numero(r, st.primo, ln, st.quanti - 1);
  }

  // --- W16: rows separated by ";" or tabs ---------------------------------

  // Every line after "[generale]" whose first item, up to the first comma,
  // holds semicolons or tabs between a keyword and numbers: one diagnostic
  // for the row, before all else, and nothing more about it or about the
  // lines it takes its items from.
  void separatori() {
    if (!l.generale) return;
    // For each line, the row that took an item from it (the first such),
    // found when a line holds a separator at all.
    std::vector<std::pair<std::size_t, std::size_t>> preso;
    auto trova_prese = [&] {
      if (!preso.empty()) return;
      preso.assign(l.linee.numero(), {SIZE_MAX, 0});
      std::size_t q = 0;
      for (std::size_t ri = 0; ri < l.righe.size(); ++ri) {
        const riga_letta r = l.righe[ri];
        for (std::size_t k = 0; k < r.item.size(); ++k) {
          l.linee.di_da(r.item[k].dove.inizio, q);
          if (preso[q].first == SIZE_MAX) preso[q] = {ri, k};
        }
      }
    };
    const std::size_t dopo_generale = l.linee.di(l.item_generale.inizio) + 1;
    if (dopo_generale >= l.linee.numero()) return;
    // Most texts hold no ';' and no tab past the general section at all:
    // then no line has one in its first item either.
    const std::string_view resto =
        l.byte.substr(std::min(l.linee.inizio[dopo_generale], l.byte.size()));
    if (resto.find(';') == std::string_view::npos && resto.find('\t') == std::string_view::npos)
      return;
    std::size_t e = 0;  // the items examined, in text order
    for (std::size_t ln = dopo_generale; ln < l.linee.numero(); ++ln) {
      // Lines past where the build stopped reading are not read.
      if (l.linee.inizio[ln] >= l.registro.fino) break;
      const std::size_t a = primo_item(ln);
      // The first comma within the line (searched for only up to its end).
      const std::size_t k = l.byte.substr(a, fine_linea(ln) - a).find(',');
      const std::size_t c = k == std::string_view::npos ? fine_linea(ln) : a + k;
      const model::intervallo item = spoglia(l.byte, {a, c});
      const std::string_view t = testo(item);
      if (t.find(';') == std::string_view::npos && t.find('\t') == std::string_view::npos) continue;
      trova_prese();
      e = std::max(e, l.esaminato_da(a));
      std::optional<item_esaminato> x;
      if (e < l.esaminati.size() && l.esaminati[e].dove.inizio == a) x = l.esaminati[e];
      separata(item, ln, x, preso[ln]);
    }
  }

  void separata(model::intervallo dove, std::size_t ln, const std::optional<item_esaminato>& e,
                std::pair<std::size_t, std::size_t> preso) {
    const std::string_view item = testo(dove);
    const std::size_t pv = item.find(';'), tab = item.find('\t');
    if (pv == std::string_view::npos && tab == std::string_view::npos) return;
    const char sep =
        tab == std::string_view::npos || (pv != std::string_view::npos && pv < tab) ? ';' : '\t';
    std::vector<std::string_view> pezzi;
    for (std::size_t i = 0;;) {
      const std::size_t j = std::min(item.find(sep, i), item.size());
      const model::intervallo p = spoglia(item, {i, j});
      pezzi.push_back(item.substr(p.inizio, p.fine - p.inizio));
      if (j >= item.size()) break;
      i = j + 1;
    }
    if (pezzi.size() < 2 || !std::any_of(pezzi.begin() + 1, pezzi.end(),
                                         [](std::string_view x) { return numerico(x); }))
      return;
    bool chiave = false;
    for (sezione sz : {sezione::generale, sezione::corpo, sezione::treno}) {
      for (genere g : generi_di(sz)) chiave = chiave || descrivi(g).prova(pezzi[0]);
    }
    if (!chiave) return;
    std::string effetto = "so the whole line is one item";
    std::optional<riga_letta> propria;
    if (e && !e->righe.empty()) propria = l.righe[e->righe[0]];
    if (propria) {
      const std::size_t n = descrivi(propria->g).letture.size();
      effetto = "so it takes the whole line as the row's first item and reads its " +
                std::to_string(n) + (n == 1 ? " item" : " items") + " from the lines after it";
    } else if (e && e->trattino) {
      effetto += ", which holds \"-\": the build passes over it";
    } else if (preso.first != SIZE_MAX) {
      const riga_letta& r = l.righe[preso.first];
      effetto += ", which the row on " + linea_di(l.esaminati[r.esame].dove.inizio) +
                 " takes as its " + std::string(campo(r.g, preso.second));
    } else {
      effetto += ", which the build passes over";
    }
    const std::string nome = sep == ';' ? "semicolons (';')" : "tabs";
    auto d = avviso(model::w_separatore, l, riga_da(l, dove.inizio), dove,
                    "the items of this row are separated by " + nome +
                        ": the build separates items with commas only, " + effetto);
    if (propria && !propria->item.empty()) {
      const item_letto& it = propria->item[0];
      nota(d,
           "on " + linea_di(it.dove.inizio) + " it takes " + cita(testo(it.dove)) + " as the " +
               std::string(campo(propria->g, 0)),
           &l, it.dove);
    }
    std::string riscritta;
    for (std::string_view x : pezzi) riscritta += (riscritta.empty() ? "" : ", ") + std::string(x);
    aiuto(d, "separate the items with commas: " + cita(riscritta));
    if (propria) d.seguito = inghiottite(ln, propria->dopo);
    separatore.metti(ln);
    emetti(std::move(d), ln);
  }

  // The item began a single row, read as written: the row took items from
  // no line past its own, as each of its items stands on the line of its
  // first item, this one. (A row is read as written only where it is in the
  // table of rows: the look-up after that test is within it.)
  bool sola_scritta(const item_esaminato& e, std::size_t indice) const {
    return e.righe.size() == 1 && come_scritta(l, e.righe[0]) &&
           l.registro.righe[e.righe[0]].esame == indice;
  }
  // The lines past its own that the rows an item began took items from.
  void segna_cascate(const item_esaminato& e, std::size_t ln) {
    for (std::size_t ri : e.righe) segna_cascata(l.righe[ri], ln);
  }

  // The usual item (`usuali`: outside the general section, first on its
  // line, and the one row it began read as written), its row marked clean
  // from the start: clean it stays unless its line is read on into by a row
  // before or told for its separators. Most texts mark no line at all.
  bool resta_pulita(const model::esame_registrato& x) {
    if (cascata.vuoti() && separatore.vuoti()) return true;
    const std::size_t ln = l.linee.di_da(x.inizio, cursore);
    return !cascata[ln] && !separatore[ln];
  }

  void esamina(const item_esaminato& e, std::size_t indice) {
    const std::size_t ln = l.linee.di_da(e.dove.inizio, cursore);
    const std::size_t primo_qui = primo_item(ln);
    const bool primo = e.dove.inizio == primo_qui && !cascata[ln];
    if (e.dove.inizio == primo_qui && separatore[ln]) {
      // Told already, with what the build makes of it.
      if (!sola_scritta(e, indice)) segna_cascate(e, ln);
      return;
    }
    if (e.sez == sezione::generale && primo && !e.trattino) {
      const std::string_view t = testo(e.dove);
      const bool apre = t.find('[') != std::string_view::npos,
                 chiude = t.find(']') != std::string_view::npos;
      if (apre != chiude && (t.front() == '[' || t.back() == ']')) intestazione_rotta = e.dove;
    }
    if (e.righe.empty()) {
      if (primo) senza_riga(e, ln);
      return;
    }
    if (!sola_scritta(e, indice)) segna_cascate(e, ln);
    auto riga = [&] { return riga_da(l, e.dove.inizio); };
    const std::string_view item = testo(e.dove);
    if (!primo) {
      if (cascata[ln] || segnalata[ln]) return;
      const std::string_view parola = descrivi(l.righe[e.righe[0]].g).parola;
      auto d = avviso(model::w_item_e_righe, l, riga(), e.dove,
                      cita(item) + " is not the first item of its line, but holds '" +
                          std::string(parola) + "': the build reads a '" + std::string(parola) +
                          "' row from here");
      aiuto(d, "give each row a line of its own, with its keyword first");
      return emetti(std::move(d), ln);
    }
    if (e.righe.size() > 1) {
      std::string nomi, conti;
      for (std::size_t ri : e.righe) {
        const descrizione_genere& g = descrivi(l.righe[ri].g);
        nomi += std::string(nomi.empty() ? "'" : " and '") + std::string(g.parola) + "'";
        conti += (conti.empty() ? "" : " + ") + std::to_string(g.letture.size());
      }
      auto d =
          avviso(model::w_due_righe, l, riga(), e.dove,
                 "first item " + cita(item) + " holds the keywords of " + nomi +
                     ": the build reads one row after the other from here (" + conti + " items)");
      aiuto(d, "keep one keyword in the first item");
      return emetti(std::move(d), ln);
    }
    riga_sola(e, e.righe[0], ln);
  }

  void chiudi() {
    if (!gruppo || righe_gruppo < 2) return;
    nota(out[*gruppo], std::to_string(righe_gruppo) + " body rows, lines " +
                           std::to_string(prima_gruppo + 1) + " to " +
                           std::to_string(ultima_gruppo + 1) + ", are passed over");
  }
};

}  // namespace

esito_forma avvisi_forma(const lettura& l, bool piano, std::vector<model::diagnostica>& out) {
  forma f(l, piano, out);
  f.separatori();
  for (std::size_t i = 0; i < l.esaminati.size(); ++i) {
    const model::esame_registrato& x = l.registro.esaminati[i];
    if (x.righe == 1 && l.usuali[x.prima]) {
      if (f.resta_pulita(x)) continue;
      // The whole examination tells.
      f.esito.pulita.togli(x.prima);
    }
    f.esamina(l.esaminati[i], i);
  }
  f.chiudi();
  return std::move(f.esito);
}

}  // namespace checks::avvisi
