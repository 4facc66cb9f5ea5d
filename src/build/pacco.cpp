/*
 * Builds and reads back the scenario payload appended to a builder executable. componi_pacco
 * writes the start marker, the format, the seven length-prefixed fields and the trailer.
 * leggi_pacco reads the fixed-size trailer at the file's end, places the payload by its length,
 * checks it by its CRC and only then decodes the fields with scomponi. Without a trailer,
 * fine_immagine finds where the ELF or PE image ends, so a payload whose end was cut off is
 * reported damaged rather than absent. A damaged result carries the name and code that
 * nomi_di_un_guasto can still recover from the payload's first bytes.
 */
#include "build/pacco.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "model/codepage.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"

namespace build {
namespace {

constexpr std::string_view magico_inizio = "SBPACCO1";
constexpr std::string_view magico_fine = "SBFINE01";
// The number of length-prefixed fields; componi_pacco and scomponi both take them in the same
// order: name, code, then the five texts.
constexpr int campi = 7;
// The largest payload a builder accepts: five texts of the largest size a
// text may have, with the two names and the field lengths.
constexpr std::uint64_t limite_pacco = 5 * platform::limite_lettura + 2 * limite_nome + 64;

// The byte-at-a-time lookup table of CRC-32 with the reflected polynomial, computed at compile
// time.
constexpr std::array<std::uint32_t, 256> tabella_crc = [] {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}();

std::uint32_t crc32(std::string_view b) {
  // Starts from all ones and is inverted at the end, as CRC-32 is defined.
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : b) c = tabella_crc[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void metti(std::string& out, std::uint64_t v, int byte) {
  // Writes the low `byte` bytes of v, least significant first.
  for (int k = 0; k < byte; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// Reads `byte` bytes little-endian from `da`; bytes past the end of b count as zero, so a short
// buffer is never overrun but yields a smaller number.
std::uint64_t prendi(std::string_view b, std::size_t da, int byte) {
  std::uint64_t v = 0;
  for (int k = byte - 1; k >= 0; --k) {
    const std::size_t i = da + static_cast<std::size_t>(k);
    v = (v << 8) | (i < b.size() ? static_cast<unsigned char>(b[i]) : 0u);
  }
  return v;
}

// Reads `n` bytes at `offset`; false when the file holds fewer there.
bool leggi_esatti(platform::file_in_lettura& f, std::uint64_t offset, std::size_t n,
                  std::string& out) {
  out.assign(n, '\0');
  std::size_t fatti = 0;
  while (fatti < n) {
    std::size_t letti = 0;
    platform::errore_file err;
    // A read that gives no bytes without failing also returns false, so a file shorter than
    // expected cannot keep the loop going forever.
    if (!f.leggi_a(offset + fatti, out.data() + fatti, n - fatti, letti, err) || letti == 0)
      return false;
    fatti += letti;
  }
  return true;
}

// The fields of a payload read back; a reason when they do not fit it.
std::optional<std::string> scomponi(std::string_view p, scenario_portato& sc) {
  // The marker and the format word must both be present before either is read.
  if (p.size() < magico_inizio.size() + 4 || p.substr(0, magico_inizio.size()) != magico_inizio)
    return "it does not begin as a scenario does";
  if (prendi(p, magico_inizio.size(), 4) != formato_pacco)
    return "it is of a format this builder does not know";
  std::string* dest[campi] = {&sc.nome, &sc.codice,        &sc.linea, &sc.treno,
                              &sc.note, &sc.rallentamenti, &sc.scheda};
  std::size_t at = magico_inizio.size() + 4;
  for (int i = 0; i < campi; ++i) {
    // `at` never passes p.size(), since each field is checked to fit before `at` moves past it, so
    // this subtraction cannot wrap.
    if (p.size() - at < 4) return "it ends inside its fields";
    const std::uint64_t n = prendi(p, at, 4);
    at += 4;
    // Compared with what remains rather than computing at+n, so a huge length cannot overflow.
    if (n > p.size() - at) return "a field runs past its end";
    // The first two fields, name and code, are held to the file name limit; the five texts to the
    // read limit.
    if (n > (i < 2 ? limite_nome : platform::limite_lettura))
      return "a field is longer than any scenario's";
    dest[i]->assign(p.substr(at, static_cast<std::size_t>(n)));
    at += static_cast<std::size_t>(n);
  }
  // The payload's length came from the trailer, so bytes left over mean the fields and that length
  // disagree.
  if (at != p.size()) return "bytes follow its last field";
  // Both become parts of the file names written, so they are held to the rules for such names.
  for (const std::string* nome : {&sc.nome, &sc.codice}) {
    if (nome->empty()) return "its scenario name or code is empty";
    if (!model::utf8_valido(*nome) || !in_cp1252(*nome))
      return "its scenario name or code is not Windows-1252 text";
    if (auto perche = difetto_nome(*nome))
      return "its scenario name or code is not a file name: " + *perche;
  }
  // The full file names are checked, not the name and code alone: a name beginning with the
  // temporary prefix makes every file name that begins with it reserved.
  if (auto riservato = nome_riservato_di(sc.nome, sc.codice))
    return "its scenario name and code make a file name the program keeps for its own work (" +
           *riservato + ")";
  return std::nullopt;
}

// The name and code at the start of a payload found damaged, where the
// bytes there still hold them whole and valid: the builder's message names
// the scenario it was meant to carry. Nothing is taken otherwise.
void nomi_di_un_guasto(platform::file_in_lettura& f, std::uint64_t inizio, scenario_portato& sc) {
  const std::uint64_t dimensione = f.dimensione();
  // `inizio` is where the payload was expected; at or past the end there is nothing to recover.
  if (inizio >= dimensione) return;
  const std::size_t testa = magico_inizio.size() + 4;
  // Enough for the head and two name fields of the largest size, or whatever follows `inizio` in
  // the file if that is less.
  const std::size_t voglio = static_cast<std::size_t>(
      std::min<std::uint64_t>(testa + 2 * (4 + limite_nome), dimensione - inizio));
  std::string p;
  if (!leggi_esatti(f, inizio, voglio, p) || p.size() < testa ||
      p.substr(0, magico_inizio.size()) != magico_inizio)
    return;
  std::string nomi[2];
  std::size_t at = testa;
  for (std::string& n : nomi) {
    // Any field that does not fit in what was read, or fails a check, returns before sc is
    // touched: both names are taken or neither.
    if (p.size() - at < 4) return;
    const std::uint64_t lunghezza = prendi(p, at, 4);
    at += 4;
    if (lunghezza == 0 || lunghezza > limite_nome || lunghezza > p.size() - at) return;
    n.assign(p.substr(at, static_cast<std::size_t>(lunghezza)));
    at += static_cast<std::size_t>(lunghezza);
    if (!model::utf8_valido(n) || !in_cp1252(n) || difetto_nome(n)) return;
  }
  sc.nome = std::move(nomi[0]);
  sc.codice = std::move(nomi[1]);
}

std::uint64_t massimo(std::uint64_t a, std::uint64_t b) { return a > b ? a : b; }

std::optional<std::uint64_t> fine_elf(platform::file_in_lettura& f) {
  std::string h;
  if (!leggi_esatti(f, 0, 64, h) || h[5] != 1) return std::nullopt;  // little-endian only
  // EI_CLASS 2 is 64-bit and 1 is 32-bit; every field offset below differs between the two
  // layouts.
  const bool a64 = h[4] == 2;
  if (!a64 && h[4] != 1) return std::nullopt;
  const std::uint64_t phoff = a64 ? prendi(h, 0x20, 8) : prendi(h, 0x1C, 4);
  const std::uint64_t shoff = a64 ? prendi(h, 0x28, 8) : prendi(h, 0x20, 4);
  const std::uint64_t phentsize = prendi(h, a64 ? 0x36 : 0x2A, 2),
                      phnum = prendi(h, a64 ? 0x38 : 0x2C, 2);
  const std::uint64_t shentsize = prendi(h, a64 ? 0x3A : 0x2E, 2),
                      shnum = prendi(h, a64 ? 0x3C : 0x30, 2);
  // The file header itself is the least the image spans: 64 bytes for ELF64, 52 for ELF32.
  std::uint64_t fine = a64 ? 64 : 52;
  // The header tables count even when they are not read below, since their positions come from the
  // file header alone.
  if (phnum) fine = massimo(fine, phoff + phentsize * phnum);
  if (shnum) fine = massimo(fine, shoff + shentsize * shnum);
  // Every section with bytes in the file (not SHT_NOBITS) and every segment.
  // Tables are read only when they lie inside the file.
  auto dentro = [&f](std::uint64_t off, std::uint64_t n) {
    return off <= f.dimensione() && n <= f.dimensione() - off;
  };
  std::string t;
  // Both tables are only read when their entries are at least the standard entry size, so each
  // field read lies within its entry.
  if (shnum && shentsize >= (a64 ? 40u : 28u) && dentro(shoff, shentsize * shnum) &&
      leggi_esatti(f, shoff, static_cast<std::size_t>(shentsize * shnum), t)) {
    for (std::uint64_t i = 0; i < shnum; ++i) {
      const std::size_t s = static_cast<std::size_t>(i * shentsize);
      // SHT_NOBITS entries are skipped: their size is in memory only.
      if (prendi(t, s + 4, 4) == 8) continue;
      const std::uint64_t off = a64 ? prendi(t, s + 0x18, 8) : prendi(t, s + 0x10, 4);
      const std::uint64_t size = a64 ? prendi(t, s + 0x20, 8) : prendi(t, s + 0x14, 4);
      fine = massimo(fine, off + size);
    }
  }
  if (phnum && phentsize >= (a64 ? 56u : 32u) && dentro(phoff, phentsize * phnum) &&
      leggi_esatti(f, phoff, static_cast<std::size_t>(phentsize * phnum), t)) {
    for (std::uint64_t i = 0; i < phnum; ++i) {
      const std::size_t s = static_cast<std::size_t>(i * phentsize);
      // For segments, p_offset and p_filesz: p_filesz sits at 0x20 in ELF64 and 0x10 in ELF32.
      const std::uint64_t off = a64 ? prendi(t, s + 0x08, 8) : prendi(t, s + 0x04, 4);
      const std::uint64_t size = a64 ? prendi(t, s + 0x20, 8) : prendi(t, s + 0x10, 4);
      fine = massimo(fine, off + size);
    }
  }
  return fine;
}

std::optional<std::uint64_t> fine_pe(platform::file_in_lettura& f) {
  std::string h;
  if (!leggi_esatti(f, 0, 64, h)) return std::nullopt;
  // e_lfanew, at 0x3C of the DOS header, gives where the PE signature lies.
  const std::uint64_t pe = prendi(h, 0x3C, 4);
  std::string c;
  if (pe > f.dimensione() || !leggi_esatti(f, pe, 24, c) ||
      c.substr(0, 4) != std::string_view("PE\0\0", 4))
    return std::nullopt;
  // From the COFF header after the signature: section count, symbol table offset and symbol count;
  // offset 20 holds the optional header's size.
  const std::uint64_t sezioni = prendi(c, 6, 2), simboli = prendi(c, 12, 4),
                      n_simboli = prendi(c, 16, 4);
  const std::uint64_t opzionale = prendi(c, 20, 2);
  std::string o;
  if (!leggi_esatti(f, pe + 24, static_cast<std::size_t>(opzionale), o) || opzionale < 64)
    return std::nullopt;
  std::uint64_t fine = prendi(o, 60, 4);  // SizeOfHeaders
  // The certificate table (data directory 4) holds a file offset.
  const bool piu = prendi(o, 0, 2) == 0x20B;
  const std::size_t dir = piu ? 112 : 96;
  // The directory count must be at least five to include the certificate table, and those
  // directories must lie within the optional header read.
  if (prendi(o, piu ? 108 : 92, 4) > 4 && o.size() >= dir + 5 * 8) {
    const std::uint64_t off = prendi(o, dir + 4 * 8, 4), size = prendi(o, dir + 4 * 8 + 4, 4);
    if (size) fine = massimo(fine, off + size);
  }
  std::string s;
  if (!leggi_esatti(f, pe + 24 + opzionale, static_cast<std::size_t>(40 * sezioni), s))
    return std::nullopt;
  for (std::uint64_t i = 0; i < sezioni; ++i) {
    const std::size_t k = static_cast<std::size_t>(40 * i);
    // SizeOfRawData and PointerToRawData of each 40-byte section header.
    const std::uint64_t size = prendi(s, k + 16, 4), off = prendi(s, k + 20, 4);
    if (size) fine = massimo(fine, off + size);
  }
  // A COFF symbol table and its string table, which begins with its own size.
  if (simboli) {
    // Symbols take 18 bytes each and the string table follows them; its size is added only when
    // its first 4 bytes can be read.
    const std::uint64_t tabella = simboli + 18 * n_simboli;
    std::string n;
    fine = massimo(fine, tabella + (leggi_esatti(f, tabella, 4, n) ? prendi(n, 0, 4) : 0));
  }
  return fine;
}

}  // namespace

scenario_portato scenario_incorporato() {
  // Each table of lines is joined into the bytes of one text file.
  auto testo = [](std::span<const std::string_view> righe) { return reader::componi_righe(righe); };
  return {std::string(nome_predefinito),    std::string(codice_predefinito),
          testo(scenario::tabella_linea()), testo(scenario::tabella_treno()),
          testo(scenario::tabella_note()),  testo(scenario::tabella_rallentamenti()),
          testo(scenario::tabella_scheda())};
}

std::string componi_pacco(const scenario_portato& sc) {
  // Head: marker and format; then each field as a 4-byte length and its bytes, in the order
  // scomponi reads them.
  std::string p(magico_inizio);
  metti(p, formato_pacco, 4);
  for (const std::string* campo :
       {&sc.nome, &sc.codice, &sc.linea, &sc.treno, &sc.note, &sc.rallentamenti, &sc.scheda}) {
    metti(p, campo->size(), 4);
    p += *campo;
  }
  // The length and CRC cover the payload alone, so both are taken before the trailer is appended.
  const std::uint64_t n = p.size();
  const std::uint32_t crc = crc32(p);
  metti(p, n, 8);
  metti(p, crc, 4);
  metti(p, formato_pacco, 4);
  p += magico_fine;
  // The trailer is 8+4+4+8 = 24 bytes, dimensione_coda, which leggi_pacco reads from the file's
  // end.
  return p;
}

formato_eseguibile formato_di(platform::file_in_lettura& f) {
  std::string h;
  if (!leggi_esatti(f, 0, 4, h)) return formato_eseguibile::sconosciuto;
  if (h == std::string_view("\x7F"
                            "ELF",
                            4))
    return formato_eseguibile::elf;
  // Only the "MZ" stub is checked here; fine_pe looks for the PE signature itself.
  if (h.substr(0, 2) == "MZ") return formato_eseguibile::pe;
  return formato_eseguibile::sconosciuto;
}

std::optional<std::uint64_t> fine_immagine(platform::file_in_lettura& f) {
  switch (formato_di(f)) {
    case formato_eseguibile::elf:
      return fine_elf(f);
    case formato_eseguibile::pe:
      return fine_pe(f);
    case formato_eseguibile::sconosciuto:
      break;
  }
  return std::nullopt;
}

lettura_pacco leggi_pacco(platform::file_in_lettura& f) {
  lettura_pacco r;
  const std::uint64_t dimensione = f.dimensione();
  // Until a payload is found, the whole file counts as the executable, as for the plain builder.
  r.fine_eseguibile = dimensione;
  // Each damaged case clears any fields scomponi may have filled, then recovers name and code from
  // r.fine_eseguibile, so that value must be set before the call.
  auto danneggiato = [&r, &f](std::string motivo) {
    r.stato = stato_pacco::danneggiato;
    r.motivo = std::move(motivo);
    r.scenario = {};
    nomi_di_un_guasto(f, r.fine_eseguibile, r.scenario);
    return r;
  };
  std::string coda;
  // The trailer is the file's last 24 bytes; only its closing marker tells whether one is there.
  const bool con_coda = dimensione >= dimensione_coda &&
                        leggi_esatti(f, dimensione - dimensione_coda, dimensione_coda, coda) &&
                        coda.substr(dimensione_coda - magico_fine.size()) == magico_fine;
  if (!con_coda) {
    // No trailer: the plain builder, unless a payload begins where the
    // executable's image ends (one whose end was cut off).
    const std::optional<std::uint64_t> fine = fine_immagine(f);
    std::string inizio;
    // A payload cut off at its end keeps its head: the start marker right where the image ends
    // means the trailer was lost.
    if (fine && *fine < dimensione && leggi_esatti(f, *fine, magico_inizio.size(), inizio) &&
        inizio == magico_inizio) {
      r.fine_eseguibile = *fine;
      return danneggiato("it is cut short: its end is missing");
    }
    return r;
  }
  // In the trailer the payload length is at 0, the CRC at 8 and the format at 12.
  const std::uint64_t n = prendi(coda, 0, 8);
  if (prendi(coda, 12, 4) != formato_pacco)
    return danneggiato("it is of a format this builder does not know");
  // The length must fit between the file's start and the trailer, and within the largest payload
  // accepted, before any of it is read or allocated.
  if (n > dimensione - dimensione_coda || n > limite_pacco)
    return danneggiato("it is cut short: its beginning is missing");
  // A 1000-byte file whose trailer gives a 100-byte payload puts the payload at 1000 - 24 - 100 =
  // 876.
  r.fine_eseguibile = dimensione - dimensione_coda - n;
  std::string p;
  if (!leggi_esatti(f, r.fine_eseguibile, static_cast<std::size_t>(n), p))
    return danneggiato("it cannot be read");
  // The checksum is compared before decoding, so scomponi only sees bytes that match what was
  // packed.
  if (crc32(p) != prendi(coda, 8, 4))
    return danneggiato("its bytes were altered (the checksum does not match)");
  if (auto perche = scomponi(p, r.scenario)) return danneggiato(*perche);
  r.stato = stato_pacco::presente;
  return r;
}

lettura_pacco leggi_pacco(platform::file_system& fs, const std::string& percorso) {
  platform::errore_file err;
  auto f = fs.apri(percorso, err);
  // An executable that may be run but not read (execute permission only)
  // is taken for the plain builder, which it must stay.
  if (!f) return {};
  return leggi_pacco(*f);
}

}  // namespace build
