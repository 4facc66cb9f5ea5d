// Messages for authors: the one-line message and the notes of a recorded
// diagnostic, from what the build knew when the code arose (position, cell,
// what occupied it, the kilometre post), and where a byte lies in a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/diagnostica.hpp"
#include "model/stato.hpp"

namespace build {

// Writes the message and the notes of `d`, recorded by the build that left
// `s`, whose texts were `linea` and `treno` (Windows-1252 bytes).
void componi_messaggio(model::diagnostica& d, const model::stato_build& s, std::string_view linea,
                       std::string_view treno);

// The message form of a code from the codes table ("" for 0).
std::string_view forma_messaggio(std::int32_t codice);

// The kilometre post of a position, from the kilometric references: "96+500".
std::optional<std::string> progressiva_km(const model::tabella_stazioni& t, std::int64_t posizione);

}  // namespace build
