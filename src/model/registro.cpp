/*
 * Fills the build state's diagnostic record: each new entry starts at the row being compiled,
 * notes can point at the row that took a cell, and each note packs its item range as raw bytes
 * ahead of its text so the iterator can unpack it. Quoted source text is cut to a short UTF-8
 * excerpt.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "model/codepage.hpp"
#include "model/stato.hpp"

namespace model {

diagnostica& registra(stato_build& s, codice c) {
  // With the record off, a freshly emptied spare is handed back, so callers fill it in without
  // effect.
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
  // No note when no row owns the cell, or the owner is this diagnostic's own row (same text,
  // starting at its item or its row).
  if (!o ||
      (o->testo == x.testo && (o->riga.inizio == x.item.inizio || o->riga.inizio == x.riga.inizio)))
    return;
  x.note.push_back(
      {false, "cell " + std::to_string(i) + " was taken by this row", o->testo, o->primo});
}

void note_diagnostica::push_back(const nota_diagnostica& n) {
  if (n.dove == testo_sorgente::nessuno) return voci_.aggiungi({n.aiuto, n.dove}, n.testo);
  // The two offsets go as 16 raw bytes before the text; operator* reads them back, or 0 and 0 when
  // fewer bytes remain.
  const std::uint64_t item[2] = {n.item.inizio, n.item.fine};
  voci_.aggiungi({n.aiuto, n.dove},
                 std::string_view(reinterpret_cast<const char*>(item), sizeof item), n.testo);
}

nota_diagnostica note_diagnostica::iteratore::operator*() const {
  const auto r = *i_;
  nota_diagnostica n;
  n.aiuto = r.testa.aiuto;
  n.dove = r.testa.dove;
  std::string_view coda = r.coda;
  if (n.dove != testo_sorgente::nessuno) {
    std::uint64_t item[2] = {0, 0};
    if (coda.size() >= sizeof item) {
      std::memcpy(item, coda.data(), sizeof item);
      coda.remove_prefix(sizeof item);
    }
    n.item = {static_cast<std::size_t>(item[0]), static_cast<std::size_t>(item[1])};
  }
  n.testo = coda;
  return n;
}

std::string scritto(std::string_view testo, intervallo i) {
  constexpr std::size_t massimo = 40;
  if (i.vuoto() || i.fine > testo.size()) return {};
  // Over 40 bytes, 37 are kept and "..." added: a 50-byte range gives 37 bytes plus three dots.
  if (i.fine - i.inizio > massimo)
    return cp1252_a_utf8(testo.substr(i.inizio, massimo - 3)) + "...";
  return cp1252_a_utf8(testo.substr(i.inizio, i.fine - i.inizio));
}

}  // namespace model
