/*
 * Describes every kind of scenario row in one table indexed by genere: section, keyword, item
 * letter codes, item names, the one or two words that identify it, their case rule, a label, an
 * editor snippet and a cell rule. Finding a row's kind scans a range of the table in order and
 * takes the first kind that accepts the item, so table order is also test order. Each test first
 * rejects kinds whose words need a letter the item lacks, using masks built once at start-up, and
 * memoria_generi caches answers for short items.
 */
#include "reader/generi.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "reader/testo.hpp"

namespace reader {
namespace {

// In each entry the letter code has as many letters as `campi` has "|"-separated names, e.g. the
// station's 17 letters and 17 names; a one-word `cerca` leaves its second word empty.
constexpr std::array<descrizione_genere, 23> tabella{{
    {genere::lunghezza,
     sezione::generale,
     "lunghezza percorso",
     "L",
     "route length",
     {"percorso", "lunghezza"},
     maiuscole::qualsiasi,
     "route length",
     "${1:105500}",
     regola_cella::nessuna},
    {genere::progressiva_tre,
     sezione::generale,
     "progressiva chilometrica tre",
     "LLL",
     "position|kilometric value|flag",
     {"tre", "progressiva"},
     maiuscole::esatte,
     "kilometric reference",
     "${1:posizione}, ${2:valore_km}, ${3:flag}",
     regola_cella::nessuna},
    {genere::progressiva_due,
     sezione::generale,
     "progressiva chilometrica due",
     "LLL",
     "position|kilometric value|flag",
     {"due", "progressiva"},
     maiuscole::esatte,
     "kilometric reference",
     "${1:posizione}, ${2:valore_km}, ${3:flag}",
     regola_cella::nessuna},
    {genere::progressiva_uno,
     sezione::generale,
     "progressiva chilometrica uno",
     "LLL",
     "position|kilometric value|flag",
     {"uno", "progressiva"},
     maiuscole::esatte,
     "kilometric reference",
     "${1:posizione}, ${2:valore_km}, ${3:flag}",
     regola_cella::nessuna},
    {genere::sfondo_uno,
     sezione::generale,
     "sfondo uno",
     "L",
     "background value",
     {"sfondo", "uno"},
     maiuscole::esatte,
     "background value",
     "${1:0}",
     regola_cella::nessuna},
    {genere::sfondo_due,
     sezione::generale,
     "sfondo due",
     "L",
     "background value",
     {"sfondo", "due"},
     maiuscole::esatte,
     "background value",
     "${1:0}",
     regola_cella::nessuna},
    {genere::sfondo_tre,
     sezione::generale,
     "sfondo tre",
     "L",
     "background value",
     {"sfondo", "tre"},
     maiuscole::esatte,
     "background value",
     "${1:0}",
     regola_cella::nessuna},
    {genere::ripetizione,
     sezione::generale,
     "ripetizione segnali 4 codici",
     "LL",
     "first position|second position",
     {"segnali", "ripetizione"},
     maiuscole::esatte,
     "signal repetition",
     "${1:inizio}, ${2:fine}",
     regola_cella::nessuna},
    {genere::pendenza,
     sezione::corpo,
     "pendenza",
     "LL",
     "position|gradient",
     {"pendenza"},
     maiuscole::qualsiasi,
     "gradient",
     "${1:posizione}, ${2:pendenza}",
     regola_cella::intervallo},
    {genere::curva,
     sezione::corpo,
     "curvad3",
     "LL",
     "start|length",
     {"curva"},
     maiuscole::qualsiasi,
     "curve",
     "${1:inizio}, ${2:lunghezza}",
     regola_cella::intervallo},
    {genere::montagna,
     sezione::corpo,
     "montagna",
     "LLL",
     "start|end|type",
     {"montagna"},
     maiuscole::qualsiasi,
     "mountain section",
     "${1:inizio}, ${2:fine}, ${3:tipo}",
     regola_cella::intervallo},
    {genere::indicatori,
     sezione::corpo,
     "indicatori_vmax",
     "LLLLLLLLL",
     "position|left speed a|left speed b|left speed c|left stripes|right speed a|right speed "
     "b|right speed c|right stripes",
     {"indicatori_v"},
     maiuscole::qualsiasi,
     "speed indicator board",
     "${1:posizione}, ${2:vas}, ${3:vbs}, ${4:vcs}, ${5:strisces}, ${6:vad}, ${7:vbd}, ${8:vcd}, "
     "${9:strisced}",
     regola_cella::punto},
    {genere::cartello,
     sezione::corpo,
     "cartello_indicatore",
     "LT",
     "position|sign text",
     {"indicat", "cartello"},
     maiuscole::qualsiasi,
     "indicator sign",
     "${1:posizione}, ${2:testo}",
     regola_cella::punto},
    {genere::massa,
     sezione::treno,
     "percentuale massa frenata",
     "L",
     "braked-mass percentage",
     {"frenata", "massa"},
     maiuscole::qualsiasi,
     "braked-mass percentage",
     "${1:100}",
     regola_cella::nessuna},
    {genere::vetture,
     sezione::treno,
     "numero vetture",
     "L",
     "number of coaches",
     {"vetture"},
     maiuscole::qualsiasi,
     "number of coaches",
     "${1:6}",
     regola_cella::nessuna},
    {genere::velocita,
     sezione::treno,
     "velocita",
     "LL",
     "position|speed limit",
     {"velocit"},
     maiuscole::qualsiasi,
     "speed limit",
     "${1:posizione}, ${2:velocita}",
     regola_cella::intervallo},
    {genere::aderenza,
     sezione::treno,
     "aderenza",
     "LL",
     "position|adhesion",
     {"aderenza"},
     maiuscole::qualsiasi,
     "adhesion",
     "${1:posizione}, ${2:aderenza}",
     regola_cella::intervallo},
    {genere::orologio,
     sezione::treno,
     "orologio",
     "SSS",
     "hours|minutes|seconds",
     {"orologio"},
     maiuscole::qualsiasi,
     "clock",
     "${1:12} ${2:0} ${3:0}",
     regola_cella::nessuna},
    {genere::sabbia,
     sezione::treno,
     "sabbia",
     "S",
     "sand value",
     {"sabbia"},
     maiuscole::qualsiasi,
     "sand",
     "${1:100}",
     regola_cella::nessuna},
    {genere::segnale,
     sezione::treno,
     "segnale",
     "LLLLLLLLLLL",
     "position|first kind|first digit|second digit|third digit|packed digit|second kind|first "
     "digit|second digit|"
     "third digit|time",
     {"segnale"},
     maiuscole::qualsiasi,
     "signal",
     "${1:posizione}, ${2:sx}, ${3:s1}, ${4:s2}, ${5:s3}, ${6:rapp}, ${7:dx}, ${8:d1}, ${9:d2}, "
     "${10:d3}, ${11:tempo}",
     regola_cella::punto},
    {genere::rallentamento,
     sezione::treno,
     "rallentamento",
     "LLLLLL",
     "start|speed|length|start and end value|warning-zone flag|value in the cells",
     {"rallentamento"},
     maiuscole::qualsiasi,
     "slowdown",
     "${1:inizio}, ${2:velocita}, ${3:lunghezza}, ${4:f_tt}, ${5:f_ta}, ${6:d_v}",
     regola_cella::punto},
    {genere::abbattimento,
     sezione::treno,
     "abbattimento",
     "LL",
     "position|code value",
     {"abbattimento"},
     maiuscole::qualsiasi,
     "code reduction",
     "${1:posizione}, ${2:codice}",
     regola_cella::intervallo},
    {genere::stazione,
     sezione::treno,
     "stazione",
     "LBLBBBSSBSSSBLLLT",
     "position|type|length|option|layout flag|end extension flag|layout number|layout "
     "number|layout number|"
     "layout number|layout number|layout number|stop value|hours|minutes|seconds|name",
     {"stazione"},
     maiuscole::qualsiasi,
     "station",
     "${1:posizione}, ${2:tipo}, ${3:lunghezza}, ${4:0}, ${5:0}, ${6:0}, ${7:0},${8:0},${9:0}, "
     "${10:0},${11:0},${12:0}, ${13:0}, ${14:ore}, ${15:minuti}, ${16:secondi}, ${17:NOME}",
     regola_cella::punto},
}};

// descrivi, prende and the per-kind letter arrays index the table by the genere value, which is
// right only while entry i holds genere i.
constexpr bool in_ordine() {
  for (std::size_t i = 0; i < tabella.size(); ++i) {
    if (static_cast<std::size_t>(tabella[i].g) != i) return false;
  }
  return true;
}
static_assert(in_ordine(), "the table follows the order of genere");

// The letters each kind's words hold. A word is found in an item, in
// exact case or in any, only where the item holds each of its letters in
// some case (the code page lower-cases no other byte to a to z).
std::array<std::uint32_t, tabella.size()> lettere_delle_parole() {
  // Bit k stands for the letter ha_lettera tests, 'a'+k in either case; a kind's mask is the union
  // over its words, so a letter missing from either word rules the kind out.
  std::array<std::uint32_t, tabella.size()> a{};
  for (std::size_t i = 0; i < tabella.size(); ++i) {
    for (const std::string_view w : tabella[i].cerca) a[i] |= lettere_in(w);
  }
  return a;
}
// Filled during static initialization before lettere_comuni, which is defined after it in this
// file and reads it.
const std::array<std::uint32_t, tabella.size()> lettere_cercate = lettere_delle_parole();

// Whether the kind `d` (entry `i` of the table) takes the item: the letters
// its words need are all there, then its words are found, in the kind's case
// rule.
bool prende(const descrizione_genere& d, std::size_t i, std::string_view item,
            std::uint32_t lettere) {
  // When a bit the kind needs is absent from `lettere`, the word search is skipped; a mask with
  // every bit set lets every kind through to the search.
  if (i < lettere_cercate.size() && (lettere_cercate[i] & ~lettere) != 0) return false;
  // An empty second word counts as found, so one-word kinds need only the first; two words may
  // appear in any order in the item.
  if (d.caso == maiuscole::qualsiasi)
    return contiene_nc(item, d.cerca[0]) && (d.cerca[1].empty() || contiene_nc(item, d.cerca[1]));
  return contiene(item, d.cerca[0]) && (d.cerca[1].empty() || contiene(item, d.cerca[1]));
}

// The letters that every kind of a section needs.
std::array<std::uint32_t, 3> lettere_delle_sezioni() {
  std::array<std::uint32_t, 3> a;
  // Starting from all bits set, the AND keeps only the letters that every kind of that section
  // needs.
  a.fill(~std::uint32_t{0});
  for (std::size_t i = 0; i < tabella.size(); ++i)
    a[static_cast<std::size_t>(tabella[i].sez)] &= lettere_cercate[i];
  return a;
}
const std::array<std::uint32_t, 3> lettere_comuni = lettere_delle_sezioni();

// Whether a long item holds the letter of bit `k` in either case, each case
// found with memchr (which stops at the first one).
bool ha_lettera(std::string_view item, std::size_t k) {
  const char forme[2] = {static_cast<char>('a' + k), static_cast<char>('A' + k)};
  for (const char f : forme) {
    if (std::memchr(item.data(), f, item.size()) != nullptr) return true;
  }
  return false;
}

}  // namespace

// Only the letters shared by all kinds of section s are looked for, each with at most two memchr
// scans. The first one missing returns a mask lacking just that bit, which every kind of s needs,
// so each of them fails the prefilter in prende; with all present, the full mask leaves every kind
// to its word search.
std::uint32_t lettere_lungo(std::string_view item, sezione s) {
  const std::uint32_t comuni = lettere_comuni[static_cast<std::size_t>(s)];
  for (std::size_t k = 0; k < 26; ++k) {
    const std::uint32_t bit = std::uint32_t{1} << k;
    if ((comuni & bit) != 0 && !ha_lettera(item, k)) return ~bit;
  }
  return ~std::uint32_t{0};
}

bool descrizione_genere::prova(std::string_view item) const {
  return prova(item, lettere_di(item));
}

bool descrizione_genere::prova(std::string_view item, std::uint32_t lettere) const {
  return prende(*this, static_cast<std::size_t>(g), item, lettere);
}

std::size_t primo_genere(std::string_view item, std::uint32_t lettere, std::size_t da,
                         std::size_t a) {
  // A range end past the table is clipped for the scan, but no match still returns `a` itself, so
  // callers compare against the `a` they gave.
  const std::size_t fino = std::min(a, tabella.size());
  for (; da < fino; ++da) {
    if (prende(tabella[da], da, item, lettere)) return da;
  }
  return a;
}

memoria_generi::chiave memoria_generi::chiave_di(std::string_view item) {
  // The first and the last eight bytes (overlapping in an item of 8 to 16
  // bytes: they are all of it), or the bytes of a shorter item.
  chiave k;
  // The length is part of the key, so items sharing first and last bytes but differing in length
  // never match.
  k.n = item.size();
  if (item.size() >= 8) {
    std::memcpy(&k.primi, item.data(), 8);
    std::memcpy(&k.ultimi, item.data() + item.size() - 8, 8);
  } else {
    // Byte i goes to bits 8i to 8i+7 of primi; a 3-byte item fills the low 24 bits.
    for (std::size_t i = 0; i < item.size(); ++i)
      k.primi |= std::uint64_t{static_cast<unsigned char>(item[i])} << (8 * i);
  }
  return k;
}

std::size_t memoria_generi::primo(std::string_view item, sezione s, std::size_t da, std::size_t a) {
  // Items longer than item_corto skip the cache and take their letters from lettere_per.
  if (item.size() > item_corto) return primo_genere(item, lettere_per(item, s), da, a);
  const chiave k = chiave_di(item);
  // Keywords that differ in one letter alone ("curvad4", "curvas4") go to
  // places of their own: every byte counts in the place.
  const std::uint64_t h =
      (k.primi * 0x9E3779B97F4A7C15u) ^ (k.ultimi * 0xC2B2AE3D27D4EB4Fu) ^ (k.n + 31 * da);
  // One entry per slot: another item landing here replaces it. The hash mixes the key with da but
  // not a; a differing a is caught by the comparison below.
  voce& v = voci_[(h ^ (h >> 29)) % voci_.size()];
  // Up to 16 bytes the key covers every byte, so equal keys mean equal text; longer short items
  // also compare the stored text.
  const bool stessa = v.usata && v.da == da && v.a == a && v.k.n == k.n && v.k.primi == k.primi &&
                      v.k.ultimi == k.ultimi && (k.n <= 16 || v.item == item);
  // On a miss the slot is overwritten with the scan's result, computed from the item's full letter
  // set.
  if (!stessa) v = {item, k, da, a, primo_genere(item, lettere_in(item), da, a), true};
  return v.esito;
}

const lettura_item& lettura(char w) {
  // Each code gives its width in bits and accepted range: 'L' signed 32-bit, 'S' signed 16-bit,
  // 'B' unsigned 8-bit, 'T' text with no numeric range.
  static constexpr lettura_item letture[] = {
      {'L', 32, -2147483648LL, 2147483647LL},
      {'S', 16, -32768, 32767},
      {'B', 8, 0, 255},
      {'T', 0, 0, 0},
  };
  for (const lettura_item& l : letture) {
    if (l.lettera == w) return l;
  }
  // Any other letter is read as text.
  return letture[3];
}

// The index is not checked; it is valid for the table's 23 genere values.
const descrizione_genere& descrivi(genere g) { return tabella[static_cast<std::size_t>(g)]; }

std::span<const descrizione_genere> generi() { return tabella; }

const std::vector<genere>& generi_di(sezione s) {
  // Built once, on the first call, in table order, so each section's kinds keep the order in which
  // they are tested.
  static const std::array<std::vector<genere>, 3> per_sezione = [] {
    std::array<std::vector<genere>, 3> a;
    for (const descrizione_genere& d : tabella) a[static_cast<std::size_t>(d.sez)].push_back(d.g);
    return a;
  }();
  return per_sezione[static_cast<std::size_t>(s)];
}

namespace {

// The most item names a row kind gives.
constexpr std::size_t campi_al_piu = [] {
  // A kind's name count is its separators plus one; the station's 17 names are the largest count.
  std::size_t n = 0;
  for (const descrizione_genere& d : tabella) {
    n = std::max<std::size_t>(
        n, 1 + static_cast<std::size_t>(std::count(d.campi.begin(), d.campi.end(), '|')));
  }
  return n;
}();

// Each kind's item names, split once at the "|" when the program is built
// (asked for every number a warning names): where each begins in the kind's
// `campi` and its length, none past a kind's last name. (Places, not views:
// a table of pointers would be relocated each time the program is loaded.)
struct nome_campo {
  std::uint16_t inizio = 0, lunghezza = 0;
};
constexpr auto nomi_campi = [] {
  std::array<std::array<nome_campo, campi_al_piu>, tabella.size()> a{};
  for (std::size_t i = 0; i < tabella.size(); ++i) {
    const std::string_view c = tabella[i].campi;
    std::size_t da = 0;
    for (std::size_t k = 0; k < campi_al_piu; ++k) {
      // A missing '|' gives npos, clipped to the end: "start|length" yields {0,5} then {6,6}, the
      // loop stops, and later entries stay {0,0}.
      const std::size_t p = std::min(c.find('|', da), c.size());
      a[i][k] = {static_cast<std::uint16_t>(da), static_cast<std::uint16_t>(p - da)};
      if (p == c.size()) break;
      da = p + 1;
    }
  }
  return a;
}();
// No name is empty: an empty entry marks the end of a kind's names.
static_assert(std::none_of(tabella.begin(), tabella.end(), [](const descrizione_genere& d) {
  // Rejecting an empty string, a leading or trailing '|' and "||" keeps every real name nonempty;
  // the size bound keeps offsets within uint16_t.
  return d.campi.empty() || d.campi.size() > UINT16_MAX || d.campi.front() == '|' ||
         d.campi.back() == '|' || d.campi.find("||") != std::string_view::npos;
}));

}  // namespace

// Gives item k's name for messages: campo(genere::curva, 1) is "length", campo(genere::curva, 2)
// is "item".
std::string_view campo(genere g, std::size_t k) {
  const auto i = static_cast<std::size_t>(g);
  // An item past the names a kind gives is just an item.
  if (i >= nomi_campi.size() || k >= campi_al_piu || nomi_campi[i][k].lunghezza == 0) return "item";
  // The view slices the table's own string, which lives for the whole program.
  return tabella[i].campi.substr(nomi_campi[i][k].inizio, nomi_campi[i][k].lunghezza);
}

}  // namespace reader
