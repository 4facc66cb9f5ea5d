/*
 * Helpers for reading a built package and naming what it holds. file_binario opens a package file
 * only when no replace is pending in its folder. It serves the file as a stream through a buffered
 * streambuf that reads by offset, and a read error is stored while the stream sees it as end of
 * file. The rest shortens paths, formats times and gives names and keys for cell elements and for
 * the roles of station entries.
 */
#include "tool/decodifica.hpp"

#include <algorithm>
#include <cstdio>

#include "build/sostituzione.hpp"
#include "model/codepage.hpp"
#include "model/valori_cella.hpp"

namespace tool {

std::string cartella_di(const std::string& nome) {
  // The folder keeps its separator: "a/b.pkg" gives "a/", and a bare name gives "".
  const auto barra = nome.find_last_of("/\\");
  return barra == std::string::npos ? std::string() : nome.substr(0, barra + 1);
}

bool blocca_in_lettura(platform::file_system& fs, const std::string& cartella,
                       std::chrono::milliseconds attesa,
                       std::unique_ptr<platform::blocco_cartella>& blocco,
                       platform::errore_file& err) {
  platform::errore_file perche;
  blocco =
      fs.blocca_cartella(cartella, platform::file_system::presa::condivisa, attesa, {}, perche);
  // Only a folder held by another run is a failure. Any other lock failure still returns true,
  // with blocco left null.
  if (blocco || !perche.occupata) return true;
  err = perche;
  return false;
}

std::unique_ptr<file_binario> file_binario::apri(platform::file_system& fs, const std::string& nome,
                                                 platform::errore_file& err) {
  // A package caught in the middle of its replace (a run killed there) is
  // no package: its files are partly old, partly new.
  const std::string cartella = cartella_di(nome);
  if (auto giornale = build::sostituzione_in_sospeso(fs, cartella)) {
    // The reported file is the pending replace's journal, not the file asked for.
    err = {*giornale,
           "a replace of the package in this folder was interrupted and is unfinished: the next "
           "build, compile "
           "or example run in the folder finishes it"};
    return nullptr;
  }
  auto f = fs.apri(nome, err);
  if (!f) return nullptr;
  return std::unique_ptr<file_binario>(new file_binario(nome, std::move(f)));
}

file_binario::file_binario(std::string nome, std::unique_ptr<platform::file_in_lettura> f)
    : nome_(std::move(nome)), file_(std::move(f)), lettura_(*file_), flusso_(&lettura_) {}

std::size_t file_binario::lettura::leggi(std::uint64_t da, char* dst, std::size_t n) {
  // Once a read has failed, every later read gives 0 bytes, which the stream takes as end of file;
  // the error stays in errore.
  if (errore) return 0;
  std::size_t letti = 0;
  platform::errore_file e;
  if (!f_.leggi_a(da, dst, n, letti, e)) {
    errore = std::move(e);
    return 0;
  }
  return letti;
}

file_binario::lettura::int_type file_binario::lettura::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::uint64_t da = posizione();
  const std::size_t n = leggi(da, buf_, sizeof buf_);
  // The buffer is refilled from the current position, and inizio_ records the file offset of its
  // first byte.
  inizio_ = da;
  setg(buf_, buf_, buf_ + n);
  return n > 0 ? traits_type::to_int_type(buf_[0]) : traits_type::eof();
}

std::streamsize file_binario::lettura::xsgetn(char* s, std::streamsize n) {
  // What the buffer holds first, then the rest straight from the file.
  const auto pronti = std::min<std::streamsize>(n, egptr() - gptr());
  std::copy(gptr(), gptr() + pronti, s);
  gbump(static_cast<int>(pronti));
  // When the buffer covers the request, the file is not read at all.
  if (pronti == n) return n;
  const std::uint64_t da = posizione();
  const std::size_t altri = leggi(da, s + pronti, static_cast<std::size_t>(n - pronti));
  // The rest is read straight into the caller's memory. The buffer is left empty, with inizio_
  // just after the bytes read, so the next read continues from there.
  inizio_ = da + altri;
  setg(buf_, buf_, buf_);
  return pronti + static_cast<std::streamsize>(altri);
}

