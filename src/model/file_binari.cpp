/*
 * Packs the station table into the record file and the route's cells into the cell file, and
 * computes the record file's size without writing it. The field order and widths here are the ones
 * leggi_record and leggi_cella in lettura_binari.cpp read back.
 */
#include "model/file_binari.hpp"

#include <algorithm>
#include <string_view>

namespace model {

void scrivi_record(const tabella_stazioni& t, scrittore_byte& w) {
  for (const voce_stazione& v : t.voci) {
    // The length field is 16 bits; a longer text is cut so the record stays readable.
    std::size_t n = std::min<std::size_t>(v.testo.size(), 0xFFFF);
    w.u8(v.tipo_stazione);
    w.i32(v.valore1);
    w.i32(v.valore2);
    w.i32(v.valore3);
    w.u8(v.opzione);
    // The length written is the cut one, so it always matches the text bytes that follow.
    w.u16(static_cast<std::uint16_t>(n));
    w.byte(std::string_view(v.testo).substr(0, n));
    w.i16(v.intero1);
    w.i16(v.intero2);
    w.i16(v.intero3);
    w.i16(v.intero4);
    w.i16(v.intero5);
    w.u8(v.byte1);
    w.u8(v.byte2);
    w.u8(v.byte3);
    w.u8(v.byte4);
    w.i32(v.orario);
  }
}

void scrivi_celle(const percorso& p, scrittore_byte& w) {
  // Each cell packed whole, then handed on in one piece.
  for (const cella& c : p.celle()) {
    // Fifteen bytes: the element, four 16-bit data fields, then six single bytes.
    std::uint8_t b[byte_cella];
    b[0] = c.elemento;
    metti_le16(b + 1, static_cast<std::uint16_t>(c.dato1));
    metti_le16(b + 3, static_cast<std::uint16_t>(c.dato2));
    metti_le16(b + 5, static_cast<std::uint16_t>(c.dato3));
    metti_le16(b + 7, static_cast<std::uint16_t>(c.dato4));
    b[9] = c.tempo_segnale;
    b[10] = c.preavviso;
    b[11] = c.montagna;
    b[12] = c.velocita;
    b[13] = c.pendenza;
    b[14] = c.aderenza;
    w.byte(b, sizeof b);
  }
}

std::uint64_t dimensione_record(const tabella_stazioni& t) {
  std::uint64_t n = 0;
  // 34 fixed bytes (1 + 3 × 4 + 1 + 2 + 5 × 2 + 4 + 4) plus the text as scrivi_record cuts it, so
  // the total equals what it writes.
  for (const voce_stazione& v : t.voci)
    n += byte_voce_vuota + std::min<std::size_t>(v.testo.size(), 0xFFFF);
  return n;
}

}  // namespace model
