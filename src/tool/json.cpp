#include "tool/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tool {

std::string json_stringa(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string numero_json(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

oggetto_json& oggetto_json::grezzo(std::string_view k, std::string_view v) {
  if (!t_.empty()) t_ += ", ";
  t_ += json_stringa(k);
  t_ += ": ";
  t_ += v;
  return *this;
}

std::string json_errore(std::string_view file, std::string_view motivo, std::string_view pacchetto) {
  return "\"error\": {\"file\": " + json_stringa(file) + ", \"reason\": " + json_stringa(motivo) +
         (pacchetto.empty() ? "" : ", \"package\": " + json_stringa(pacchetto)) + "}";
}

}  // namespace tool
