// `dump` of a record file: every slot with its role and what its fields mean.
#include <array>
#include <ostream>

#include "model/stazioni.hpp"
#include "tool/decodifica.hpp"
#include "tool/dump_interno.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"

namespace tool::dump {
namespace {

// Pairs a field's name with a function that reads that field from a record, widened to a 64-bit
// integer, so that every numeric field can be walked in one loop.
struct campo_numerico {
  const char* nome;
  std::int64_t (*valore)(const model::voce_stazione&);
};

// The field name is turned into a string with #f, so the name in the table is exactly the member
// name. The lambda captures nothing, so it converts to the function pointer.
#define CAMPO(f)                                                          \
  {                                                                       \
#f, [](const model::voce_stazione& v) -> std::int64_t { return v.f; } \
  }
// Holds the fifteen numeric fields. testo is text and is handled apart by altri_campi and
// json_voce.
const campo_numerico campi_voce[] = {
    CAMPO(tipo_stazione), CAMPO(valore1), CAMPO(valore2), CAMPO(valore3), CAMPO(opzione),
    CAMPO(intero1),       CAMPO(intero2), CAMPO(intero3), CAMPO(intero4), CAMPO(intero5),
    CAMPO(byte1),         CAMPO(byte2),   CAMPO(byte3),   CAMPO(byte4),   CAMPO(orario),
};
#undef CAMPO

// A station uses every field: its place, its stop and time, the layout of
// its buildings and its name.
descrizione descrivi_stazione(const model::voce_stazione& v) {
  // The second list names every field the role reads. It holds all fifteen numeric fields and
  // testo, so a station's line never gains an "[also ...]" part.
  return {{{"at ", v.valore3, " m, ", "position"},
           {"area ", v.valore1, "..", "start"},
           {"", v.valore2, " m, ", "end"},
           {"type ", v.tipo_stazione, ", ", "type"},
           {"stop ", v.byte2, ", ", "stop"},
           {"time ", orario_hms(v.orario), ", ", "time"},
           {"layout ", v.opzione, ","},
           {"", v.byte4, ","},
           {"", v.byte3, " "},
           {"", v.intero1, ","},
           {"", v.intero2, ","},
           {"", v.byte1, " "},
           {"", v.intero3, ","},
           {"", v.intero4, ","},
           {"", v.intero5, ", "},
           {"\"", utf8(v.testo), "\"", "name"}},
          {"tipo_stazione", "valore1", "valore2", "valore3", "opzione", "intero1", "intero2",
           "intero3", "intero4", "intero5", "byte1", "byte2", "byte3", "byte4", "orario", "testo"}};
}

// The meaning of a record's fields in its role; a field the role does not
// name is shown apart when it is set.
descrizione descrivi_voce(ruolo r, const model::voce_stazione& v) {
  // Each case returns the pieces that describe the fields, each with an optional JSON key. It also
  // returns the names of the fields it reads; altri_campi compares against those names.
  switch (r) {
    // An unused slot names no field, so any field it has set appears only in altri_campi's list.
    case ruolo::inutilizzata:
      return {};
    case ruolo::stazione:
      return descrivi_stazione(v);
    case ruolo::cartello:
      return {{{"\"", utf8(v.testo), "\"", "text"}}, {"testo"}};
    case ruolo::progressiva:
      return {{{"position ", v.valore1, " m, ", "position"},
               {"kilometric value ", v.valore2, " m, ", "kilometric_value"},
               {"flag ", v.valore3, "", "flag"}},
              {"valore1", "valore2", "valore3"}};
    case ruolo::treno:
      return {{{"braked mass ", v.valore1, " %, ", "braked_mass_percent"},
               {"route length ", v.valore2, " m, ", "route_length"},
               {"coaches ", v.valore3, "", "coaches"}},
              {"valore1", "valore2", "valore3"}};
    case ruolo::scenario:
      // Background two comes from valore3 and background three from valore2, not the other way
      // round.
      return {{{"backgrounds one ", v.valore1, ", ", "background_one"},
               {"two ", v.valore3, ", ", "background_two"},
               {"three ", v.valore2, "; ", "background_three"},
               {"name \"", utf8(v.testo), "\"; ", "name"},
               {"fixed value ", v.intero1, "; ", "fixed_value"},
               {"second competition code ", v.orario, "", "second_competition_code"}},
              {"valore1", "valore2", "valore3", "testo", "intero1", "orario"}};
    case ruolo::segnalamento:
      // The clock is put together from intero3, intero4 and intero5 by hms. intero2 is not listed,
      // so it is shown apart when set.
      return {
          {{"signal repetition ", v.valore1, "..", "repetition_start"},
           {"", v.valore2, " m, ", "repetition_end"},
           {"", v.valore3, " codes; ", "codes"},
           {"scenario code \"", utf8(v.testo), "\"; ", "scenario_code"},
           {"sand ", v.intero1, "; ", "sand"},
           {"clock ", hms(v.intero3, v.intero4, v.intero5), "", "clock"}},
          {"valore1", "valore2", "valore3", "testo", "intero1", "intero3", "intero4", "intero5"}};
  }
  // Reached only for a value of r that no case handles; it gets the same empty description as an
  // unused slot.
  return {};
}

// Fields set in a record that its role does not use, as " [also a=1, b=2]".
std::string altri_campi(const descrizione& d, const model::voce_stazione& v) {
  // A field at zero counts as not set. For example, an unused slot with valore1 = 5 and testo "AB"
  // gives " [also valore1=5, testo="AB"]".
  std::string t;
  for (const auto& c : campi_voce) {
    std::int64_t x = c.valore(v);
    if (x != 0 && !d.usa(c.nome))
      t += (t.empty() ? "" : ", ") + std::string(c.nome) + "=" + std::to_string(x);
  }
  if (!v.testo.empty() && !d.usa("testo"))
    t += (t.empty() ? "" : ", ") + std::string("testo=\"") + utf8(v.testo) + "\"";
  return t.empty() ? "" : " [also " + t + "]";
}

// Writes every raw field of the record, whatever its role, next to the role's decoded meaning.
// offset is the record's byte position as leggi_record reported it.
json json_voce(int n, std::uint64_t offset, ruolo r, const model::voce_stazione& v) {
  json o = json::object();
  o["slot"] = n;
  o["offset"] = offset;
  o["role"] = chiave_ruolo(r);
  for (const auto& c : campi_voce) {
    o[c.nome] = c.valore(v);
    // testo is not in campi_voce, so it is written once, when the loop reaches opzione.
    if (std::string_view(c.nome) == "opzione") o["testo"] = utf8(v.testo);
  }
  o["decoded"] = json_descrizione(descrivi_voce(r, v));
  return o;
}

std::string riga_voce(int n, std::uint64_t offset, ruolo r, const model::voce_stazione& v) {
  descrizione d = descrivi_voce(r, v);
  // The column widths (4, 6 and 14 characters plus two spaces) line up with the header that
  // dump_record prints. An unused slot leaves only padding after its role, and the loop below
  // trims that padding.
  std::string riga =
      fmt("%4d  %6llu  %-14s  ", n, static_cast<unsigned long long>(offset), nome_ruolo(r)) +
      testo_descrizione(d) + altri_campi(d, v);
  while (!riga.empty() && riga.back() == ' ') riga.pop_back();
  return riga;
}

}  // namespace

int dump_record(file_binario& f, bool json, std::ostream& out, std::ostream& err) {
  const std::string& nome = f.nome();
  const std::uint64_t dim = f.dimensione();
  // The cursor reads the stream no further than the file's size.
  model::cursore_byte c(f.flusso(), dim);
  model::tabella_stazioni t;
  // Starts at zero with one entry per slot; leggi_record fills it through the pointer, with each
  // record's offset in the file.
  std::array<std::uint64_t, model::numero_voci> offsets{};
  model::errore_formato e;
  // A failed read may cut the file short right after the last record.
  if (!model::leggi_record(c, t, e, &offsets) || f.errore()) return errore_dati(err, f, e);
  if (json) {
    tool::json doc = tool::json::object();
    doc["file"] = nome_breve(nome);
    doc["kind"] = "records";
    doc["size"] = dim;
    doc["records"] = tool::json::array();
    // Each slot's role depends on both its index and its content.
    for (int n = 0; n < model::numero_voci; ++n)
      doc["records"].push_back(
          json_voce(n, offsets[static_cast<std::size_t>(n)], ruolo_voce(n, t[n]), t[n]));
    scrivi_json(out, doc);
    return 0;
  }
  out << "record file \"" << per_terminale(nome_breve(nome)) << "\": " << dim << " bytes, "
      << model::numero_voci << " records\n";
  out << "slot  offset  role            details\n";
  // The text output prints one line per slot, in slot order, under the header above.
  for (int n = 0; n < model::numero_voci; ++n)
    // The names come from the file: shown escaped, whatever bytes they hold.
    out << per_terminale(
               riga_voce(n, offsets[static_cast<std::size_t>(n)], ruolo_voce(n, t[n]), t[n]))
        << "\n";
  return 0;
}

}  // namespace tool::dump
