// What the parts of `scenario-tool dump` share: the printf-style helper, the
// data error message, the decoded values of a record or a cell with their two
// renderings (a table's text and JSON), and one entry point per kind of file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/lettura_binari.hpp"
#include "tool/decodifica.hpp"
#include "tool/json.hpp"

namespace tool::dump {

std::string fmt(const char* f, auto... a) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, a...);
  return buf;
}

// "scenario-tool dump: NAME: what is wrong at which offset"; gives the exit
// status. When a read of the file failed, the system's reason instead: the
// file could not be read (status 66), whatever its layout.
int errore_dati(std::ostream& err, const file_binario& f, const model::errore_formato& e);

// ---- decoded values ------------------------------------------------------

// One value a record or a cell holds, in words. The table prints `prima`, the
// value and `dopo`; JSON gives it under `chiave`, inside the object `gruppo`
// when there is one. A value without a key is shown in the table only.
struct valore_decodificato {
  std::string_view prima;
  std::variant<std::int64_t, std::string> valore;
  std::string_view dopo;
  std::string_view chiave = {};
  std::string_view gruppo = {};
};

// What a record or a cell means: its values in order, and the names of the
// raw fields they account for (the others are shown apart when not 0).
struct descrizione {
  std::vector<valore_decodificato> valori;
  std::vector<std::string_view> campi;
  bool in_tabella = true;  // false: the values go to JSON only

  bool usa(std::string_view campo) const;
};

// The values as the table's text ("" when not `in_tabella`).
std::string testo_descrizione(const descrizione& d);
// The values as one JSON object, keyed values only.
json json_descrizione(const descrizione& d);

// ---- one entry point per kind of file ----------------------------------------

// Points of a plan to list, in metres from the origin.
struct intervallo {
  std::int64_t da, a;
};

int dump_record(file_binario& f, bool json, std::ostream& out, std::ostream& err);
int dump_celle(file_binario& f, bool json, std::ostream& out, std::ostream& err);
int dump_piano(file_binario& f, bool json, const std::optional<intervallo>& punti,
               std::ostream& out, std::ostream& err);

}  // namespace tool::dump
