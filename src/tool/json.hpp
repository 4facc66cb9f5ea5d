// The tool's JSON documents: built as nlohmann values, members in the order
// they are set, and written by one writer in one layout.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tool {

// A JSON value whose object members keep the order they were set in.
using json = nlohmann::ordered_json;

// `v` as text: ", " between members and elements and ": " after each key, all
// on one line, except that an array of objects has one element a line,
// indented by two spaces, and its "]" on a line of its own. Strings are
// written as UTF-8; a byte that is not UTF-8 comes out as U+FFFD. A double
// JSON cannot hold (infinite, NaN) is null.
std::string testo_json(const json& v);

// A double as a JSON number: a whole value within the integers a double holds
// exactly as an integer ("2", not "2.0"), null for what JSON cannot hold.
json numero_json(double v);

// `v` and a line end on `out`: the whole document of a verb.
void scrivi_json(std::ostream& out, const json& v);

// The value of the member "error" of a failed file operation: {"file",
// "reason"}, with "package" (where a failed replace left it) when given.
json json_errore(std::string_view file, std::string_view motivo, std::string_view pacchetto = {});

// A document whose last member is an array of objects written element by
// element as they are read, so that a file's worth of them is never held at
// once. The text is the same as testo_json would give for the whole.
class elenco_json {
 public:
  // Writes the members of the object `testa` and opens its array `chiave`.
  elenco_json(std::ostream& out, const json& testa, std::string_view chiave);
  void aggiungi(const json& elemento);
  // Closes the array and the document.
  void chiudi();

 private:
  std::ostream& out_;
  std::size_t scritti_ = 0;
};

}  // namespace tool
