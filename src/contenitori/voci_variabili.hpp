// Records of varying length kept one after another in one block of bytes:
// each a fixed head and the bytes that go with it. Where most lists hold one
// or two short records and there are tens of thousands of lists, a vector
// of records each with a string of its own takes two or three heap blocks
// per list where one serves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <vector>

namespace contenitori {

// `Testa` is copied in and out byte for byte (the block holds no aligned
// objects). A record is laid out as its tail's length (32 bits), its head,
// then its tail; a tail longer than 4 GiB − 1 bytes is cut there.
template <class Testa>
class voci_variabili {
  static_assert(std::is_trivially_copyable_v<Testa>);

 public:
  struct record {
    Testa testa;
    std::string_view coda;
  };

  // Appends a record whose tail is `a` then `b`. Either may point anywhere,
  // even into this block itself.
  void aggiungi(const Testa& t, std::string_view a, std::string_view b = {}) {
    const std::size_t n = a.size() + b.size();
    const auto lunghezza = static_cast<std::uint32_t>(n < UINT32_MAX ? n : UINT32_MAX);
    // A part inside the block is found again by its offset once the block has grown.
    const std::size_t da_a = scarto(a), da_b = scarto(b);
    const std::size_t dove = byte_.size();
    byte_.resize(dove + sizeof lunghezza + sizeof(Testa) + lunghezza);
    char* q = byte_.data() + dove;
    std::memcpy(q, &lunghezza, sizeof lunghezza);
    std::memcpy(q + sizeof lunghezza, &t, sizeof(Testa));
    q += sizeof lunghezza + sizeof(Testa);
    const std::size_t m_a = a.size() < lunghezza ? a.size() : lunghezza;
    if (m_a > 0) std::memcpy(q, da_a != 0 ? byte_.data() + (da_a - 1) : a.data(), m_a);
    const std::size_t m_b = lunghezza - m_a;
    if (m_b > 0) std::memcpy(q + m_a, da_b != 0 ? byte_.data() + (da_b - 1) : b.data(), m_b);
  }
  bool empty() const { return byte_.empty(); }
  std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }

  // Walks the records in order; each is read out of the block as it is reached.
  class iteratore {
   public:
    using iterator_category = std::input_iterator_tag;  // each record is made as it is read
    using value_type = record;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = record;
    iteratore() = default;
    record operator*() const {
      record r;
      std::memcpy(&r.testa, p_ + sizeof(std::uint32_t), sizeof(Testa));
      r.coda = std::string_view(p_ + sizeof(std::uint32_t) + sizeof(Testa), lunghezza());
      return r;
    }
    iteratore& operator++() {
      p_ += sizeof(std::uint32_t) + sizeof(Testa) + lunghezza();
      return *this;
    }
    iteratore operator++(int) {
      iteratore v = *this;
      ++*this;
      return v;
    }
    bool operator==(const iteratore& o) const { return p_ == o.p_; }

   private:
    friend class voci_variabili;
    explicit iteratore(const char* p) : p_(p) {}
    std::size_t lunghezza() const {
      std::uint32_t n;
      std::memcpy(&n, p_, sizeof n);
      return n;
    }
    const char* p_ = nullptr;
  };
  iteratore begin() const { return iteratore(byte_.data()); }
  iteratore end() const { return iteratore(byte_.data() + byte_.size()); }

 private:
  // 1 + the offset of `p` in the block when it points into it; 0 otherwise.
  std::size_t scarto(std::string_view p) const {
    const char* c = p.data();
    const bool dentro = !p.empty() && !byte_.empty() &&
                        std::less_equal<const char*>()(byte_.data(), c) &&
                        std::less<const char*>()(c, byte_.data() + byte_.size());
    return dentro ? static_cast<std::size_t>(c - byte_.data()) + 1 : 0;
  }
  std::vector<char> byte_;
};

}  // namespace contenitori
