#include "checks/correzioni.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "model/codepage.hpp"

namespace checks {
namespace {

std::string_view dentro(std::string_view t, std::size_t a, std::size_t b) {
  a = std::min(a, t.size());
  return t.substr(a, std::min(b, t.size()) - std::min(a, std::min(b, t.size())));
}

std::optional<std::int64_t> intero_in(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int64_t v = 0;
  auto [fine, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || fine == t.data()) return std::nullopt;
  return v;
}

std::string utf8_di(std::string_view s) {
  return model::utf8_valido(s) ? std::string(s) : model::cp1252_a_utf8(s);
}

// The line end of the line that holds byte `a`: its own, or the text's first
// where that line has none (the last line), CR LF in a text of one line.
std::string fine_riga_a(std::string_view testo, std::size_t a) {
  const std::size_t n = testo.find_first_of("\r\n", a);
  if (n != std::string_view::npos)
    return testo[n] == '\n' ? "\n" : n + 1 < testo.size() && testo[n + 1] == '\n' ? "\r\n" : "\r";
  return testo.find("\r\n") != std::string_view::npos ? "\r\n"
         : testo.find('\n') != std::string_view::npos ? "\n"
                                                      : "\r\n";
}

// "did you mean 'stazione'?", "...; did you mean 100?", "did you mean 13
// (12.5 rounded)?": the value proposed, without its quotes and the
// parenthesis that says where it comes from.
std::optional<correzione> proposta_di(const model::diagnostica& d, std::string_view h,
                                      std::string_view item) {
  const std::size_t p = h.find("did you mean ");
  if (p == std::string::npos || d.item.vuoto()) return std::nullopt;
  std::string proposta(h.substr(p + 13));
  if (!proposta.empty() && proposta.back() == '?') proposta.pop_back();
  if (std::size_t q = proposta.find(" ("); q != std::string::npos && proposta.back() == ')')
    proposta.resize(q);
  if (proposta.size() >= 2 && proposta.front() == '\'' && proposta.back() == '\'') {
    proposta = proposta.substr(1, proposta.size() - 2);
  } else if (proposta.find(' ') != std::string::npos) {
    return std::nullopt;  // "A or B", a choice and not one edit
  }
  if (proposta.empty() || proposta == item || proposta.find_first_of("\r\n,") != std::string::npos)
    return std::nullopt;
  return correzione{"Replace with '" + utf8_di(proposta) + "'", d.item.inizio, d.item.fine,
                    proposta};
}

// A value cut to its field: "... from A to B are stored ...", "... up to B
// are stored ...": set to the bound it passes.
std::optional<correzione> limite_di(const model::diagnostica& d, std::string_view h,
                                    std::string_view item) {
  const auto v = intero_in(item);
  if (!v) return std::nullopt;
  std::optional<std::int64_t> basso, alto;
  if (std::size_t p = h.find("from "); p != std::string::npos) {
    basso = intero_in(h.substr(p + 5));
    std::size_t q = h.find(" to ", p);
    if (q != std::string::npos) alto = intero_in(h.substr(q + 4));
  } else if (std::size_t q = h.find("up to "); q != std::string::npos) {
    alto = intero_in(h.substr(q + 6));
  }
  if (alto && *v > *alto) {
    const std::string t = std::to_string(*alto);
    return correzione{"Set to " + t + ", the largest value the field holds", d.item.inizio,
                      d.item.fine, t};
  }
  if (basso && *v < *basso) {
    const std::string t = std::to_string(*basso);
    return correzione{"Set to " + t + ", the smallest value the field holds", d.item.inizio,
                      d.item.fine, t};
  }
  return std::nullopt;
}

}  // namespace

std::optional<correzione> correzione_di(const model::diagnostica& d, std::string_view testo) {
  // A place outside the text given is of another text.
  if (d.item.fine > testo.size() || d.riga.inizio > testo.size()) return std::nullopt;
  const std::string_view item = dentro(testo, d.item.inizio, d.item.fine);
  // The last note that points into this text: a help may name an edit there.
  std::optional<model::intervallo> luogo;
  for (const model::nota_diagnostica& n : d.note) {
    if (!n.aiuto && n.dove == d.testo && n.item.fine <= testo.size() && !n.item.vuoto())
      luogo = n.item;
    if (!n.aiuto) continue;
    const std::string_view h = n.testo;
    // A time written as one item: its three items in its place.
    if (const std::size_t p = h.find("three items hours, minutes, seconds: '");
        p != std::string::npos && luogo && h.back() == '\'') {
      const std::string_view ora = h.substr(p + 38, h.size() - p - 39);
      return correzione{"Write the time as three items", luogo->inizio, luogo->fine,
                        std::string(ora)};
    }
    if (h.find("did you mean ") != std::string::npos) {
      if (auto k = proposta_di(d, h, item)) return k;
      continue;
    }
    // A train run without "[generale]": the line goes before the first row.
    if (h.find("add a line \"[generale]\" before") != std::string::npos) {
      std::size_t a = std::min(d.item.vuoto() ? d.riga.inizio : d.item.inizio, testo.size());
      while (a > 0 && testo[a - 1] != '\n' && testo[a - 1] != '\r') --a;
      return correzione{"Add \"[generale]\" before this row", a, a,
                        "[generale]" + fine_riga_a(testo, a)};
    }
    if (d.codice == model::w_valore_tagliato && !d.item.vuoto()) {
      if (auto k = limite_di(d, h, item)) return k;
    }
  }
  return std::nullopt;
}

std::vector<correzione> correzioni_sicure(const esito_controllo& e, model::testo_sorgente s,
                                          std::string_view testo) {
  std::vector<correzione> v;
  for (const model::diagnostica& d : e.diagnostiche) {
    if (d.testo != s || d.causa) continue;
    if (auto k = correzione_di(d, testo); k && k->fine <= testo.size()) v.push_back(std::move(*k));
  }
  std::stable_sort(v.begin(), v.end(), [](const correzione& a, const correzione& b) {
    return a.inizio != b.inizio ? a.inizio < b.inizio : a.fine < b.fine;
  });
  // The same edit twice is one; edits that touch each other otherwise are
  // both left out.
  std::vector<correzione> sicure;
  std::vector<bool> scartata(v.size(), false);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0 && v[i].inizio == v[i - 1].inizio && v[i].fine == v[i - 1].fine &&
        v[i].testo == v[i - 1].testo) {
      scartata[i] = true;
      continue;
    }
    for (std::size_t j = i + 1; j < v.size() && v[j].inizio <= v[i].fine; ++j) {
      const bool stessa =
          v[j].inizio == v[i].inizio && v[j].fine == v[i].fine && v[j].testo == v[i].testo;
      if (!stessa && (v[j].inizio < v[i].fine || v[i].inizio == v[i].fine))
        scartata[i] = scartata[j] = true;
    }
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!scartata[i]) sicure.push_back(std::move(v[i]));
  }
  return sicure;
}

std::string applica_correzioni(std::string_view testo, const std::vector<correzione>& k) {
  std::string out;
  out.reserve(testo.size() + 64);
  std::size_t da = 0;
  for (const correzione& c : k) {
    if (c.inizio < da || c.fine < c.inizio || c.fine > testo.size()) continue;
    out.append(testo.substr(da, c.inizio - da));
    out += c.testo;
    da = c.fine;
  }
  out.append(testo.substr(da));
  return out;
}

}  // namespace checks
