/*
 * Checks that a byte string is XML well-formed enough for the tests and collects what it holds.
 * After a UTF-8 check and an optional leading declaration, controlla walks the text once with a
 * cursor k_. A stack of open element names matches each end tag to its start tag. Each element's
 * attributes are gathered under its name, one map per occurrence, and each non-blank text is
 * paired with its innermost element. The first problem stops the scan; its message and byte offset
 * go into errore, and what was gathered so far is still returned.
 */
#include "support/xml.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace prova {
namespace {

bool utf8_valido(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte announces: 0xC3 gives 1 and 0xE2 gives
    // 2, while a stray continuation byte or 0xF8 and above gives -1. A sequence that runs past the
    // end is refused, and each continuation byte must match 10xxxxxx.
    int n = c < 0x80             ? 0
            : (c & 0xE0) == 0xC0 ? 1
            : (c & 0xF0) == 0xE0 ? 2
            : (c & 0xF8) == 0xF0 ? 3
                                 : -1;
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
        return false;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}

class controllo_xml {
 public:
  explicit controllo_xml(const std::string& d) : d_(d) {}

  esito_xml esegui() {
    try {
      if (!utf8_valido(d_)) throw errore("not UTF-8");
      // The declaration is skipped up to its closing ?> without being checked.
      if (d_.compare(0, 5, "<?xml") == 0) k_ = d_.find("?>") + 2;
      int radici = 0;
      while (k_ < d_.size()) {
        if (d_[k_] != '<') {
          std::string t = testo('<');
          // Outside the root only blanks may appear; inside it, blank-only runs are dropped and
          // others recorded, e.g. <a>hi</a> gives (a, hi).
          if (pila_.empty()) {
            if (t.find_first_not_of(" \t\r\n") != std::string::npos)
              throw errore("text outside the root");
          } else if (t.find_first_not_of(" \t\r\n") != std::string::npos) {
            r_.testi.emplace_back(pila_.back(), t);
          }
        } else if (d_.compare(k_, 4, "<!--") == 0) {
          // A comment is skipped whole; its content is not checked.
          auto f = d_.find("-->", k_);
          if (f == std::string::npos) throw errore("comment not closed");
          k_ = f + 3;
        } else if (d_.compare(k_, 2, "</") == 0) {
          k_ += 2;
          std::string n = nome();
          spazi();
          atteso('>');
          // An end tag must close the innermost open element, so <a><b></a> fails here.
          if (pila_.empty() || pila_.back() != n) throw errore("</" + n + "> closes nothing open");
          pila_.pop_back();
        } else {
          ++k_;
          // Counts start tags met while no element is open; the second one is an error, even after
          // a self-closed root.
          if (pila_.empty() && radici++ > 0) throw errore("a second root element");
          std::string n = nome();
          std::map<std::string, std::string> attributi;
          for (;;) {
            bool spazio = spazi();
            if (d_.compare(k_, 2, "/>") == 0) {
              k_ += 2;
              break;
            }
            if (k_ < d_.size() && d_[k_] == '>') {
              ++k_;
              pila_.push_back(n);
              break;
            }
            // Each attribute needs whitespace before it, so <a x="1"y="2"> fails.
            if (!spazio) throw errore("no blank before an attribute");
            std::string a = nome();
            atteso('=');
            if (k_ >= d_.size() || (d_[k_] != '"' && d_[k_] != '\''))
              throw errore("attribute value not quoted");
            char q = d_[k_++];
            std::string v = testo(q);
            atteso(q);
            // emplace keeps the first value and reports the duplicate.
            if (!attributi.emplace(a, v).second) throw errore("attribute " + a + " twice");
          }
          // Self-closing elements are recorded too, with one attribute map per occurrence.
          r_.elementi[n].push_back(attributi);
        }
      }
      if (!pila_.empty()) throw errore("<" + pila_.back() + "> not closed");
      // An empty or comment-only document ends here.
      if (radici != 1) throw errore("no root element");
    } catch (const std::runtime_error& e) {
      r_.errore = e.what();
    }
    return r_;
  }

 private:
  std::runtime_error errore(const std::string& m) const {
    return std::runtime_error(m + " at byte " + std::to_string(k_));
  }
  bool spazi() {
    std::size_t da = k_;
    while (k_ < d_.size() && std::string_view(" \t\r\n").find(d_[k_]) != std::string_view::npos)
      ++k_;
    return k_ > da;
  }
  void atteso(char c) {
    if (k_ >= d_.size() || d_[k_] != c) throw errore(std::string("expected '") + c + "'");
    ++k_;
  }
  std::string nome() {
    std::size_t da = k_;
    while (k_ < d_.size() && (std::isalnum(static_cast<unsigned char>(d_[k_])) ||
                              std::string_view("_:.-").find(d_[k_]) != std::string_view::npos))
      ++k_;
    // Names use letters, digits and _:.- and may not start with a digit, so 9a fails.
    if (k_ == da || std::isdigit(static_cast<unsigned char>(d_[da])))
      throw errore("expected a name");
    return d_.substr(da, k_ - da);
  }
  // Character data up to `fine`, its entities checked and replaced.
  std::string testo(char fine) {
    std::string t;
    while (k_ < d_.size() && d_[k_] != fine) {
      char c = d_[k_];
      if (c == '<') throw errore("'<' in text or an attribute");
      if (c == '&') {
        auto f = d_.find(';', k_);
        // The ; must come within 10 bytes of the &.
        if (f == std::string::npos || f - k_ > 10) throw errore("'&' that starts no entity");
        std::string e = d_.substr(k_ + 1, f - k_ - 1);
        static const std::map<std::string, char> note = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        if (auto it = note.find(e); it != note.end()) {
          t += it->second;
        } else if (e.size() > 1 && e[0] == '#' && std::all_of(e.begin() + 1, e.end(), [](char x) {
                     return std::isdigit(static_cast<unsigned char>(x));
                   })) {
          // A numeric reference with decimal digits is accepted and becomes a single ?, e.g.
          // &#233;.
          t += '?';
        } else {
          throw errore("unknown entity &" + e + ";");
        }
        k_ = f + 1;
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r')
        throw errore("control character");
      t += c;
      ++k_;
    }
    // The terminator is not consumed. Running out of input is allowed only for text between tags;
    // a quoted value must find its closing quote.
    if (k_ >= d_.size() && fine != '<') throw errore("document ends inside a value");
    return t;
  }

  // Refers to the caller's string, which must outlive the checker; controlla keeps both within one
  // expression.
  const std::string& d_;
  std::size_t k_ = 0;
  std::vector<std::string> pila_;
  esito_xml r_;
};

}  // namespace

esito_xml controlla(const std::string& d) { return controllo_xml(d).esegui(); }

bool ha_testo(const esito_xml& x, const std::string& t) {
  // True when any recorded text, in whatever element, equals t exactly.
  return std::any_of(x.testi.begin(), x.testi.end(), [&](const auto& p) { return p.second == t; });
}

}  // namespace prova
