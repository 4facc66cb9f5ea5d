// Writing JSON: strings, numbers and objects whose members come in the order
// they are given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

// `s` (UTF-8) as a quoted JSON string.
std::string json_stringa(std::string_view s);

// The member "error": {"file", "reason"} of a failed file operation, with
// "package" (where a failed replace left it) when given.
std::string json_errore(std::string_view file, std::string_view motivo, std::string_view pacchetto = {});

// A double for JSON: the shortest text that reads back to the same value;
// null for what JSON cannot hold.
std::string numero_json(double v);

// Builds one JSON object's members in order.
class oggetto_json {
 public:
  oggetto_json& n(std::string_view k, std::int64_t v) { return grezzo(k, std::to_string(v)); }
  oggetto_json& d(std::string_view k, double v) { return grezzo(k, numero_json(v)); }
  oggetto_json& s(std::string_view k, std::string_view v) { return grezzo(k, json_stringa(v)); }
  // A member whose value is already JSON text.
  oggetto_json& grezzo(std::string_view k, std::string_view v);
  std::string str() const { return "{" + t_ + "}"; }

 private:
  std::string t_;
};

}  // namespace tool
