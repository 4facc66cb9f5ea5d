/*
 * Runs the language server over framed messages read from a stream, sending every outgoing message
 * through one writer that serialises the body and frames it under a mutex. The checker thread
 * writes through that same writer. verbo_lsp parses options and checks the delay, then sets the
 * standard streams to binary and unsynchronised mode before handing them to servi_lsp.
 */
#include "lsp/verbo.hpp"

#include <cstdlib>
#include <iostream>
#include <mutex>

#include "lsp/cornice.hpp"
#include "lsp/server.hpp"
#include "tool/opzioni.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

namespace tool {
namespace {

constexpr std::string_view uso_lsp =
    "usage: scenario-tool lsp [--delay MS]\n"
    "\n"
    "Runs a language server for line descriptions (*_linea.txt) and train runs (*-.txt)\n"
    "on standard input and output, for editors: the check's errors and warnings while\n"
    "typing, quick fixes, hovers, the items of a row, keyword completion, an outline,\n"
    "folding, kilometre posts as hints and a picture of the route (scenario/preview).\n"
    "A train run is checked with the line description of its folder; a change to a\n"
    "line description checks every train run of its folder again.\n"
    "  --delay MS    wait this long after the last change before checking (default 200)\n";

}  // namespace

int servi_lsp(std::istream& in, std::ostream& out, std::chrono::milliseconds ritardo,
              bool termina) {
  auto fs = platform::file_system_nativo();
  std::mutex scrittura;
  lsp::server s(
      *fs,
      [&](const nlohmann::json& m) {
        // Compact output with non-ASCII left unescaped. Invalid UTF-8 is replaced with U+FFFD
        // instead of throwing.
        std::string corpo = m.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::lock_guard lk(scrittura);
        out << lsp::incornicia(corpo);
        out.flush();
      },
      ritardo, true);
  // Reading must not flush the output behind the checker thread's back:
  // only the writer above touches it, under its lock.
  in.tie(nullptr);
  // A check still running is abandoned: the process ends at once rather than
  // make the editor wait for a result nobody will read.
  auto fine = [&](int stato) {
    if (termina) {
      std::lock_guard lk(scrittura);
      out.flush();
      // _Exit runs no destructors, so the server's thread is never joined. The lock keeps a
      // half-written frame from racing this flush.
      std::_Exit(stato);
    }
    return stato;
  };
  std::string corpo, motivo;
  for (;;) {
    switch (lsp::leggi_messaggio(in, corpo, motivo)) {
      case lsp::esito_cornice::messaggio:
        s.gestisci(std::move(corpo));
        corpo.clear();
        // The loop ends as soon as the server reports an exit status.
        if (auto u = s.uscita()) return fine(*u);
        break;
      case lsp::esito_cornice::errata:
        s.cornice_errata(motivo);
        break;
      case lsp::esito_cornice::troppo_grande:
        s.cornice_errata(motivo + "; the server stops reading");
        // After an oversized frame the stream can no longer be followed, so the loop ends with
        // status 1.
        return fine(1);
      case lsp::esito_cornice::fine:
        // The editor went away: a clean end only after shutdown.
        return fine(s.chiuso() ? 0 : 1);
    }
  }
}

int verbo_lsp(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o = analizza(args, {"--delay"}, {"--help", "-h", "--stdio"});
  // The comma expression writes the usage and then returns 0.
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_lsp, "lsp"), 0;
  long ritardo = 200;
  if (!o.errore.empty()) return errore_uso(err, "lsp", o.errore);
  if (auto d = o.valore("--delay")) {
    // stol throws on text with no leading number, or on overflow. -1 then routes the value into
    // the range error below; "12ms" is read as 12.
    try {
      ritardo = std::stol(*d);
    } catch (const std::exception&) {
      ritardo = -1;
    }
    if (ritardo < 0 || ritardo > 10000) {
      err << "scenario-tool lsp: --delay takes milliseconds from 0 to 10000\n";
      return tool::uscita_uso;
    }
  }
  platform::stdio_binario();
  // Unsynchronised iostreams buffer on their own, so every write goes through the flushing writer
  // above.
  std::ios::sync_with_stdio(false);
  return servi_lsp(std::cin, std::cout, std::chrono::milliseconds(ritardo), true);
}

}  // namespace tool