file_binario::lettura::pos_type file_binario::lettura::seekoff(off_type off,
                                                               std::ios_base::seekdir dir,
                                                               std::ios_base::openmode) {
  const auto base = dir == std::ios_base::beg   ? std::int64_t{0}
                    : dir == std::ios_base::cur ? static_cast<std::int64_t>(posizione())
                                                : static_cast<std::int64_t>(f_.dimensione());
  const std::int64_t dove = base + static_cast<std::int64_t>(off);
  // A target before the file's start fails with -1.
  if (dove < 0) return pos_type(off_type(-1));
  const auto u = static_cast<std::uint64_t>(dove);
  // A target inside the buffered bytes, or just at their end, only moves the read pointer. Any
  // other target empties the buffer at the new offset, to be filled by the next underflow.
  if (u >= inizio_ && u <= inizio_ + static_cast<std::uint64_t>(egptr() - eback())) {
    setg(eback(), eback() + (u - inizio_), egptr());
  } else {
    inizio_ = u;
    setg(buf_, buf_, buf_);
  }
  return pos_type(off_type(dove));
}

file_binario::lettura::pos_type file_binario::lettura::seekpos(pos_type pos,
                                                               std::ios_base::openmode modo) {
  return seekoff(off_type(pos), std::ios_base::beg, modo);
}

std::string nome_breve(const std::string& percorso) {
  auto k = percorso.find_last_of("/\\");
  // Everything after the last slash or backslash, or the whole path when there is none.
  return k == std::string::npos ? percorso : percorso.substr(k + 1);
}

std::string utf8(std::string_view cp1252) { return model::cp1252_a_utf8(cp1252); }

std::string hms(std::int64_t h, std::int64_t m, std::int64_t s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(h),
                static_cast<long long>(m), static_cast<long long>(s));
  return buf;
}

std::string orario_hms(std::int64_t secondi) {
  std::string segno = secondi < 0 ? "-" : "";
  std::int64_t a = secondi < 0 ? -secondi : secondi;
  // The sign is kept apart and hours do not wrap: -3725 gives "-1:02:05", and 90000 gives
  // "25:00:00".
  return segno + hms(a / 3600, a / 60 % 60, a % 60);
}

const char* nome_elemento(std::uint8_t e) {
  const model::nome_elemento_cella* n = model::nome_elemento(e);
  // An element code with no name gives "".
  return n ? n->nome : "";
}

const char* chiave_elemento(std::uint8_t e) {
  const model::nome_elemento_cella* n = model::nome_elemento(e);
  return n ? n->chiave : "";
}

// A cell is empty when it equals a default-built cell.
bool cella_vuota(const model::cella& c) { return c == model::cella{}; }

namespace {
bool numeri_nulli(const model::voce_stazione& v) {
  // A copy that keeps only the text equals the entry exactly when all its other fields are at
  // their defaults.
  model::voce_stazione solo_testo;
  solo_testo.testo = v.testo;
  return v == solo_testo;
}
}  // namespace

// The fixed entry numbers take their roles first. Entry zero is always unused. Any other entry
// with a non-default number is a station, one with only text is a sign, and one with nothing is
// unused.
ruolo ruolo_voce(int n, const model::voce_stazione& v) {
  switch (n) {
    case model::voce_progressiva_tre:
    case model::voce_progressiva_due:
    case model::voce_progressiva_uno:
      return ruolo::progressiva;
    case model::voce_treno:
      return ruolo::treno;
    case model::voce_scenario:
      return ruolo::scenario;
    case model::voce_segnalamento:
      return ruolo::segnalamento;
    default:
      break;
  }
  if (n == model::voce_zero) return ruolo::inutilizzata;
  if (!numeri_nulli(v)) return ruolo::stazione;
  return v.testo.empty() ? ruolo::inutilizzata : ruolo::cartello;
}

const char* nome_ruolo(ruolo r) {
  switch (r) {
    case ruolo::inutilizzata:
      return "unused";
    case ruolo::stazione:
      return "station";
    case ruolo::cartello:
      return "indicator sign";
    case ruolo::progressiva:
      return "km reference";
    case ruolo::treno:
      return "train";
    case ruolo::scenario:
      return "scenario";
    case ruolo::segnalamento:
      return "signalling";
  }
  return "";
}

// The key differs from the name in nome_ruolo, e.g. "sign" for "indicator sign"; a value outside
// the enum gives "".
const char* chiave_ruolo(ruolo r) {
  switch (r) {
    case ruolo::inutilizzata:
      return "unused";
    case ruolo::stazione:
      return "station";
    case ruolo::cartello:
      return "sign";
    case ruolo::progressiva:
      return "km_reference";
    case ruolo::treno:
      return "train";
    case ruolo::scenario:
      return "scenario";
    case ruolo::segnalamento:
      return "signalling";
  }
  return "";
}

}  // namespace tool
