/*
 * Reads and writes the protocol's framed messages on a byte stream. leggi_messaggio takes header
 * lines one at a time through leggi_riga up to the blank line that ends the block, and keeps only
 * a well-formed Content-Length, matched without regard to case. It then reads exactly that many
 * body bytes. A block with an overlong line or no usable length is reported but fully consumed, so
 * the next call starts at the following block. incornicia writes the same framing around an
 * outgoing body.
 */
#include "lsp/cornice.hpp"

#include <cctype>
#include <charconv>

#include "lsp/testo.hpp"

namespace tool::lsp {
namespace {

// A header line longer than this is not a header: it is skipped.
constexpr std::size_t riga_massima = 8192;

// riga is a whole line, fine the end of the stream, lunga a line longer than riga_massima.
enum class esito_riga { riga, fine, lunga };

// One header line without its line end (CR LF, or a bare LF).
esito_riga leggi_riga(std::istream& in, std::string& riga) {
  riga.clear();
  for (;;) {
    int c = in.get();
    // End of stream in the middle of a line drops the partial line.
    if (c == std::char_traits<char>::eof()) return esito_riga::fine;
    if (c == '\n') {
      if (!riga.empty() && riga.back() == '\r') riga.pop_back();
      return riga.size() > riga_massima ? esito_riga::lunga : esito_riga::riga;
    }
    // Stops storing at riga_massima + 1 bytes but reads on to the line end, so the size test above
    // can report an overlong line without holding all of it.
    if (riga.size() <= riga_massima) riga.push_back(static_cast<char>(c));
  }
}

bool uguale_nc(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

esito_cornice leggi_messaggio(std::istream& in, std::string& corpo, std::string& motivo) {
  bool ha_lunghezza = false, lunghezza_errata = false, riga_lunga = false, righe = false;
  std::size_t lunghezza = 0;
  std::string riga;
  for (;;) {
    esito_riga r = leggi_riga(in, riga);
    if (r == esito_riga::fine) return esito_cornice::fine;
    if (r == esito_riga::lunga) {
      riga_lunga = true;
      righe = true;
      continue;
    }
    if (riga.empty()) {
      // Blank lines before any header are skipped, not taken as an empty block.
      if (!righe) continue;  // blank lines between messages
      break;
    }
    righe = true;
    std::size_t due_punti = riga.find(':');
    // Lines without a colon, and any header other than Content-Length, are ignored.
    if (due_punti == std::string::npos) continue;
    if (!uguale_nc(senza_blank(std::string_view(riga).substr(0, due_punti)), "Content-Length"))
      continue;
    std::string_view v = senza_blank(std::string_view(riga).substr(due_punti + 1));
    std::size_t n = 0;
    auto [fine, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // An empty value or one with trailing non-digits, such as "12abc", marks the block as faulty
    // even if another Content-Length line follows.
    if (ec != std::errc() || fine != v.data() + v.size() || v.empty()) {
      lunghezza_errata = true;
    } else {
      ha_lunghezza = true;
      lunghezza = n;
    }
  }
  // The block is judged only after its blank line has been read, so an error leaves the stream at
  // the next block.
  if (riga_lunga) {
    motivo = "header line too long";
    return esito_cornice::errata;
  }
  if (lunghezza_errata || !ha_lunghezza) {
    motivo = lunghezza_errata ? "Content-Length is not a number" : "no Content-Length header";
    return esito_cornice::errata;
  }
  if (lunghezza > corpo_massimo) {
    motivo = "message body of " + std::to_string(lunghezza) + " bytes is above the limit of " +
             std::to_string(corpo_massimo) + " bytes";
    return esito_cornice::troppo_grande;
  }
  corpo.resize(lunghezza);
  in.read(corpo.data(), static_cast<std::streamsize>(lunghezza));
  // A body cut short by the end of the stream counts as the end, not as a message.
  if (static_cast<std::size_t>(in.gcount()) != lunghezza) return esito_cornice::fine;
  return esito_cornice::messaggio;
}

// A 5-byte body is sent as "Content-Length: 5\r\n\r\n" followed by the body.
std::string incornicia(std::string_view corpo) {
  std::string m = "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n";
  m += corpo;
  return m;
}

}  // namespace tool::lsp
