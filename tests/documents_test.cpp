// Driver documents carried by the executable: the timetable card, the slowdown
// order and the page of notes, against the train run they describe. (Their
// bytes, frames included, are pinned by the golden files of
// embedded_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario.hpp"

namespace {

constexpr std::string_view fine_tabella = "riferimento fine del file";

// A line as the line writer puts it into the file: "è" becomes the single
// byte 0xE8, so that one character is one byte and columns can be counted.
std::string in_codepage(std::string_view voce) {
  std::string out;
  for (std::size_t i = 0; i < voce.size(); ++i) {
    const auto c = static_cast<unsigned char>(voce[i]);
    if (c == 0xC3 && i + 1 < voce.size() && static_cast<unsigned char>(voce[i + 1]) == 0xA8) {
      out += '\xE8';
      ++i;
      continue;
    }
    EXPECT_TRUE(c >= 0x20 && c < 0x7F)
        << "character outside printable ASCII and \"è\" in: " << voce;
    out += static_cast<char>(c);
  }
  return out;
}

// The lines that the line writer writes: every entry before the end marker.
std::vector<std::string> written_lines(std::span<const std::string_view> tabella) {
  std::vector<std::string> out;
  for (const auto voce : tabella) {
    if (voce == fine_tabella) return out;
    out.push_back(in_codepage(voce));
  }
  ADD_FAILURE() << "table without the end marker";
  return out;
}

// The cell between the bar at 1-based column `bar` and the next bar.
std::string cell(const std::string& riga, std::size_t bar, std::size_t width) {
  return riga.substr(bar, width);
}

std::string trim(std::string_view s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

bool is_time(std::string_view s) {
  if (s.size() != 5 || s[2] != ':') return false;
  for (const std::size_t i : {0u, 1u, 3u, 4u})
    if (s[i] < '0' || s[i] > '9') return false;
  return (s[0] - '0') * 10 + (s[1] - '0') < 24 && s[3] < '6';
}

std::string hhmm(int h, int m) {
  std::string s = "00:00";
  s[0] = static_cast<char>('0' + h / 10);
  s[1] = static_cast<char>('0' + h % 10);
  s[3] = static_cast<char>('0' + m / 10);
  s[4] = static_cast<char>('0' + m % 10);
  return s;
}

std::vector<std::string> split_items(const std::string& riga) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const auto comma = riga.find(',', from);
    out.push_back(trim(std::string_view(riga).substr(from, comma - from)));
    if (comma == std::string::npos) return out;
    from = comma + 1;
  }
}

// A station of the train run as the card must show it.
struct stazione_letta {
  std::string name;
  int position;
  int stop;          // 1 departure, 60 stop, 0 passing
  std::string time;  // "HH:MM", empty when the row carries 0:00:00
};

std::vector<stazione_letta> stazioni_della_corsa() {
  std::vector<stazione_letta> out;
  for (const auto& riga : written_lines(scenario::tabella_treno())) {
    if (!riga.starts_with("stazione")) continue;
    const auto it = split_items(riga);
    EXPECT_EQ(it.size(), 18u) << riga;
    if (it.size() != 18) continue;
    const int h = std::stoi(it[14]), m = std::stoi(it[15]), s = std::stoi(it[16]);
    out.push_back({it[17], std::stoi(it[1]), std::stoi(it[13]),
                   (h == 0 && m == 0 && s == 0) ? std::string() : hhmm(h, m)});
  }
  return out;
}

// Timetable card ----------------------------------------------------------

constexpr std::size_t card_first_row = 17;  // 1-based line numbers
constexpr std::size_t card_rows = 43;

struct riga_scheda {
  std::string line;
  std::string lim, marc, km, no, place, time, rec;
};

riga_scheda dividi_riga_scheda(const std::string& riga) {
  riga_scheda r{riga,
                cell(riga, 2, 5),
                cell(riga, 8, 5),
                cell(riga, 14, 10),
                cell(riga, 25, 5),
                cell(riga, 31, 28),
                cell(riga, 60, 16),
                riga.size() >= 82 ? cell(riga, 77, 5) : std::string()};
  return r;
}

std::vector<riga_scheda> tabella_scheda() {
  const auto righe = written_lines(scenario::tabella_scheda());
  std::vector<riga_scheda> out;
  for (std::size_t n = card_first_row; n < card_first_row + card_rows && n <= righe.size(); ++n)
    out.push_back(dividi_riga_scheda(righe[n - 1]));
  return out;
}

