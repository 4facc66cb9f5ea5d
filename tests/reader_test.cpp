// Item reading, the keyword tests, the line writer and the code page.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "model/codepage.hpp"
#include "reader/generi.hpp"
#include "reader/testo.hpp"

namespace {

using reader::lettore;

// One read in a sequence: a text item, or a number into a target.
struct lettura {
  enum tipo { stringa, i32, i16, u8 } t;
};

struct caso_lettura {
  const char* nome;
  std::string testo;
  std::vector<lettura::tipo> letture;
  std::vector<std::string> attesi;  // "!" marks a failed read
  bool fine_dopo;                   // end-of-text test after the reads
};

std::string leggi_uno(lettore& r, lettura::tipo t) {
  switch (t) {
    case lettura::stringa: {
      std::string s;
      return r.leggi_stringa(s) ? s : "!";
    }
    case lettura::i32: {
      std::int32_t v;
      return r.leggi(v) ? std::to_string(v) : "!";
    }
    case lettura::i16: {
      std::int16_t v;
      return r.leggi(v) ? std::to_string(v) : "!";
    }
    case lettura::u8: {
      std::uint8_t v;
      return r.leggi(v) ? std::to_string(v) : "!";
    }
  }
  return "?";
}

constexpr auto S = lettura::stringa;
constexpr auto I32 = lettura::i32;
constexpr auto I16 = lettura::i16;
constexpr auto U8 = lettura::u8;

void PrintTo(const caso_lettura& c, std::ostream* os) { *os << c.nome; }

class Letture : public testing::TestWithParam<caso_lettura> {};

TEST_P(Letture, DannoGliItemAttesi) {
  const caso_lettura& c = GetParam();
  lettore r(c.testo);
  std::vector<std::string> visti;
  for (auto t : c.letture) visti.push_back(leggi_uno(r, t));
  EXPECT_EQ(visti, c.attesi);
  EXPECT_EQ(r.fine(), c.fine_dopo);
}

INSTANTIATE_TEST_SUITE_P(
    Regole, Letture,
    testing::Values(
        caso_lettura{"orologio",
                     "orologio,    12              29            30 \r\nx\r\n",
                     {S, I16, I16, I16, S},
                     {"orologio", "12", "29", "30", "x"},
                     true},
        caso_lettura{"vuoti",
                     "indicatori_vmax,  800,  30,  30,  30,  0,  ,  ,  ,  0\r\n",
                     {S, I32, I32, I32, I32, I32, I32, I32, I32, I32},
                     {"indicatori_vmax", "800", "30", "30", "30", "0", "0", "0", "0", "0"},
                     true},
        caso_lettura{"negativo",
                     "progressiva chilometrica uno,    0,    -2000,    0\r\n",
                     {S, I32, I32, I32},
                     {"progressiva chilometrica uno", "0", "-2000", "0"},
                     true},
        caso_lettura{"testo con blank",
                     "cartello_indicatore,  46450,   (PONTE  )(DORA   )(RIPARIA)\r\n",
                     {S, I32, S},
                     {"cartello_indicatore", "46450", "(PONTE  )(DORA   )(RIPARIA)"},
                     true},
        caso_lettura{"blank finali tolti",
                     "  nome con blank   ,x\r\n",
                     {S, S},
                     {"nome con blank", "x"},
                     true},
        caso_lettura{"virgola iniziale",
                     ", che si trova a OULX .\r\n",
                     {S, S},
                     {"", "che si trova a OULX ."},
                     true},
        caso_lettura{"riga vuota", "\r\nx\r\n", {S, S}, {"", "x"}, true},
        caso_lettura{
            "virgole come numeri", ",  ,  ,\r\n", {I32, I32, I32, I32}, {"0", "0", "0", "0"}, true},
        caso_lettura{"solo LF", "a,1\nb,2\n", {S, I32, S, I32}, {"a", "1", "b", "2"}, true},
        caso_lettura{"solo CR", "a,1\rb,2\r", {S, I32, S, I32}, {"a", "1", "b", "2"}, true},
        caso_lettura{"un a capo alla volta", "a\r\n\r\nb", {S, S, S}, {"a", "", "b"}, true},
        caso_lettura{"fine senza a capo", "a,7", {S, I32}, {"a", "7"}, true},
        caso_lettura{"lettura oltre la fine", "a\r\n", {S, S}, {"a", "!"}, true},
        caso_lettura{"numero non numero",
                     "12a, +5, 1.5, -, --3\r\n",
                     {I32, I32, I32, I32, I32},
                     {"0", "0", "0", "0", "0"},
                     true},
        caso_lettura{
            "virgolette e tab ordinari", "\"a\tb\",x\r\n", {S, S}, {"\"a\tb\"", "x"}, true},
        caso_lettura{"limiti 32 bit",
                     "2147483647,-2147483648,2147483648,-2147483649\r\n",
                     {I32, I32, I32, I32},
                     {"2147483647", "-2147483648", "!", "!"},
                     true},
        caso_lettura{"limiti 16 bit",
                     "32767,-32768,32768,-32769,40000\r\n",
                     {I16, I16, I16, I16, I16},
                     {"32767", "-32768", "!", "!", "!"},
                     true},
        caso_lettura{
            "limiti 8 bit", "255,0,256,-1\r\n", {U8, U8, U8, U8}, {"255", "0", "!", "!"}, true},
        caso_lettura{
            "40 cifre", "1234567890123456789012345678901234567890\r\n", {I32}, {"!"}, true},
        caso_lettura{
            "numeri separati da blank", "1 2   3\r\n", {I32, I32, I32}, {"1", "2", "3"}, true},
        caso_lettura{"testo vuoto", "", {S}, {"!"}, true}),
    [](const auto& info) {
      std::string n = info.param.nome;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(Lettore, LaFineArrivaDopoLUltimoItem) {
  lettore r("a\r\n[fine]\r\n");
  std::string s;
  ASSERT_TRUE(r.leggi_stringa(s));
  EXPECT_FALSE(r.fine());
  ASSERT_TRUE(r.leggi_stringa(s));
  EXPECT_EQ(s, "[fine]");
  EXPECT_TRUE(r.fine());
  EXPECT_FALSE(r.leggi_stringa(s));
}

TEST(Lettore, UnNumeroLasciaIlRestoDellaRigaAllaLetturaSeguente) {
  lettore r("12 abc\r\n");
  std::int32_t v;
  std::string s;
  ASSERT_TRUE(r.leggi(v));
  EXPECT_EQ(v, 12);
  ASSERT_TRUE(r.leggi_stringa(s));
  EXPECT_EQ(s, "abc");
}

// A number item's value is found in the same pass that finds its end: the
// reader must give what the value rule gives for the item's text, and go on
// after it as for any item.
TEST(Lettore, IlValoreDiUnNumeroSegueLaRegolaDelTesto) {
  constexpr std::int64_t massimo = std::numeric_limits<std::int64_t>::max();
  struct caso {
    std::string testo;
    std::int64_t valore;
    bool fuori;
  };
  const std::vector<caso> casi = {
      {"", 0, false},
      {"0", 0, false},
      {"-0", 0, false},
      {"007", 7, false},
      {"-", 0, false},
      {"--3", 0, false},
      {"+5", 0, false},
      {"1.5", 0, false},
      {"12a", 0, false},
      {"a12", 0, false},
      {"1-2", 0, false},
      {"\t12", 0, false},
      {"1\xB2", 0, false},
      {std::string("1\0"
                   "2",
                   3),
       0, false},
      {"00000000000000000000000000000001", 1, false},
      {"999999999999999999", 999999999999999999, false},
      {"-999999999999999999", -999999999999999999, false},
      {"1844674407370955161", 1844674407370955161, false},
      {"9223372036854775807", massimo, false},
      {"-9223372036854775807", -massimo, false},
      {"9223372036854775808", 0, true},
      {"-9223372036854775808", 0, true},
      {"18446744073709551615", 0, true},
      {"18446744073709551616", 0, true},
      {"99999999999999999999999", 0, true},
      {"99999999999999999999999x", 0, false},
  };
  for (const caso& c : casi) {
    SCOPED_TRACE(c.testo);
    bool fuori = true;
    EXPECT_EQ(reader::valore_numero(c.testo, fuori), c.valore);
    EXPECT_EQ(fuori, c.fuori);

    // Whatever closes the item: its comma at once, blanks first, a line end
    // of each kind.
    for (const char* dopo : {",", " ,", "\r\n", "  \r\n", "\n", "\r"}) {
      SCOPED_TRACE(testing::PrintToString(std::string(dopo)));
      const std::string testo = "  " + c.testo + dopo + "x\r\n";
      lettore r(testo);
      std::vector<model::item_registrato> traccia;
      r.traccia(&traccia);
      std::int64_t v = -1;
      EXPECT_EQ(r.leggi_numero(std::numeric_limits<std::int64_t>::min(), massimo, v), !c.fuori);
      if (!c.fuori) {
        EXPECT_EQ(v, c.valore);
      }
      // An empty item begins past the blanks after it.
      const std::size_t inizio =
          2 + (c.testo.empty() ? std::string_view(dopo).find_first_not_of(' ') : 0);
      EXPECT_EQ(r.inizio_ultimo(), inizio);
      EXPECT_EQ(r.fine_ultimo(), inizio + c.testo.size());
      ASSERT_EQ(traccia.size(), 1u);
      std::string s;
      ASSERT_TRUE(r.leggi_stringa(s));
      EXPECT_EQ(s, "x");
      EXPECT_TRUE(r.fine());
    }
  }
}

TEST(ScrittoreRighe, FermaAlMarcatoreEScriveCrLf) {
  std::array<std::string_view, 5> t = {"[generale]", "", "Frèjus", "riferimento fine del file",
                                       "dopo"};
  EXPECT_EQ(reader::componi_righe(t), std::string("[generale]\r\n\r\nFr\xE8jus\r\n"));
  std::array<std::string_view, 1> solo = {"riferimento fine del file"};
  EXPECT_EQ(reader::componi_righe(solo), "");
}

TEST(ScrittoreRighe, NonLeggeOltreLaCapienzaDellaTabella) {
  std::vector<std::string_view> lunga(1200, "x");
  EXPECT_EQ(reader::componi_righe(lunga).size(), 1001u * 3);
}

TEST(CodePage, ConverteInEntrambiISensi) {
  EXPECT_EQ(model::utf8_a_cp1252("è€Ž"), "\xE8\x80\x8E");
  EXPECT_EQ(model::utf8_a_cp1252("日"), "?");
  EXPECT_EQ(model::utf8_a_cp1252("\xFF"
                                 "a"),
            "?a");
  EXPECT_EQ(model::cp1252_a_utf8("\xE8\x80"), "è€");
  // Every byte survives the round trip, the unassigned ones included.
  std::string tutti;
  for (int b = 1; b < 256; ++b) tutti += static_cast<char>(b);
  EXPECT_EQ(model::utf8_a_cp1252(model::cp1252_a_utf8(tutti)), tutti);
}

// One reading of UTF-8 serves the conversion, the encoding warning, the
// names' check and the editor: only well-formed characters count as one.
TEST(CodePage, CaratteriUtf8BenFormati) {
  struct {
    const char* nome;
    std::string byte;
    std::size_t lunghezza;
    char32_t carattere;
  } casi[] = {
      {"ASCII", "a", 1, U'a'},
      {"two bytes", "\xC3\xA8", 2, U'\u00E8'},
      {"three bytes", "\xE2\x82\xAC", 3, U'\u20AC'},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"a stray continuation byte", "\x80", 0, 0},
      {"an overlong two-byte form", "\xC0\x80", 0, 0},
      {"an overlong three-byte form", "\xE0\x80\x80", 0, 0},
      {"a surrogate", "\xED\xA0\x80", 0, 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"cut short by the end", "\xE2\x82", 0, 0},
      {"a continuation missing",
       "\xC3"
       "a",
       0, 0},
      {"a Windows-1252 letter", "\xE8", 0, 0},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    char32_t letto = 0;
    EXPECT_EQ(model::lunghezza_utf8(c.byte, 0, &letto), c.lunghezza);
    EXPECT_EQ(letto, c.carattere);  // left as it was when there is none
    EXPECT_EQ(model::utf8_valido(c.byte + "ok"), c.lunghezza > 0);
  }
  EXPECT_EQ(model::lunghezza_utf8("a", 1), 0u);  // past the end
  EXPECT_TRUE(model::utf8_valido(""));
}

// The run of printable ASCII is found eight bytes at a time: every byte
// value, at every place of a word and from every start, must end it exactly
// where a byte-by-byte look would.
TEST(CodePage, LaFineDelloStampabileInOgniPosto) {
  for (int b = 0; b < 256; ++b) {
    const bool stampabile = b >= 0x20 && b < 0x7F;
    for (std::size_t dove = 0; dove < 20; ++dove) {
      std::string s(20, 'a');
      s[dove] = static_cast<char>(b);
      for (std::size_t da = 0; da <= dove; ++da) {
        ASSERT_EQ(model::fine_stampabile(s, da), stampabile ? s.size() : dove)
            << b << " at " << dove << " from " << da;
      }
    }
  }
  EXPECT_EQ(model::fine_stampabile("", 0), 0u);
  // The escaped text is appended to what the buffer holds.
  std::string out = "> ";
  model::per_terminale_in(out,
                          "a\x1b"
                          "b\xC2\x85"
                          "c\xE8");
  EXPECT_EQ(out, "> a\\x1bb\\u0085c\\xe8");
}

TEST(CodePage, Minuscole) {
  EXPECT_EQ(model::minuscola('A'), 'a');
  EXPECT_EQ(model::minuscola(0xC8), 0xE8);  // È → è
  EXPECT_EQ(model::minuscola(0xD7), 0xD7);  // × stays
  EXPECT_EQ(model::minuscola(0x8A), 0x9A);
  EXPECT_EQ(model::minuscola(0x9F), 0xFF);
  EXPECT_TRUE(reader::contiene_nc("VELOCITA", "velocit"));
  EXPECT_FALSE(reader::contiene("Progressiva", "progressiva"));
}

// The search in any case tries short items byte by byte and finds the first
// byte of a long one with memchr: both must answer as lower-casing the item
// and the word and searching would, wherever the word stands.
TEST(CodePage, LaRicercaInOgniCasoComeSuMinuscole) {
  auto in_minuscolo = [](std::string s) {
    for (char& c : s) c = static_cast<char>(model::minuscola(static_cast<unsigned char>(c)));
    return s;
  };
  const std::vector<std::string> item = {"",
                                         "v",
                                         "velocita",
                                         "VELOCITA",
                                         "xVeLoCiT",
                                         "velocI",
                                         "\xC8sabbia\xE8",
                                         "\x8A\x9F",
                                         "\x9A\xFF",
                                         "a\xD7"
                                         "b",
                                         "[Generale]",
                                         std::string("ab\0cd", 5)};
  const std::vector<std::string> parti = {"",
                                          "v",
                                          "velocit",
                                          "t",
                                          "\xE8sabbia\xC8",
                                          "\x9a\xff",
                                          "\x8a\x9f",
                                          "a\xF7"
                                          "b",
                                          "[generale]",
                                          std::string("b\0c", 3),
                                          "velocitaa"};
  for (const std::string& corto : item) {
    // The same item at the start and at the end of a long one.
    for (const std::string& i :
         {corto, corto + std::string(70, '#'), std::string(70, '#') + corto}) {
      for (const std::string& p : parti) {
        SCOPED_TRACE(i + " / " + p);
        EXPECT_EQ(reader::contiene_nc(i, p),
                  in_minuscolo(i).find(in_minuscolo(p)) != std::string::npos);
      }
    }
  }
}

// The keyword test looks at a short item's letters before it searches: it
// must still take every item in which each word is found, in either case
// where the kind allows it, and only those.
TEST(Generi, LaProvaDelleLettereNonCambiaLaRisposta) {
  const std::string lunga = std::string(70, 'x') + "VeLoCiTa";
  const std::string accentata = "\xC8sabbia\xE8";
  const std::vector<std::string> item = {"velocita",
                                         "VELOCITA",
                                         "Velocit",
                                         "velocita_",
                                         "progressiva chilometrica tre",
                                         "PROGRESSIVA chilometrica tre",
                                         "sfondo uno",
                                         "Sfondo uno",
                                         "indicatori_vmax",
                                         "INDICATORI_V",
                                         "cartello_indicatore",
                                         "curvad3",
                                         "CURVAS",
                                         "segnali ripetizione",
                                         "frenata massa",
                                         "massa",
                                         "",
                                         "-",
                                         "[generale]",
                                         lunga,
                                         accentata,
                                         std::string("ab\0orologio", 11)};
  for (const std::string& i : item) {
    for (const reader::descrizione_genere& d : reader::generi()) {
      SCOPED_TRACE(i + " / " + std::string(d.parola));
      bool attesa = true;
      for (std::string_view w : d.cerca) {
        if (w.empty()) continue;
        attesa = attesa && (d.caso == reader::maiuscole::qualsiasi ? reader::contiene_nc(i, w)
                                                                   : reader::contiene(i, w));
      }
      EXPECT_EQ(d.prova(i), attesa);
      EXPECT_EQ(d.prova(i, reader::lettere_di(i)), attesa);
    }
    // The first kind that takes the item, from each kind on, as the kinds' tests one by one give
    // it.
    const std::size_t n = reader::generi().size();
    for (std::size_t da = 0; da <= n; ++da) {
      std::size_t atteso = n;
      for (std::size_t k = da; k < n && atteso == n; ++k) {
        if (reader::generi()[k].prova(i)) atteso = k;
      }
      EXPECT_EQ(reader::primo_genere(i, reader::lettere_di(i), da, n), atteso)
          << i << " from " << da;
    }
  }
  EXPECT_EQ(reader::lettere_di(lunga),
            ~std::uint32_t{0});  // a long item goes to the search at once
  EXPECT_EQ(reader::lettere_in("aZ_\xC1"), (std::uint32_t{1} << 0) | (std::uint32_t{1} << 25));
  // Every byte: a letter's bit for a to z in either case, nothing for any other byte.
  for (unsigned b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool lettera = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    const std::uint32_t atteso = lettera ? std::uint32_t{1} << ((b | 0x20u) - 'a') : 0;
    EXPECT_EQ(reader::lettere_in(std::string_view(&c, 1)), atteso) << b;
  }
}

// An item's name as the kind's "|"-separated names give it, for every item
// a row of the kind takes and past them ("item").
TEST(Generi, IlNomeDiOgniItem) {
  for (const reader::descrizione_genere& d : reader::generi()) {
    std::vector<std::string_view> nomi;
    for (std::string_view c = d.campi;;) {
      const std::size_t p = c.find('|');
      nomi.push_back(c.substr(0, p));
      if (p == std::string_view::npos) break;
      c.remove_prefix(p + 1);
    }
    EXPECT_EQ(nomi.size(), d.letture.size()) << d.parola;
    for (std::size_t k = 0; k < nomi.size() + 3; ++k) {
      EXPECT_EQ(reader::campo(d.g, k), k < nomi.size() ? nomi[k] : "item") << d.parola << " " << k;
    }
  }
  EXPECT_EQ(reader::campo(reader::genere::segnale, 10), "time");
  EXPECT_EQ(reader::campo(reader::genere::stazione, 16), "name");
  EXPECT_EQ(reader::campo(reader::genere::lunghezza, 1), "item");
  EXPECT_EQ(reader::campo(reader::genere::lunghezza, SIZE_MAX), "item");
}

// A long item tried against a section's kinds first has the letters all of
// them need looked for: the kind found must still be the one that searching
// each word of each kind gives (lower-casing both where the kind allows any
// case), wherever the words stand and whatever bytes surround them.
TEST(Generi, UnItemLungoProvatoPerSezioneComeParolaPerParola) {
  auto in_minuscolo = [](std::string s) {
    for (char& c : s) c = static_cast<char>(model::minuscola(static_cast<unsigned char>(c)));
    return s;
  };
  auto prende = [&](const reader::descrizione_genere& d, const std::string& i) {
    for (std::string_view w : d.cerca) {
      if (w.empty()) continue;
      const bool qualsiasi = d.caso == reader::maiuscole::qualsiasi;
      const std::string x = qualsiasi ? in_minuscolo(i) : i,
                        p = qualsiasi ? in_minuscolo(std::string(w)) : std::string(w);
      if (x.find(p) == std::string::npos) return false;
    }
    return true;
  };
  const std::vector<std::string> nucleo = {"",
                                           ",,,,",
                                           "\r\n\r\n",
                                           "    ",
                                           "\t;\t;",  // empty rows, rows of only separators
                                           "pendenza",
                                           "PENDENZA",
                                           "PeNdEnZa",
                                           "curva",
                                           "CURVA",
                                           "curvA",
                                           "curv,a",
                                           "cur\r\nva",
                                           "cur va",
                                           "montagna",
                                           "indicatori_v",
                                           "INDICAT cartello",
                                           "cartello indicat",
                                           "cartello",
                                           "curv\xC1",
                                           "curv\xE1",
                                           "\xC1\xE1\xAA\xC0",
                                           "pendenz\xE0",  // letters with accents are no a to z
                                           "sfondo uno",
                                           "SFONDO UNO",
                                           "Sfondo uno",
                                           "sfondo\xD3 uno",
                                           "progressiva tre",
                                           "tre progressiva",
                                           "segnali ripetizione",
                                           "lunghezza percorso",
                                           "LUNGHEZZA PERCORSO",
                                           "frenata massa",
                                           "velocita",
                                           "VETTURE",
                                           "orologio",
                                           "stazione",
                                           "abbattimento",
                                           "rallentamento",
                                           "sabbia",
                                           "segnale"};
  // Long rows of bytes that hold no letter, that hold only one, that hold
  // every letter common to a section but none of its words, and high bytes.
  const std::vector<std::string> riempimenti = {
      std::string(70, 'x'), std::string(70, '#'), std::string(70, 'A'),
      std::string(35, 'o') + std::string(35, 'S'), std::string(70, '\xE1')};
  std::vector<std::string> item;
  for (const std::string& n : nucleo) {
    item.push_back(n);
    item.push_back(std::string(8, 'x') + n +
                   std::string(8, 'x'));  // ends shared with other words' rows
    item.push_back(std::string(8, '#') + n + std::string(8, '#'));
    for (const std::string& r : riempimenti) {
      item.push_back(r + n);                               // the word at the very end
      item.push_back(n + r);                               // at the very start
      item.push_back(r.substr(0, 35) + n + r.substr(35));  // inside
      if (n.size() > 1) item.push_back(n.substr(0, 1) + r + n.substr(1));  // split by the row
    }
  }
  // The answers kept for the items tried last give the same, asked in turn
  // for every item (each asked twice, the second time mostly kept).
  reader::memoria_generi memoria;
  for (const reader::sezione sez :
       {reader::sezione::generale, reader::sezione::corpo, reader::sezione::treno}) {
    const std::vector<reader::genere>& g = reader::generi_di(sez);
    const std::size_t fine = static_cast<std::size_t>(g.back()) + 1;
    for (const std::string& i : item) {
      const std::uint32_t lettere = reader::lettere_per(i, sez);
      for (reader::genere da : g) {
        std::size_t atteso = fine;
        for (std::size_t k = static_cast<std::size_t>(da); k < fine && atteso == fine; ++k) {
          if (prende(reader::generi()[k], i)) atteso = k;
        }
        EXPECT_EQ(reader::primo_genere(i, lettere, static_cast<std::size_t>(da), fine), atteso)
            << i << " from " << reader::descrivi(da).parola;
        for (int volta = 0; volta < 2; ++volta) {
          EXPECT_EQ(memoria.primo(i, sez, static_cast<std::size_t>(da), fine), atteso)
              << i << " from " << reader::descrivi(da).parola << ", kept";
        }
      }
    }
  }
}

}  // namespace
