/*
 * Turns the sure edits of a check into either a unified diff or rewritten texts, then checks the
 * texts again. The diff maps each byte edit to lines and merges edits on the same or neighbouring
 * lines into one change. It then groups changes into hunks with three lines of context and tracks
 * how far earlier hunks moved the new line numbers. correggi_testi gathers and reports the edits
 * of the line and train texts, then either prints the diff or writes the files. Every fixed text
 * is completed before any replaces its original. The texts in memory then take the fixed bytes and
 * are checked again.
 */
#include "tool/correggi.hpp"

#include <algorithm>
#include <memory>
#include <ostream>
#include <span>

#include "tool/ingressi.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

namespace tool {
namespace {

using model::testo_sorgente;

// Where each line of `t` begins, and the text's size last. A line ends after
// its LF (a CR before it is of the line).
std::vector<std::size_t> inizi_righe(std::string_view t) {
  // A final LF opens no extra line: "a\nb\n" gives {0, 2, 4} and "a\nb" gives {0, 2, 3}; an empty
  // text gives {0, 0}, one line.
  std::vector<std::size_t> v{0};
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\n' && i + 1 < t.size()) v.push_back(i + 1);
  }
  v.push_back(t.size());
  return v;
}

// The line that holds byte `b` (the last line for the text's end).
std::size_t riga_di(const std::vector<std::size_t>& inizi, std::size_t b) {
  const auto it = std::upper_bound(inizi.begin(), inizi.end() - 1, b);
  return static_cast<std::size_t>(it - inizi.begin()) - 1;
}

// Lines of `t` each after `segno`, a line without an LF followed by the
// unified diff's note.
void righe_con(std::string& out, char segno, std::string_view t) {
  while (!t.empty()) {
    const std::size_t n = t.find('\n');
    const std::string_view riga = t.substr(0, n == std::string_view::npos ? t.size() : n + 1);
    out += segno;
    out += riga;
    // A line without an LF can only be the text's last, and the diff format marks it with this
    // note.
    if (riga.back() != '\n') out += "\n\\ No newline at end of file\n";
    t.remove_prefix(riga.size());
  }
}

std::size_t conta_righe(std::string_view t) {
  std::size_t n = static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n'));
  // A last line with no LF still counts, so "a\nb" counts 2.
  return n + (!t.empty() && t.back() != '\n' ? 1 : 0);
}

// The lines [da, a] that one or more edits change, and those lines after them.
struct modifica {
  // da and a are both inclusive line indices into inizi.
  std::size_t da = 0, a = 0;
  std::string dopo;
};

std::vector<modifica> modifiche_di(std::string_view prima, const std::vector<std::size_t>& inizi,
                                   const std::vector<checks::correzione>& k) {
  std::vector<modifica> v;
  std::vector<checks::correzione> gruppo;
  // The group's offsets are made relative to the first byte of the changed lines, so the edits can
  // be applied to those lines alone, giving their replacement.
  auto chiudi = [&] {
    if (gruppo.empty()) return;
    modifica& m = v.back();
    const std::size_t base = inizi[m.da];
    const std::string_view righe = prima.substr(base, inizi[m.a + 1] - base);
    for (checks::correzione& c : gruppo) c.inizio -= base, c.fine -= base;
    m.dopo = checks::applica_correzioni(righe, gruppo);
    gruppo.clear();
  };
  for (const checks::correzione& c : k) {
    const std::size_t da = riga_di(inizi, c.inizio);
    // fine is exclusive, so fine - 1 is the last changed byte. An empty edit, which is an
    // insertion, uses fine itself, and max keeps a no lower than da.
    const std::size_t a = std::max(da, riga_di(inizi, c.fine > c.inizio ? c.fine - 1 : c.fine));
    if (gruppo.empty() || da > v.back().a + 1) {
      chiudi();
      v.push_back({da, a, {}});
    }
    v.back().a = std::max(v.back().a, a);
    gruppo.push_back(c);
  }
  chiudi();
  return v;
}

}  // namespace

std::string diff_unificato(std::string_view nome, std::string_view prima,
                           const std::vector<checks::correzione>& k) {
  if (k.empty()) return {};
  const std::vector<std::size_t> inizi = inizi_righe(prima);
  const std::size_t righe = inizi.size() - 1;
  const std::vector<modifica> m = modifiche_di(prima, inizi, k);
  constexpr std::size_t contesto = 3;
  std::string out = "--- a/" + std::string(nome) + "\n+++ b/" + std::string(nome) + "\n";
  auto testo_righe = [&](std::size_t da, std::size_t a) {  // lines [da, a)
    return prima.substr(inizi[da], inizi[a] - inizi[da]);
  };
  std::ptrdiff_t scarto = 0;  // lines the hunks before added
  for (std::size_t i = 0; i < m.size();) {
    std::size_t j = i;  // the last change of this hunk
    while (j + 1 < m.size() && m[j + 1].da <= m[j].a + 1 + 2 * contesto) ++j;
    // The context is clipped at the text's start and end.
    const std::size_t da = m[i].da > contesto ? m[i].da - contesto : 0;
    const std::size_t a = std::min(righe, m[j].a + 1 + contesto);
    std::string corpo;
    std::size_t nuove = 0;
    std::size_t cursore = da;
    for (std::size_t x = i; x <= j; ++x) {
      righe_con(corpo, ' ', testo_righe(cursore, m[x].da));
      nuove += m[x].da - cursore;
      righe_con(corpo, '-', testo_righe(m[x].da, m[x].a + 1));
      righe_con(corpo, '+', m[x].dopo);
      // nuove counts the context lines plus the replacement's lines, while the removed lines count
      // only in vecchie.
      nuove += conta_righe(m[x].dopo);
      cursore = m[x].a + 1;
    }
    righe_con(corpo, ' ', testo_righe(cursore, a));
    nuove += a - cursore;
    const std::size_t vecchie = a - da;
    out += "@@ -" + std::to_string(da + 1) + "," + std::to_string(vecchie) + " +" +
           std::to_string(static_cast<std::ptrdiff_t>(da + 1) + scarto) + "," +
           std::to_string(nuove) + " @@\n";
    out += corpo;
    scarto += static_cast<std::ptrdiff_t>(nuove) - static_cast<std::ptrdiff_t>(vecchie);
    i = j + 1;
  }
  return out;
}

