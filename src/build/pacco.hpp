// A scenario packed into a builder: an author's name, code, two scenario
// texts and three driver documents appended to the builder's executable, so
// that the executable carries that scenario instead of the embedded one.
//
// The appended bytes are the payload and then a trailer at the very end of
// the file:
//
//   payload:  "SBPACCO1", format (u32), then seven fields, each its length
//             (u32) and its bytes: name, code (UTF-8, as in the file names),
//             line description, train run, notes, slowdown order, timetable
//             card (the bytes written out, as the author wrote them)
//   trailer:  payload length (u64), CRC-32 of the payload (u32), format
//             (u32), "SBFINE01"
//
// All numbers little-endian. Appending needs no compiler and no knowledge of
// the executable's format, so a builder for either system is packed on
// either system. A builder without a payload is the plain builder with its
// embedded scenario.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "build/nomi_file.hpp"
#include "build/uscite.hpp"
#include "platform/platform.hpp"

namespace build {

// A scenario as a builder writes it out.
struct scenario_portato {
  std::string nome, codice;                               // UTF-8, as they appear in the file names
  std::string linea, treno, note, rallentamenti, scheda;  // the bytes of each file
};

// The scenario the builder carries in its line tables.
scenario_portato scenario_incorporato();

constexpr std::uint32_t formato_pacco = 1;
constexpr std::size_t dimensione_coda = 24;
// The longest name or code a payload may hold.
constexpr std::size_t limite_nome = lunghezza_nome_massima;

// The payload and its trailer, to be appended to a builder.
std::string componi_pacco(const scenario_portato& sc);

enum class stato_pacco {
  assente,      // the plain builder
  presente,     // a scenario read whole, its checksum right
  danneggiato,  // a payload is there, but cut, altered or unreadable
};

struct lettura_pacco {
  stato_pacco stato = stato_pacco::assente;
  scenario_portato scenario;
  std::string motivo;  // for a damaged payload: what is wrong with it
  // (and in `scenario`, its name and code where its first bytes still hold
  // them whole, for the message; nothing else)
  // Where the executable's own bytes end (the payload begins there).
  std::uint64_t fine_eseguibile = 0;
};

// Reads the payload at the end of an executable, if there is one.
lettura_pacco leggi_pacco(platform::file_in_lettura& f);
// The same from the file at `percorso`; a file that cannot be opened holds
// no payload that could be read.
lettura_pacco leggi_pacco(platform::file_system& fs, const std::string& percorso);

// Where the image of an ELF or PE executable ends in its file (the end of its
// last section, header table, symbol table or signature); nothing for a file
// of neither format. A payload appended to the executable begins there.
std::optional<std::uint64_t> fine_immagine(platform::file_in_lettura& f);

// Which system an executable is for, by its first bytes.
enum class formato_eseguibile { sconosciuto, elf, pe };
formato_eseguibile formato_di(platform::file_in_lettura& f);

}  // namespace build
