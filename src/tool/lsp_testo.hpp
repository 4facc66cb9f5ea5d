// A scenario text as the editor holds it and as the build reads it. The
// editor sends UTF-8 and counts columns in UTF-16 code units; the build reads
// the Windows-1252 bytes the file will hold once saved. Every character the
// editor holds becomes one byte ("?" when the code page lacks it), so a
// column is the byte column, except after characters outside the Basic
// Multilingual Plane: two code units for one byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tool::lsp {

struct posizione {
  std::size_t riga = 0;       // 0-based line
  std::size_t carattere = 0;  // 0-based column in UTF-16 code units
  bool operator==(const posizione&) const = default;
};

class testo_documento {
 public:
  testo_documento() = default;
  // From the editor's text (UTF-8).
  static testo_documento da_utf8(std::string_view utf8);
  // From a file's bytes (Windows-1252).
  static testo_documento da_byte(std::string byte);

  const std::string& byte() const { return byte_; }
  // Line and UTF-16 column of a byte offset (clamped to the text).
  posizione a_posizione(std::size_t offset) const;
  // The byte offset of a line and column (clamped to that line).
  std::size_t a_offset(posizione p) const;
  std::size_t righe() const { return inizi_.size(); }
  // The bytes of line `r` without its line end.
  std::string_view riga(std::size_t r) const;
  std::size_t inizio_riga(std::size_t r) const { return r < inizi_.size() ? inizi_[r] : byte_.size(); }

 private:
  void indicizza();

  std::string byte_;
  std::vector<std::size_t> inizi_;  // offset of each line's first byte
  std::vector<std::size_t> doppi_;  // offsets of bytes that stand for two code units
};

// file: URIs and paths (UTF-8). A URI that is not a file: URI gives "".
std::string uri_a_percorso(std::string_view uri);
// The URI of a file beside the one `uri` names.
std::string uri_accanto(std::string_view uri, std::string_view nome_file);
// The file name at the end of a URI or path, decoded.
std::string nome_in(std::string_view uri_o_percorso);

// `s` without the blanks and tabs around it.
std::string_view senza_blank(std::string_view s);

}  // namespace tool::lsp