namespace {

// One of the two texts with the edits it gets.
struct testo_da_correggere {
  testo_sorgente s;
  // nome and testo refer into the testi_autore being fixed; dopo is the fixed text's bytes.
  const std::string& nome;
  reader::testo_scenario& testo;
  std::vector<checks::correzione> k = {};
  std::string dopo = {};
};

// Writes the fixed texts: each completed first, then each put in its
// text's place; false, with the failure reported, when one cannot be.
bool scrivi_corretti(platform::file_system& fs, std::span<testo_da_correggere> v,
                     std::ostream& err) {
  // Two passes: all texts with edits are written and completed first, and only then put in place.
  // A texts without edits is never opened.
  platform::errore_file problema;
  std::vector<std::unique_ptr<platform::file_in_scrittura>> file;
  for (testo_da_correggere& x : v) {
    if (x.k.empty()) continue;
    auto f = fs.crea(x.nome, problema);
    if (!f || !f->scrivi(x.dopo.data(), x.dopo.size(), problema) || !f->completa(problema))
      return riporta_errore(err, problema, "check"), false;
    file.push_back(std::move(f));
  }
  for (auto& f : file) {
    if (!f->sostituisci(problema)) return riporta_errore(err, problema, "check"), false;
  }
  return true;
}

}  // namespace

int correggi_testi(platform::file_system& fs, checks::testi_autore& t,
                   const checks::esito_controllo& e, const richiesta_correzione& q,
                   std::ostream& out, std::ostream& err) {
  testo_da_correggere v[2] = {{testo_sorgente::linea, t.nome_linea, t.linea},
                              {testo_sorgente::treno, t.nome_treno, t.treno}};
  std::size_t quante = 0;
  json fatte = json::array();
  std::string rapporto;
  for (testo_da_correggere& x : v) {
    // Each text gets the sure edits that concern it, and every one is added to the JSON list and
    // to the report lines.
    x.k = checks::correzioni_sicure(e, x.s, x.testo.byte);
    quante += x.k.size();
    for (const checks::correzione& c : x.k) {
      fatte.push_back(json_correzione(c, x.s, t));
      const luogo l = luogo_correzione(c, x.s, t);
      rapporto += per_terminale(std::string(l.file)) + ":" + std::to_string(l.riga) + ":" +
                  std::to_string(l.colonna) + ": " + (q.prova ? "would fix: " : "fixed: ") +
                  per_terminale(c.titolo) + "\n";
    }
    // The fixed bytes are built even when there are no edits; they are only used where k is not
    // empty.
    x.dopo = checks::applica_correzioni(x.testo.byte, x.k);
  }
  if (quante == 0) {
    err << "scenario-tool check: nothing to fix: no diagnostic has an edit that surely answers "
           "it; the texts are as they were\n";
    // With no edits the run reports as a plain check would, with an empty "fixed" list.
    return riporta_controllo(e, t, q.json, q.r, out, err, {{"fixed", fatte}});
  }
  if (q.prova) {
    // A text without edits gives an empty diff, so no header is printed for it.
    for (const testo_da_correggere& x : v) out << diff_unificato(x.nome, x.testo.byte, x.k);
  } else if (!scrivi_corretti(fs, v, err)) {
    return build::uscita_errore_file;
  }
  err << rapporto;
  for (testo_da_correggere& x : v) {
    // The texts in memory take the fixed bytes in a dry run too, so that the check below sees the
    // texts as fixed.
    if (!x.k.empty()) x.testo.byte = std::move(x.dopo);
  }
  t.linee_linea = t.linee_treno = nullptr;  // found again in the texts as fixed
  const checks::esito_controllo& dopo = tieni_fino_alla_fine(checks::controlla(t));
  if (q.prova) {
    err << "scenario-tool check: nothing written; the texts as fixed would give "
        << riassunto(dopo.errori, dopo.avvisi) << "\n";
    // In a dry run the exit is 1 when anything is still reported, and 0 otherwise.
    return dopo.errori + dopo.avvisi > 0 ? 1 : 0;
  }
  return riporta_controllo(dopo, t, q.json, q.r, out, err, {{"fixed", fatte}});
}

}  // namespace tool
