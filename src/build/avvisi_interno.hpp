// The warnings pass, inside: the two texts read again item by item exactly as
// the compilers read them, with the bytes of every item kept, so that each
// row can be set against the line the author wrote it on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostica.hpp"
#include "model/stato.hpp"
#include "reader/generi.hpp"
#include "reader/linee.hpp"

namespace build::avvisi {

using reader::descrivi;
using reader::descrizione_genere;
using reader::genere;
using reader::generi_di;
using reader::sezione;
using reader::campo;

// One item a row read, as the build took it.
struct item_letto {
  model::intervallo dove;
  bool numero = true;
  std::int64_t valore = 0;
  bool fuori = false;  // the value does not fit the field: the read fails there
};

struct riga_letta {
  genere g;
  std::size_t esame = 0;  // the first item that started it (index into `esaminati`)
  std::vector<item_letto> item;
  bool tronca = false;    // the text ended inside the row
  std::size_t dopo = 0;   // the read position after the row
};

// An item read where a row may begin.
struct item_esaminato {
  model::intervallo dove;
  sezione sez;
  bool trattino = false;           // passed over by the dash rule, never tested
  std::vector<std::size_t> righe;  // the rows it started (indices into `righe`)
};

using reader::linee_testo;

struct lettura {
  model::testo_sorgente testo;
  std::string_view byte;
  const linee_testo& linee;  // the text's lines, found once for every pass
  std::vector<item_esaminato> esaminati;
  std::vector<riga_letta> righe;
  bool generale = false;  // "[generale]" found
  model::intervallo item_generale;
  lettura(model::testo_sorgente t, std::string_view b, const linee_testo& l) : testo(t), byte(b), linee(l) {}
};

lettura leggi_linea(std::string_view byte, const linee_testo& linee, bool piano);
lettura leggi_treno(std::string_view byte, const linee_testo& linee);

// What the form pass learnt of each row, for the passes after it.
struct esito_forma {
  std::vector<bool> pulita;  // read as written: on its own line, item for item
};

// W1 to W5: rows and items set against the lines they stand on.
esito_forma avvisi_forma(const lettura& l, bool piano, std::vector<model::diagnostica>& out);
// W6: a train run without "[generale]".
void avviso_senza_generale(const lettura& l, std::vector<model::diagnostica>& out);
// W7 and W10: rows out of order, values cut to their field.
void avvisi_ordine(const lettura& l, const esito_forma& f, std::vector<model::diagnostica>& out);
// W8: stretches of the compiled cells with speed limit 0 or adhesion 0.
void avvisi_tabelle(const lettura& treno, const model::stato_build& s, std::vector<model::diagnostica>& out);
// W9: bytes that are not Windows-1252 as written.
void avviso_codifica(model::testo_sorgente testo, std::string_view byte, const linee_testo& linee,
                     std::vector<model::diagnostica>& out);
// W11: rows that place something past the route's end, within the cells.
void avvisi_fine(const lettura& l, const model::stato_build& s, std::vector<model::diagnostica>& out);
// W12 and W13: times with minutes or seconds out of range, stops out of time order.
void avvisi_orari(const lettura& l, const model::stato_build& s, std::vector<model::diagnostica>& out);
// W14 and W15: values outside the ranges the author's guide gives, sign texts
// whose groups differ in width.
void avvisi_intervalli(const lettura& l, const model::stato_build& s, std::vector<model::diagnostica>& out);

// --- helpers shared by the passes ----------------------------------------

// A warning at a row and an item of a text.
model::diagnostica avviso(model::codice codice, const lettura& l, model::intervallo riga, model::intervallo item,
                          std::string messaggio);
void aiuto(model::diagnostica& d, std::string testo);
void nota(model::diagnostica& d, std::string testo, const lettura* l = nullptr, model::intervallo item = {});
// The row that starts at `offset`: from there to the end of its line, without
// trailing blanks.
model::intervallo riga_da(const lettura& l, std::size_t offset);
// Text bytes quoted for a message: UTF-8, tabs shown as "\t".
std::string cita(std::string_view byte);
// A row named by its first item as the author wrote it: "'velocita'".
std::string nome_riga(const lettura& l, const riga_letta& r);
// The row read as written: every item on its own line and read whole (whole
// numbers that fit their fields, the empty right-hand speeds of a board), none
// left over after it. Rows that are not get a warning of their own (W4, W5),
// and their values are not what the author wrote.
bool come_scritta(const lettura& l, const riga_letta& r);
// 1-based line of an offset.
inline std::size_t linea_num(const lettura& l, std::size_t offset) { return l.linee.di(offset) + 1; }
// A letter of Windows-1252, accented ones included.
bool lettera(char c);
// An item without the blanks and tabs around it, as an author sees it.
model::intervallo spoglia(std::string_view t, model::intervallo i);
// "-"? digits: the only numbers the item reader reads as written.
bool intero_semplice(std::string_view t);
std::string minuscolo(std::string_view t);
// Edit distance with transpositions (optimal string alignment).
std::size_t distanza(std::string_view a, std::string_view b);

}  // namespace build::avvisi
