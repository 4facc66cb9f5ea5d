// What the builder needs from the system it runs on: file operations in one
// folder, the folder that holds the executable, the waiting window and the
// message box. One implementation per platform stands behind this interface;
// the rest of the code never asks which platform it is on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A failed file operation: which file, and the system's own reason.
struct errore_file {
  std::string file;
  std::string motivo;
  // Nothing at all is at the file's name (a folder there, or a file that
  // cannot be opened, is something).
  bool mancante = false;
  // Another run holds the folder, past the time this one was to wait.
  bool occupata = false;
  std::string testo() const { return file + ": " + motivo; }
};

// The largest file `leggi` reads: far above any scenario text, and low enough
// that a wrong file named as a text is refused instead of filling the memory.
constexpr std::uint64_t limite_lettura = std::uint64_t{64} << 20;

// A file being written. The bytes go to a temporary file beside the target,
// with a short name of its own (any target name the file system accepts can
// be written). `completa` puts the bytes on the disk, the temporary file
// staying; `sostituisci` then puts it in the target's place in one step, so
// an earlier file of that name is either replaced whole or left as it was.
// Several files can be completed first and replaced afterwards, one after
// another. A file dropped before `sostituisci` leaves no trace, and neither
// does one whose program is interrupted (Ctrl+C, a termination request, a
// closed terminal) while it is being written.
// A file is written either in order by `scrivi` or at given offsets by
// `scrivi_a`, not both.
class file_in_scrittura {
 public:
  virtual ~file_in_scrittura() = default;
  virtual bool scrivi(const void* dati, std::size_t n, errore_file& err) = 0;
  // Writes `n` bytes from byte `offset`; a gap before them reads as zeros.
  virtual bool scrivi_a(std::uint64_t offset, const void* dati, std::size_t n,
                        errore_file& err) = 0;
  virtual bool completa(errore_file& err) = 0;
  virtual bool sostituisci(errore_file& err) = 0;
  // Both steps at once.
  virtual bool conferma(errore_file& err) { return completa(err) && sostituisci(err); }
};

// A file being read piece by piece: its size, and its bytes at any offset.
// A file of any size can be walked this way with little memory (a plan file
// of tens of MB), unlike with `file_system::leggi`.
class file_in_lettura {
 public:
  virtual ~file_in_lettura() = default;
  // The size in bytes when the file was opened.
  virtual std::uint64_t dimensione() const = 0;
  // Reads up to `n` bytes from byte `offset` into `dati`; `letti` says how
  // many: fewer than `n` only at the end of the file (none from its end on).
  virtual bool leggi_a(std::uint64_t offset, void* dati, std::size_t n, std::size_t& letti,
                       errore_file& err) = 0;
};

// A folder taken for one run; given back when dropped, or by the system when
// the program ends in any way.
class blocco_cartella {
 public:
  virtual ~blocco_cartella() = default;
};

