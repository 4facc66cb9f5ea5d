// The kinds of row of the two scenario texts, as the compilers tell them
// apart: each kind's section, the test on a row's first item (words of its
// keyword found in it: in exact case for the kilometric references, the
// backgrounds and the signal repetition, in any case for every other kind),
// what its items are read as and what they mean. One table for
// the compilers, the warnings pass and the editor support, so that all three
// see a row as the build does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "reader/testo.hpp"

namespace reader {

// The row kinds of both texts, in the order each compiler tests them within
// a section.
enum class genere : std::uint8_t {
  // line description, general section
  lunghezza,
  progressiva_tre,
  progressiva_due,
  progressiva_uno,
  sfondo_uno,
  sfondo_due,
  sfondo_tre,
  ripetizione,
  // line description, body
  pendenza,
  curva,
  montagna,
  indicatori,
  cartello,
  // train run
  massa,
  vetture,
  velocita,
  aderenza,
  orologio,
  sabbia,
  segnale,
  rallentamento,
  abbattimento,
  stazione,
};

// Where an item was taken as a row's first item.
enum class sezione : std::uint8_t { generale, corpo, treno };

// Where a row's position puts it: a point item into cell R(p / 50 + 1), a
// range value from cell R(p / 50); none for rows without a position.
enum class regola_cella : std::uint8_t { nessuna, punto, intervallo };

// How the keyword test compares its words with the item.
enum class maiuscole : std::uint8_t { esatte, qualsiasi };

struct descrizione_genere {
  genere g;
  sezione sez;
  std::string_view parola;   // the keyword as the embedded texts write it
  std::string_view letture;  // one letter per item after it: L 32-bit, S 16-bit, B 8-bit, T text
  std::string_view campi;    // the items' names, separated by "|"
  // The compiler's keyword test: every word of `cerca` found in the item,
  // in exact case or in any (a curve row is one only when the plan is
  // built: the compiler asks that on its own).
  std::array<std::string_view, 2> cerca;
  maiuscole caso;
  std::string_view nome;     // what the row is, for authors ("signal")
  std::string_view modello;  // the editor's snippet of the items after the keyword
  regola_cella cella;        // the cell its position names

  bool prova(std::string_view item) const;
  // The same, `lettere` being lettere_di(item): for an item tried against
  // several kinds, whose letters are looked at once.
  bool prova(std::string_view item, std::uint32_t lettere) const;
};

// The bit of each byte that is a letter a to z, in either case (bit 0: a);
// 0 for every other byte.
inline constexpr std::array<std::uint32_t, 256> bit_lettera = [] {
  std::array<std::uint32_t, 256> b{};
  for (std::size_t c = 0; c < 26; ++c) b['a' + c] = b['A' + c] = std::uint32_t{1} << c;
  return b;
}();
// The letters a to z that `w` holds, in either case.
constexpr std::uint32_t lettere_in(std::string_view w) {
  std::uint32_t m = 0;
  for (char ch : w) m |= bit_lettera[static_cast<unsigned char>(ch)];
  return m;
}
// What the keyword tests know of an item before they search it: its letters
// when it is short (a word is found in it only where it holds each of the
// word's letters in some case), every letter when it is long (it goes to the
// search at once, which stops at the first match).
constexpr std::size_t item_corto = 64;
constexpr std::uint32_t lettere_di(std::string_view item) {
  return item.size() <= item_corto ? lettere_in(item) : ~std::uint32_t{0};
}

// The same for an item tried against the kinds of section `s`: a long item is
// searched through for each word tried, so the letters that all the
// section's kinds need are looked for first, and the first one it lacks is
// taken out (every kind of the section then turns it down without a search).
std::uint32_t lettere_lungo(std::string_view item, sezione s);  // the long item's part
inline std::uint32_t lettere_per(std::string_view item, sezione s) {
  return item.size() <= item_corto ? lettere_in(item) : lettere_lungo(item, s);
}

// What a letter of `letture` reads: a number of `bit` bits whose values run
// from `minimo` to `massimo` (one outside them is a read failure), or, with
// `bit` 0, a text up to the next comma.
struct lettura_item {
  char lettera;
  int bit;
  std::int64_t minimo, massimo;
};
const lettura_item& lettura(char w);

// The first kind, from `da` up to before `a` in the order of `genere`, whose
// keyword test takes the item (`lettere` being lettere_di(item), or
// lettere_per(item, s) when all these kinds are of section s); `a` when
// none does. One call for a row's tests, however many kinds it passes over.
std::size_t primo_genere(std::string_view item, std::uint32_t lettere, std::size_t da,
                         std::size_t a);

// primo_genere's answers for the items tried last, by their bytes: a text's
// rows begin with a handful of keywords, each written the same way thousands
// of times, and each is then tested once against a run of kinds. A long
// item is tested each time (it is compared as dearly as it is tested).
class memoria_generi {
 public:
  // primo_genere(item, lettere_per(item, s), da, a), for kinds of section s.
  std::size_t primo(std::string_view item, sezione s, std::size_t da, std::size_t a);

 private:
  struct chiave {
    std::uint64_t primi = 0, ultimi = 0;
    std::size_t n = 0;
  };
  static chiave chiave_di(std::string_view item);
  struct voce {
    std::string_view item;
    chiave k;
    std::size_t da = 0, a = 0, esito = 0;
    bool usata = false;
  };
  std::array<voce, 64> voci_{};
};

const descrizione_genere& descrivi(genere g);
// Every kind of a section, in test order.
const std::vector<genere>& generi_di(sezione s);
// The name of item k of a row kind ("speed limit").
std::string_view campo(genere g, std::size_t k);
// Every row kind, in the order of `genere`.
std::span<const descrizione_genere> generi();

}  // namespace reader
