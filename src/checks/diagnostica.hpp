// For authors: the message form of a code, the kilometre post of a
// position, and where a byte lies in a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/diagnostica.hpp"
#include "model/stato.hpp"

namespace checks {

// The message form of a code from the codes table ("" for 0).
std::string_view forma_messaggio(std::int32_t codice);

// The kilometre post of a position, from the kilometric references: "96+500".
std::optional<std::string> progressiva_km(const model::tabella_stazioni& t, std::int64_t posizione);

// The route metre that bears the kilometre post `km` (in metres: 74500 for
// "74+500"), from the kilometric references; none without them, or where
// the post is borne by no place or by two.
std::optional<std::int64_t> metro_di_km(const model::tabella_stazioni& t, std::int64_t km);

}  // namespace checks