class file_system {
 public:
  virtual ~file_system() = default;
  // True for a file (not a folder) at `percorso`.
  virtual bool esiste(const std::string& percorso) = 0;
  // Reads the whole file into `byte`. Only a regular file of at most
  // `limite_lettura` bytes is read: a folder, a device or a pipe is refused
  // at once, with the reason.
  virtual bool leggi(const std::string& percorso, std::string& byte, errore_file& err) = 0;
  // Starts replacing the file at `percorso`; nullptr (and `err`) on failure.
  // A target that cannot be replaced (a folder, a file marked read-only) is
  // refused here, before anything is written. A symbolic link at the target
  // is replaced by the file, never written through.
  virtual std::unique_ptr<file_in_scrittura> crea(const std::string& percorso,
                                                  errore_file& err) = 0;
  virtual bool cancella(const std::string& percorso, errore_file& err) = 0;
  // True when the file at `percorso` (itself, not what a link there points
  // to) belongs to another user than the one running the program: a file the
  // program did not write, which it must not act on.
  virtual bool di_altro_utente(const std::string& percorso) = 0;
  // Gives the file `da` the name `a` in one step, replacing a file there; both
  // names in one folder; a failure names `da`. The default copies and
  // deletes, which is all a file system in memory needs.
  virtual bool sposta(const std::string& da, const std::string& a, errore_file& err);
  // Puts what was last done to the names in `cartella` (files made, renamed,
  // deleted) on the disk. A file system with no disk of its own says so by
  // succeeding at nothing.
  virtual bool sincronizza_cartella(const std::string& cartella, errore_file& err) = 0;
  // True when `nome` (a name in a folder) is a temporary file this program
  // makes whose run has ended without removing it (killed, or the machine
  // stopped): a leftover to remove. Never true for one of a run still going.
  virtual bool temporaneo_orfano(std::string_view nome) = 0;
  // Holds back the requests to end the program (Ctrl+C, a termination
  // request, a closed terminal or console) while the hold lives: one that
  // comes meanwhile takes effect when it is dropped. For steps that must be
  // done whole once begun, and are short.
  virtual std::unique_ptr<blocco_cartella> trattieni_fine() = 0;
  // Removes the file at `percorso`, if there, when the program is told to end
  // while the hold lives (as it removes the temporary files being written):
  // for files a run writes and deletes again itself.
  virtual std::unique_ptr<blocco_cartella> togli_se_interrotto(const std::string& percorso) = 0;
  // Opens the file at `percorso` to be read piece by piece; nullptr (and
  // `err`) on failure. As with `leggi`, only a regular file is opened: a
  // folder, a device or a pipe is refused at once, with the reason; there is
  // no size limit. The default reads the whole file with `leggi`, which is
  // all a file system in memory needs.
  virtual std::unique_ptr<file_in_lettura> apri(const std::string& percorso, errore_file& err);
  // Makes the folder `cartella`, and the folders above it that are missing;
  // a folder already there is fine. On failure `err` names `cartella`.
  virtual bool crea_cartella(const std::string& cartella, errore_file& err) = 0;
  // The names of what `cartella` holds (files and folders, without the folder
  // part), in no particular order.
  virtual bool elenca(const std::string& cartella, std::vector<std::string>& nomi,
                      errore_file& err) = 0;
  // Lets the file at `percorso` be run as a program (a builder written by
  // `pack`), as far as the system asks for that; Windows does not.
  virtual bool rendi_eseguibile(const std::string& percorso, errore_file& err) = 0;
  // Takes `cartella` for this run: alone (`esclusiva`, a run that writes
  // there), or beside other runs that only read (`condivisa`). A run asking
  // for a folder another holds in a way that excludes it waits, at most
  // `attesa`, calling `in_attesa` once before it starts waiting with who
  // holds it where the system says ("" where it does not); past that, an
  // empty result and `err` naming the folder. The folder gets no file of its
  // own for it.
  enum class presa { esclusiva, condivisa };
  virtual std::unique_ptr<blocco_cartella> blocca_cartella(
      const std::string& cartella, presa modo, std::chrono::milliseconds attesa,
      const std::function<void(const std::string& chi)>& in_attesa, errore_file& err) = 0;
};

// The waiting window and the message box.
class finestra_sistema {
 public:
  virtual ~finestra_sistema() = default;
  // Shows the waiting window with its label and paints it once.
  virtual void mostra_attesa(std::string_view titolo) = 0;
  // A modal message with one OK button, waited for.
  virtual void messaggio(std::string_view titolo, std::string_view testo) = 0;
  virtual void chiudi() = 0;
};

std::unique_ptr<file_system> file_system_nativo();
std::unique_ptr<finestra_sistema> finestra_nativa();
// The folder that holds the running executable (UTF-8).
std::string cartella_eseguibile();
// The running executable's own file (UTF-8), to read what is appended to
// it; empty when the system does not say.
std::string percorso_eseguibile();
// Writes `testo` to standard output; a program without a console of its own
// (the windows-subsystem builder) writes to the console it was started from.
// False when there is nowhere to write it.
bool scrivi_uscita(std::string_view testo);
// Standard input and output carry bytes unchanged (no line end translation),
// as a protocol on them needs.
void stdio_binario();
// A write to a closed pipe or socket (standard output read by a program that
// has ended) fails like any write error, reported by the program, instead of
// ending it without a word.
void scritture_su_pipe_chiusa_falliscono();

// A file name inside a folder, with the platform's separator.
std::string unisci(std::string_view cartella, std::string_view nome);

}  // namespace platform
