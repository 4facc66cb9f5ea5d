// Scenario texts: lines written from a line table, and read back item by item.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostica.hpp"

namespace reader {

// The entry that ends a line table; it is never written.
constexpr std::string_view fine_tabella = "riferimento fine del file";
// A line table has room for this many entries.
constexpr std::size_t capienza_tabella = 1001;

// The bytes of a text file for a line table: every entry before the end
// marker, in Windows-1252, each followed by CR LF.
std::string componi_righe(std::span<const std::string_view> righe);

// Reads a text item by item. It holds only the text and the read position.
class lettore {
 public:
  explicit lettore(std::string_view testo) : testo_(testo) {}

  // True exactly when every byte of the text has been consumed.
  bool fine() const { return pos_ >= testo_.size(); }
  std::size_t posizione() const { return pos_; }
  // Goes on reading from byte `p` when it lies ahead (the check passing over
  // the rest of a row it undid).
  void avanza_a(std::size_t p) {
    if (p > pos_) pos_ = std::min(p, testo_.size());
  }
  // The bytes of the last item attempted, without its blanks; both at the
  // text's end when no byte remained for it.
  std::size_t inizio_ultimo() const { return inizio_ultimo_; }
  std::size_t fine_ultimo() const { return fine_ultimo_; }
  model::intervallo ultimo() const { return {inizio_ultimo_, fine_ultimo_}; }

  // One text item: up to the next comma or line end, without the blanks
  // before and after it. Fails only when no byte remains.
  bool leggi_stringa(std::string& item);
  // The same, the item as a view into the text (valid while the text is).
  bool leggi_stringa(std::string_view& item);

  // One number item into a target of the given range. Fails when no byte
  // remains or the value does not fit the target.
  bool leggi_numero(std::int64_t minimo, std::int64_t massimo, std::int64_t& valore);
  bool leggi(std::int32_t& v) { return leggi_in(v); }
  bool leggi(std::int16_t& v) { return leggi_in(v); }
  bool leggi(std::uint8_t& v) { return leggi_in(v); }

  // While set, every item read is appended there, as read (the build's
  // record of a row's items); null: nothing is kept.
  void traccia(std::vector<model::item_registrato>* t) { traccia_ = t; }

 private:
  // A number item into an integer target of type T, within T's range.
  template <class T>
  bool leggi_in(T& v) {
    std::int64_t x;
    if (!leggi_numero(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), x))
      return false;
    v = static_cast<T>(x);
    return true;
  }
  bool a_capo(std::size_t i) const { return testo_[i] == '\r' || testo_[i] == '\n'; }
  std::size_t fine_item(std::size_t da);
  void salta_blank();
  void consuma_a_capo();
  std::size_t fine_lungo(std::size_t i, bool& numero);

  std::string_view testo_;
  std::size_t pos_ = 0;
  std::size_t inizio_ultimo_ = 0, fine_ultimo_ = 0;
  // Where the next ',', LF and CR were found by the last long search (0: not
  // searched yet; a byte at 0 is never searched for past the first bytes).
  std::size_t prossimo_[3] = {0, 0, 0};
  std::vector<model::item_registrato>* traccia_ = nullptr;
};

// The value of a number item's text: an optional "-" and decimal digits give
// their value, anything else 0. `fuori` is set when the value is too large
// for 64 bits.
std::int64_t valore_numero(std::string_view t, bool& fuori);

// Text tests the compilers use on items (substring tests).
bool contiene(std::string_view item, std::string_view parte);
bool contiene_nc(std::string_view item, std::string_view parte);  // any case

// True when an item ends the line description's general section: it holds
// "[" and "]" and, past its leading blanks, does not begin with "-".
bool chiude_generale(std::string_view item);

}  // namespace reader
