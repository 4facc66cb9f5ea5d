// What the values of the record and cell files mean, shared by `dump` and
// `plot`: the role of each record slot, times, names and opening a file. The
// packed cell values are taken apart in model/valori_cella.hpp.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "model/lettura_binari.hpp"
#include "model/percorso.hpp"
#include "model/stazioni.hpp"
#include "model/tracciato.hpp"
#include "platform/platform.hpp"

namespace tool {

// Takes the folder of a package shared, for a run that reads its files: no
// replace of the package runs while it is held, so the files read are all of
// one package. False, with `err`, only when another run holds the folder
// past `attesa`; a folder that takes no lock (one that cannot be opened, a
// file system without locks) is read as it is, `blocco` empty.
bool blocca_in_lettura(platform::file_system& fs, const std::string& cartella,
                       std::chrono::milliseconds attesa,
                       std::unique_ptr<platform::blocco_cartella>& blocco,
                       platform::errore_file& err);

// The folder part of a file's name (separator included; "" for a bare name).
std::string cartella_di(const std::string& nome);

// A binary file opened through the platform's file system, as the seekable
// stream of known size the readers of model/lettura_binari.hpp walk. A read
// the system refuses after the file was opened ends the stream there, and
// `errore` keeps the reason: a file that could not be read is not mistaken
// for one that does not have its layout.
class file_binario {
 public:
  // Opens `nome` (a regular file only); nullptr, with the file and the
  // system's reason in `err`, when it cannot be.
  static std::unique_ptr<file_binario> apri(platform::file_system& fs, const std::string& nome,
                                            platform::errore_file& err);

  const std::string& nome() const { return nome_; }
  std::uint64_t dimensione() const { return file_->dimensione(); }
  std::istream& flusso() { return flusso_; }
  const std::optional<platform::errore_file>& errore() const { return lettura_.errore; }

 private:
  // The file's bytes through a small buffer, read at the position asked for.
  class lettura final : public std::streambuf {
   public:
    explicit lettura(platform::file_in_lettura& f) : f_(f) {}
    std::optional<platform::errore_file> errore;

   protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode modo) override;

   private:
    std::uint64_t posizione() const {
      return inizio_ + static_cast<std::uint64_t>(gptr() - eback());
    }
    // Reads at `da` into `dst`; 0 at the end or after a failed read.
    std::size_t leggi(std::uint64_t da, char* dst, std::size_t n);

    platform::file_in_lettura& f_;
    char buf_[4096];
    std::uint64_t inizio_ = 0;  // the file offset of buf_[0]
  };

  file_binario(std::string nome, std::unique_ptr<platform::file_in_lettura> f);

  std::string nome_;
  std::unique_ptr<platform::file_in_lettura> file_;
  lettura lettura_;
  std::istream flusso_;
};

// The file name without its folder, as shown in headers.
std::string nome_breve(const std::string& percorso);

// Windows-1252 bytes as UTF-8.
std::string utf8(std::string_view cp1252);

// Seconds after midnight as h:mm:ss (hours may pass 23; negative times keep their sign).
std::string orario_hms(std::int64_t secondi);
std::string hms(std::int64_t h, std::int64_t m, std::int64_t s);

// ---- cells -------------------------------------------------------------

// The kind of point item spelled out ("signal", "slowdown start", …), and a
// short key for JSON ("signal", "slowdown_start", …). Unknown kinds give "".
const char* nome_elemento(std::uint8_t elemento);
const char* chiave_elemento(std::uint8_t elemento);

// A cell with every field 0.
bool cella_vuota(const model::cella& c);

// ---- records -----------------------------------------------------------

enum class ruolo { inutilizzata, stazione, cartello, progressiva, treno, scenario, segnalamento };

// The role of slot `n`: 81 to 86 by their number; in 1 to 80 a record with
// a number is a station, one with only a text an indicator sign.
ruolo ruolo_voce(int n, const model::voce_stazione& v);
const char* nome_ruolo(ruolo r);    // "station", "indicator sign", …
const char* chiave_ruolo(ruolo r);  // "station", "sign", …

// ---- plan --------------------------------------------------------------

// A coordinate of the plan that holds a number (not empty, not NaN or infinite).
inline bool valore_presente(const model::valore_tracciato& v) {
  return v.tipo != model::tipo_valore::vuoto && std::isfinite(v.valore);
}

}  // namespace tool
