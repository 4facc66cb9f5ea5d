#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "model/codepage.hpp"
#include "model/stato.hpp"

namespace model {

diagnostica& registra(stato_build& s, codice c) {
  if (!s.registro.attivo) return s.registro.scarto = diagnostica{};
  diagnostica d;
  d.codice = c;
  d.grav = gravita::errore;
  d.testo = s.registro.riga_corrente.testo;
  d.riga = {s.registro.riga_corrente.riga.inizio, s.registro.riga_corrente.riga.inizio};
  d.oltre = s.registro.oltre_il_fermo(d.testo);
  s.registro.voci.push_back(std::move(d));
  return s.registro.voci.back();
}

void occupante(diagnostica& x, const stato_build& s, std::int64_t i) {
  x.cella = i;
  if (!s.celle.valida(i)) return;
  x.occupante = s.celle.elemento(i);
  // The row that took the cell, unless it is the diagnostic's own.
  const auto o = s.registro.proprietario(i);
  if (!o ||
      (o->testo == x.testo && (o->riga.inizio == x.item.inizio || o->riga.inizio == x.riga.inizio)))
    return;
  x.note.push_back(
      {false, "cell " + std::to_string(i) + " was taken by this row", o->testo, o->primo});
}

void registro_diagnostiche::chi_riempie::metti(std::int64_t a, std::int64_t b,
                                               std::optional<std::size_t> riga) {
  // Cells are numbered in 32 bits, as the rows are.
  a = std::max<std::int64_t>(a, 0);
  b = std::min<std::int64_t>(b, nessuna_riga);
  if (a >= b) return;
  const std::uint32_t n =
      riga && *riga < nessuna_riga ? static_cast<std::uint32_t>(*riga) : nessuna_riga;
  const auto da = static_cast<std::uint32_t>(a), fino = static_cast<std::uint32_t>(b);
  if (!per_cella_in_uso_ && (tratti_.empty() || da >= tratti_.back().da)) {
    // At or after the start of the last run, which holds none: the runs
    // before it stay as they are.
    if (!tratti_.empty() && tratti_.back().da == da) tratti_.pop_back();
    const bool stessa = !tratti_.empty() && tratti_.back().riga == n;
    if (!stessa && !(tratti_.empty() && n == nessuna_riga)) tratti_.push_back({da, n});
    if (n != nessuna_riga) tratti_.push_back({fino, nessuna_riga});
    return;
  }
  if (!per_cella_in_uso_) {
    // Out of order: every cell the runs reach, a word each.
    per_cella_in_uso_ = true;
    for (std::size_t k = 0; k + 1 < tratti_.size(); ++k) {
      if (per_cella_.size() < tratti_[k + 1].da) per_cella_.resize(tratti_[k + 1].da, nessuna_riga);
      std::fill(per_cella_.begin() + tratti_[k].da, per_cella_.begin() + tratti_[k + 1].da,
                tratti_[k].riga);
    }
    tratti_.clear();
  }
  if (per_cella_.size() < fino) per_cella_.resize(fino, nessuna_riga);
  std::fill(per_cella_.begin() + da, per_cella_.begin() + fino, n);
}

std::optional<std::size_t> registro_diagnostiche::chi_riempie::cercata(std::int64_t cella,
                                                                       std::size_t& da) const {
  if (cella < 0 || cella >= nessuna_riga) return std::nullopt;
  const auto c = static_cast<std::uint32_t>(cella);
  std::uint32_t n = nessuna_riga;
  if (per_cella_in_uso_) {
    if (c < per_cella_.size()) n = per_cella_[c];
  } else if (nel_tratto(da + 1, cella)) {
    ++da;  // the next run, on a walk in order
  } else {
    // The last run that starts at or before the cell, searched for from
    // `da` on, or from the first run where the cell lies before `da`.
    const std::size_t da_qui = da < tratti_.size() && tratti_[da].da <= c ? da : 0;
    const auto dopo =
        std::upper_bound(tratti_.begin() + static_cast<std::ptrdiff_t>(da_qui), tratti_.end(), c,
                         [](std::uint32_t x, const tratto& t) { return x < t.da; });
    da = static_cast<std::size_t>(dopo - tratti_.begin());
    da = da == 0 ? tratti_.size() : da - 1;  // none starts at or before it
  }
  if (!per_cella_in_uso_ && da < tratti_.size()) n = tratti_[da].riga;
  if (n == nessuna_riga) return std::nullopt;
  return std::size_t{n};
}

void note_diagnostica::push_back(const nota_diagnostica& n) {
  const bool luogo = n.dove != testo_sorgente::nessuno;
  const std::size_t lunghezza = std::min<std::size_t>(n.testo.size(), UINT32_MAX);
  // A text inside these notes is found again once the block has grown.
  const char* const da = n.testo.data();
  const bool dentro = !byte_.empty() && std::less_equal<const char*>()(byte_.data(), da) &&
                      std::less<const char*>()(da, byte_.data() + byte_.size());
  const std::size_t scarto = dentro ? static_cast<std::size_t>(da - byte_.data()) : 0;
  const std::size_t dove = byte_.size();
  byte_.resize(dove + misura(n.dove, lunghezza));
  char* p = byte_.data() + dove;
  const testa t{static_cast<std::uint32_t>(lunghezza), n.aiuto, n.dove, 0};
  std::memcpy(p, &t, sizeof t);
  p += sizeof t;
  if (luogo) {
    const std::uint64_t item[2] = {n.item.inizio, n.item.fine};
    std::memcpy(p, item, sizeof item);
    p += sizeof item;
  }
  if (lunghezza > 0) std::memcpy(p, dentro ? byte_.data() + scarto : da, lunghezza);
}

note_diagnostica::testa note_diagnostica::testa_di(const char* p) {
  testa t;
  std::memcpy(&t, p, sizeof t);
  return t;
}

nota_diagnostica note_diagnostica::iteratore::operator*() const {
  const testa t = testa_di(p_);
  nota_diagnostica n;
  n.aiuto = t.aiuto;
  n.dove = t.dove;
  const char* q = p_ + sizeof t;
  if (t.dove != testo_sorgente::nessuno) {
    std::uint64_t item[2];
    std::memcpy(item, q, sizeof item);
    n.item = {static_cast<std::size_t>(item[0]), static_cast<std::size_t>(item[1])};
    q += sizeof item;
  }
  n.testo = std::string_view(q, t.lunghezza);
  return n;
}

std::size_t note_diagnostica::iteratore::passo() const {
  const testa t = testa_di(p_);
  return misura(t.dove, t.lunghezza);
}

std::string scritto(std::string_view testo, intervallo i) {
  constexpr std::size_t massimo = 40;
  if (i.vuoto() || i.fine > testo.size()) return {};
  if (i.fine - i.inizio > massimo)
    return cp1252_a_utf8(testo.substr(i.inizio, massimo - 3)) + "...";
  return cp1252_a_utf8(testo.substr(i.inizio, i.fine - i.inizio));
}

}  // namespace model
