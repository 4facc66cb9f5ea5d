// A scenario text as the editor holds it and as the build reads it. The
// editor sends UTF-8 and counts columns in UTF-16 code units or, when both
// sides agree on it, in UTF-8 bytes; the build reads the Windows-1252 bytes
// the file will hold once saved. Every character the editor holds becomes one
// byte ("?" when the code page lacks it), so a column is the byte column plus
// the units that the characters before it take beyond one each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reader/linee.hpp"

namespace tool::lsp {

struct posizione {
  std::size_t riga = 0;       // 0-based line
  std::size_t carattere = 0;  // 0-based column in the negotiated units
  bool operator==(const posizione&) const = default;
};

// What the editor counts columns in.
enum class codifica : std::uint8_t { utf16, utf8 };

// A character of the editor's text that the code page lacks: the file will
// hold "?" at `offset` instead.
struct carattere_perso {
  std::size_t offset = 0;
  char32_t carattere = 0;
};

class testo_documento {
 public:
  testo_documento();
  // From the editor's text (UTF-8).
  static testo_documento da_utf8(std::string_view utf8, codifica c = codifica::utf16);
  // From a file's bytes (Windows-1252).
  static testo_documento da_byte(std::string byte, codifica c = codifica::utf16);

  const std::string& byte() const { return d_->byte; }
  // The characters that became "?", in order.
  const std::vector<carattere_perso>& persi() const { return d_->persi; }
  // Bytes [a, b) replaced by the text `nuovo` (of the same columns).
  void sostituisci(std::size_t a, std::size_t b, const testo_documento& nuovo);
  // Line and column of a byte offset (clamped to the text).
  posizione a_posizione(std::size_t offset) const;
  // The byte offset of a line and column (clamped to that line).
  std::size_t a_offset(posizione p) const;
  std::size_t righe() const { return d_->linee.numero(); }
  // The bytes of line `r` without its line end.
  std::string_view riga(std::size_t r) const;
  std::size_t inizio_riga(std::size_t r) const {
    return r < d_->linee.numero() ? d_->linee.inizio[r] : d_->byte.size();
  }

 private:
  // The text and its indexes, never changed once made: a copy of a document
  // (the analysis's, the worker's) shares them, and an edit makes new ones.
  struct dati {
    codifica cod = codifica::utf16;
    std::string byte;
    reader::linee_testo linee;  // where each line begins and ends
    std::vector<std::size_t>
        larghi;                      // offsets of bytes that stand for more than one unit, in order
    std::vector<std::size_t> somme;  // somme[k]: extra units of larghi[0..k]
    std::vector<carattere_perso> persi;
  };
  explicit testo_documento(dati d);
  static void aggiungi_largo(dati& d, std::size_t offset, std::size_t unita);
  // Units beyond one each of the bytes before `offset`.
  std::size_t extra_prima(std::size_t offset) const;

  std::shared_ptr<const dati> d_;
};

// file: URIs and paths (UTF-8). A URI that is not a file: URI gives "".
std::string uri_a_percorso(std::string_view uri);
// The file: URI of a path (UTF-8; "/" or "\\" between its parts).
std::string percorso_a_uri(std::string_view percorso);
// The URI of a file beside the one `uri` names.
std::string uri_accanto(std::string_view uri, std::string_view nome_file);
// The file name at the end of a URI or path, decoded.
std::string nome_in(std::string_view uri_o_percorso);

// `s` without the blanks and tabs around it.
std::string_view senza_blank(std::string_view s);

}  // namespace tool::lsp
