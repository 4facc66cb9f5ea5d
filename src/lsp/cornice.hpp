// The framing of the editor protocol on a byte stream: a header block of
// "Name: value" lines ended by an empty line, with the body's length in
// "Content-Length", then exactly that many bytes of JSON.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace tool::lsp {

enum class esito_cornice {
  messaggio,  // a body was read
  fine,       // the stream ended (cleanly or inside a message)
  errata,     // a header block without a usable length: skipped, reading goes on
  // A body longer than the largest accepted: it is not read, and reading
  // ends, since what follows cannot be told from the body the length claims.
  troppo_grande,
};

// The largest body accepted.
constexpr std::size_t corpo_massimo = std::size_t{64} << 20;

// Reads one message. On `errata` and `troppo_grande`, `motivo` says what was
// wrong; after `errata` the stream stands after the faulty header block.
esito_cornice leggi_messaggio(std::istream& in, std::string& corpo, std::string& motivo);

// A body with its header, ready to be written.
std::string incornicia(std::string_view corpo);

}  // namespace tool::lsp
