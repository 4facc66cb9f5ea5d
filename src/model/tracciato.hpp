// The per-metre plan of the track: for each point m = 0 to M (M = L + 7000)
// an x and a y, each empty, a 16-bit integer (points 0 and 1) or a 64-bit
// float. Points are computed in order from 2 upward and never skipped.
//
// The plan is not held as a table. Each point is packed the moment it is
// computed, as the plan file lays it out, and handed on a chunk at a time to
// the plan's destination (the build's temporary plan file, a buffer in
// memory, or nowhere) at its offset in the file: the x values from the
// file's start, the y values from the start of the second half, which a
// complete plan puts at a place known from M alone. What stays is the last
// two points (where the next step starts) and the plan's recipe: its straight
// and curved stretches, at most two per curve row, from which the points can
// be computed again, to the last bit, when a compilation that stopped early
// moves the second half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace model {

enum class tipo_valore : std::uint16_t { vuoto = 0, intero16 = 2, reale = 5 };

struct valore_tracciato {
  tipo_valore tipo = tipo_valore::vuoto;
  double valore = 0;  // a 16-bit integer is held exactly as a double
};

// Offset of point j's value within one half of the plan file, points 0 to
// j − 1 being computed: 4 bytes for points 0 and 1, 10 for each float.
constexpr std::uint64_t offset_punto(std::int64_t j) {
  return j <= 2 ? 4 * static_cast<std::uint64_t>(j) : 8 + 10 * static_cast<std::uint64_t>(j - 2);
}
// Bytes of one half of the plan file for points 0 to m, `calcolati` of them
// computed (0, or 2 and more); the rest are empty values of 2 bytes.
constexpr std::uint64_t byte_meta_piano(std::int64_t m, std::int64_t calcolati) {
  return offset_punto(calcolati) + 2 * static_cast<std::uint64_t>(m + 1 - calcolati);
}

// Where the plan file's bytes go while the plan is computed.
class destinazione_piano {
 public:
  virtual ~destinazione_piano() = default;
  // `n` bytes of the plan file from byte `offset`.
  virtual void scrivi_a(std::uint64_t offset, const std::uint8_t* dati, std::size_t n) = 0;
  // Drops every byte written so far: the file is written again from nothing.
  virtual void ricomincia() = 0;
};

// The plan file gathered in memory: for tests and for small plans.
class piano_in_memoria final : public destinazione_piano {
 public:
  std::string byte;
  void scrivi_a(std::uint64_t offset, const std::uint8_t* dati, std::size_t n) override;
  void ricomincia() override { byte.clear(); }
};

// One coordinate of a straight stretch: the n points after (a2, a1), each
// the point before it plus the difference of the two before that, the value
// of point j put at `p` + 10·j + 2 (little-endian; the tag before it is left
// as it is). a2 and a1 become the last two points.
void dritto(double& a2, double& a1, std::int64_t n, std::uint8_t* p);

class tracciato {
 public:
  bool esiste() const { return esiste_; }
  // Sizes the plan to points 0..m, all empty; the points computed go to `d`
  // (none: they are not computed, only how far they reach is kept).
  void crea(std::int64_t m, destinazione_piano* d = nullptr);
  void elimina() { *this = tracciato{}; }
  std::int64_t M() const { return m_; }
  // Number of points computed so far (0, then 2, 3, … in order).
  std::int64_t calcolati() const { return calcolati_; }

  // Points 0 and 1: (0, 0) and (0, 1), as 16-bit integers.
  void punti_iniziali();
  // Computes the points from calcolati() to `ultimo` (at most M − 2), each
  // step the difference of the two points before it: straight, or turned by
  // `k` when `curvo`.
  void avanza(std::int64_t ultimo, double k, bool curvo);
  // Hands on the rest of the plan file: the chunk still packed and the empty
  // points. When the plan stopped before M − 2, its second half starts
  // earlier than the points were written at: the destination starts again and
  // receives the whole file, the points computed anew from the recipe.
  // The destination is let go afterwards.
  void completa();
  // Writes the whole plan file into `d`, from nothing, the points computed
  // anew from the recipe.
  void riscrivi(destinazione_piano& d) const;

 private:
  struct tratto {
    std::int64_t ultimo;
    double k;
    bool curvo;
  };
  void calcola(std::int64_t ultimo, double k, bool curvo);
  void curva(std::int64_t n, double k, std::uint8_t* px, std::uint8_t* py);
  void scarica();
  void vuoti();

  static constexpr std::size_t punti_blocco = 8192;

  std::int64_t m_ = -1;
  bool esiste_ = false;
  std::int64_t calcolati_ = 0;
  double x2_ = 0, y2_ = 0, x1_ = 0, y1_ = 0;  // points calcolati − 2 and calcolati − 1
  std::vector<tratto> ricetta_;
  destinazione_piano* destinazione_ = nullptr;
  std::uint64_t inizio_y_ = 0;  // where the second half starts in the file being written
  // The packed values of the chunk being filled, from point primo_blocco_.
  std::unique_ptr<std::uint8_t[]> blocco_;
  std::int64_t primo_blocco_ = 2;
};

}  // namespace model