TEST(TimetableCard, TimesAreThoseOfTheTrainRun) {
  const auto righe = written_lines(scenario::tabella_scheda());
  ASSERT_EQ(righe.size(), 75u);
  const auto tabella = tabella_scheda();
  const auto stazioni = stazioni_della_corsa();
  ASSERT_GE(stazioni.size(), 2u);

  EXPECT_EQ(trim(cell(righe[4], 22, 45)), "da: " + stazioni.front().name);
  EXPECT_EQ(trim(cell(righe[5], 22, 45)), "a: " + stazioni.back().name);

  // every station of the run has its row, in the order the train meets them
  std::size_t from = 0;
  for (std::size_t s = 0; s < stazioni.size(); ++s) {
    const auto& st = stazioni[s];
    SCOPED_TRACE(st.name);
    auto it = std::find_if(tabella.begin() + static_cast<std::ptrdiff_t>(from), tabella.end(),
                           [&](const riga_scheda& r) { return trim(r.place) == st.name; });
    ASSERT_NE(it, tabella.end()) << "missing or out of order";
    from = static_cast<std::size_t>(it - tabella.begin()) + 1;
    const auto& t = it->time;
    if (s == 0) {
      EXPECT_EQ(st.stop, 1);
      EXPECT_EQ(t.substr(10, 5), st.time) << "departure";
    } else if (s + 1 == stazioni.size()) {
      EXPECT_EQ(t.substr(0, 5), st.time) << "arrival";
    } else if (st.time.empty()) {
      EXPECT_EQ(st.stop, 0);
      EXPECT_EQ(t.substr(0, 5), "     ") << "a passing point shows one time";
      EXPECT_TRUE(is_time(t.substr(5, 5)));
    } else {
      EXPECT_EQ(st.stop, 60);
      EXPECT_EQ(t.substr(10, 5), st.time) << "departure";
      const auto arrival = trim(t.substr(0, 10));
      EXPECT_TRUE(is_time(arrival));
      EXPECT_LT(arrival, st.time) << "arrival before departure";
    }
  }

  // the times read down the card never go back
  std::string previous = "00:00";
  for (const auto& r : tabella) {
    for (const std::size_t at : {0u, 1u, 5u, 10u}) {
      const auto t = r.time.substr(at, 5);
      if (!is_time(t)) continue;
      EXPECT_LE(previous, t) << r.line;
      previous = t;
    }
  }
}

// Slowdown order -----------------------------------------------------------

TEST(SlowdownOrder, TheFilledRowIsTheRunsSlowdown) {
  const auto righe = written_lines(scenario::tabella_rallentamenti());
  ASSERT_EQ(righe.size(), 46u);
  auto line = [&](std::size_t n) -> const std::string& { return righe[n - 1]; };

  // the filled row shows the run's single slowdown
  const auto& row = line(14);

  std::vector<std::string> slowdowns;
  for (const auto& r : written_lines(scenario::tabella_treno()))
    if (r.starts_with("rallentamento")) slowdowns.push_back(r);
  ASSERT_EQ(slowdowns.size(), 1u);
  const auto it = split_items(slowdowns[0]);
  ASSERT_EQ(it.size(), 7u);
  const int start = std::stoi(it[1]), length = std::stoi(it[3]);
  EXPECT_EQ(trim(cell(row, 48, 10)), it[2]) << "speed";
  EXPECT_EQ(trim(cell(row, 59, 9)), std::to_string(length / 1000) + "+" +
                                        std::string(length % 1000 < 100 ? "0" : "") +
                                        std::to_string(length % 1000))
      << "length";

  // "between the stations": the last station before the start and the first
  // after it, the second name without its "P.C " prefix when room is short
  const auto stazioni = stazioni_della_corsa();
  const auto after = std::find_if(stazioni.begin(), stazioni.end(),
                                  [&](const stazione_letta& s) { return s.position > start; });
  ASSERT_NE(after, stazioni.end());
  ASSERT_NE(after, stazioni.begin());
  const auto between = cell(row, 6, 28);
  EXPECT_EQ(between[0], ' ');
  EXPECT_TRUE(between.substr(1).starts_with(std::prev(after)->name)) << between;
  auto second = after->name;
  if (second.starts_with("P.C ")) second = second.substr(4);
  EXPECT_TRUE(trim(between).ends_with(second)) << between;
}

// Notes --------------------------------------------------------------------

TEST(Notes, TheFirstLineNamesTheRun) {
  const auto righe = written_lines(scenario::tabella_note());
  ASSERT_FALSE(righe.empty());
  const auto stazioni = stazioni_della_corsa();
  ASSERT_GE(stazioni.size(), 2u);
  const auto& first = righe.front();
  for (const auto& part : {std::string("47093"), stazioni.front().name, stazioni.front().time,
                           stazioni.back().name, stazioni.back().time})
    EXPECT_NE(first.find(part), std::string::npos) << part;
}

}  // namespace
