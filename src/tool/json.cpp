/*
 * Serialises ordered JSON values into the tool's single layout with a recursive writer that leaves
 * scalars and keys to nlohmann's dump, with invalid UTF-8 replaced, and lays out objects and
 * arrays itself. elenco_json streams the same text piece by piece: the constructor writes the head
 * and opens the array, aggiungi writes each element, and chiudi closes, in that order and once.
 */
#include "tool/json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

namespace tool {
namespace {

// A string, number, boolean or null, as nlohmann writes it.
std::string scalare(const json& v) {
  // Indent -1 keeps the value compact; replace turns bytes that are not UTF-8 into U+FFFD instead
  // of throwing.
  return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// An empty array does not count, so `[]` stays inline.
bool di_oggetti(const json& v) {
  return v.is_array() && !v.empty() &&
         std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_object(); });
}

void scrivi(std::string& s, const json& v) {
  if (v.is_object()) {
    s += '{';
    bool primo = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      s += primo ? "" : ", ";
      primo = false;
      // The key goes through dump as a JSON string, so its quotes and escapes match the values'.
      s += scalare(json(it.key()));
      s += ": ";
      scrivi(s, it.value());
    }
    s += '}';
  } else if (di_oggetti(v)) {
    for (std::size_t k = 0; k < v.size(); ++k) {
      // For example [{"a": 1}, {"b": 2}] becomes "[\n  {"a": 1},\n  {"b": 2}\n]".
      s += k ? ",\n  " : "[\n  ";
      scrivi(s, v[k]);
    }
    s += "\n]";
  } else if (v.is_array()) {
    s += '[';
    for (std::size_t k = 0; k < v.size(); ++k) {
      s += k ? ", " : "";
      scrivi(s, v[k]);
    }
    s += ']';
  } else {
    s += scalare(v);
  }
}

}  // namespace

std::string testo_json(const json& v) {
  std::string s;
  scrivi(s, v);
  return s;
}

void scrivi_json(std::ostream& out, const json& v) { out << testo_json(v) << "\n"; }

json numero_json(double v) {
  constexpr double esatti = 9007199254740992.0;  // 2^53
  if (!std::isfinite(v)) return nullptr;
  // Negative zero is kept as a double so its sign survives; 3.0 becomes 3, while 1e300 stays a
  // double because it is beyond 2^53.
  if (v == std::trunc(v) && std::fabs(v) <= esatti && !(v == 0 && std::signbit(v)))
    return static_cast<std::int64_t>(v);
  return v;
}

json json_errore(std::string_view file, std::string_view motivo, std::string_view pacchetto) {
  json e = json::object();
  e["file"] = file;
  e["reason"] = motivo;
  if (!pacchetto.empty()) e["package"] = pacchetto;
  return e;
}

elenco_json::elenco_json(std::ostream& out, const json& testa, std::string_view chiave)
    : out_(out) {
  json t = testa;
  t[std::string(chiave)] = json::array();
  std::string s = testo_json(t);
  // The empty array is written inline, so the head's text ends in "[]}"; cutting those three bytes
  // leaves everything up to the key's ": ".
  s.resize(s.size() - 3);  // "[]}": the array is written as it comes
  out_ << s << "[";
}

void elenco_json::aggiungi(const json& elemento) {
  out_ << (scritti_++ ? ",\n  " : "\n  ") << testo_json(elemento);
}

// With no elements this gives "[]}", the same text testo_json writes for an empty array.
void elenco_json::chiudi() { out_ << (scritti_ ? "\n" : "") << "]}\n"; }

}  // namespace tool
