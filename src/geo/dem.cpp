/*
 * Loads an elevation model into a `dem`, either from an SRTM tile or from a single-band GeoTIFF,
 * and reads heights back from it by interpolation. The result is a grid of posts whose north-west
 * post lies at `nord`, `ovest` and whose spacing is given in degrees; heights are stored row by
 * row from north to south, with NaN where a post has no height. `carica_dem` checks the file's
 * size and picks a reader by extension. On any error it returns an `errore_traccia` and resets
 * `out` to an empty model. A GeoTIFF passes through `apri_tiff`, `leggi_forma` and
 * `leggi_georeferenza`, then through the tile or strip reader, all sharing one `lettura_tiff`.
 */
#include "geo/dem.hpp"

#include <tiffio.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

namespace geo {
namespace {

// A model larger than this many posts is refused (it would take more than
// 256 MB as heights); cut a smaller one around the line.
constexpr std::size_t posti_massimi = std::size_t{64} << 20;

errore_traccia errore(int uscita, std::string messaggio) {
  return errore_traccia{uscita, std::move(messaggio)};
}

// Each byte goes through `unsigned char` first, since `std::tolower` on a negative `char` other
// than EOF is undefined.
std::string minuscolo(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An SRTM tile: big-endian 16-bit heights, -32768 where void, its corner in
// its name.
std::optional<errore_traccia> carica_hgt(const std::string& percorso, std::uintmax_t dimensione,
                                         dem& out) {
  const std::string nome = minuscolo(std::filesystem::path(percorso).filename().string());
  int lat = 0, lon = 0;
  char ns = 0, ew = 0;
  int letti = 0;
  // `%n` is not counted in the return, so 4 means all four fields were read. `letti` equal to the
  // name's length rejects trailing text. "n46e009.hgt" gives 'n', 46, 'e', 9 and letti 11; the
  // name was lowercased, so "N46E009.HGT" passes too.
  if (std::sscanf(nome.c_str(), "%c%2d%c%3d.hgt%n", &ns, &lat, &ew, &lon, &letti) != 4 ||
      static_cast<std::size_t>(letti) != nome.size() || (ns != 'n' && ns != 's') ||
      (ew != 'e' && ew != 'w') || lat > 89 || lon > 179)
    return errore(65,
                  percorso + ": an SRTM tile's name gives its south-west corner, like N46E009.hgt");
  std::size_t lato = 0;
  // The side is known from the size alone: 1201 × 1201 × 2 = 2,884,802 bytes, and 3601 × 3601 × 2
  // = 25,934,402.
  if (dimensione == 1201u * 1201u * 2u)
    lato = 1201;
  else if (dimensione == 3601u * 3601u * 2u)
    lato = 3601;
  else
    return errore(65,
                  percorso + ": " + std::to_string(dimensione) +
                      " bytes: an SRTM tile has 1201 x 1201 or 3601 x 3601 heights of two bytes");
  std::ifstream f(std::filesystem::path(percorso), std::ios::binary);
  if (!f) return errore(66, percorso + ": cannot be opened");
  std::vector<unsigned char> grezzi(lato * lato * 2);
  f.read(reinterpret_cast<char*>(grezzi.data()), static_cast<std::streamsize>(grezzi.size()));
  // A short read leaves `gcount` below the size, and that count is reported as the byte where
  // reading stopped.
  if (static_cast<std::size_t>(f.gcount()) != grezzi.size())
    return errore(
        66, percorso + ": byte " + std::to_string(f.gcount()) + ": cannot be read to its end");
  out.righe = out.colonne = lato;
  // Posts lie on both edges of the degree, so there are `lato` − 1 steps per degree: 1201 gives
  // 1/1200.
  out.passo_lat = out.passo_lon = 1.0 / static_cast<double>(lato - 1);
  // The name gives the south-west corner, so the north edge is one degree above it: S12 gives −12
  // + 1 = −11.
  out.nord = (ns == 'n' ? lat : -lat) + 1.0;
  out.ovest = ew == 'e' ? lon : -lon;
  out.quote.resize(lato * lato);
  for (std::size_t i = 0; i < out.quote.size(); ++i) {
    // Big-endian: the high byte comes first. The 16 bits are then read as signed, so 0x8000 is
    // −32768, the void.
    const auto v = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(grezzi[2 * i] << 8 | grezzi[2 * i + 1]));
    out.quote[i] = v == -32768 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v);
  }
  return std::nullopt;
}

// GeoTIFF's own tags, which libtiff reads only once they are declared.
constexpr ttag_t tag_scala = 33550;        // ModelPixelScale
constexpr ttag_t tag_punti = 33922;        // ModelTiepoint
constexpr ttag_t tag_chiavi = 34735;       // GeoKeyDirectory
constexpr ttag_t tag_nessun_dato = 42113;  // the void value, as text

// The extender that was installed before ours. `dichiara_tag` calls it after merging, so both take
// effect.
TIFFExtendProc estensore_precedente = nullptr;

// With a read count of −1 and passcount 1, `TIFFGetField` yields a count then a pointer, which
// `leggi_georeferenza` relies on. The no-data tag has passcount 0 and yields only its text.
void dichiara_tag(TIFF* tif) {
  static const TIFFFieldInfo campi[] = {
      {tag_scala, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScale")},
      {tag_punti, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepoint")},
      {tag_chiavi, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectory")},
      {tag_nessun_dato, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoData")},
  };
  TIFFMergeFieldInfo(tif, campi, sizeof campi / sizeof campi[0]);
  if (estensore_precedente) estensore_precedente(tif);
}

// Only the first message is kept, cut to 511 characters. The nonzero return tells libtiff the
// message has been handled.
int raccogli_errore(TIFF*, void* dati, const char*, const char* fmt, va_list ap) {
  auto* s = static_cast<std::string*>(dati);
  char riga[512];
  std::vsnprintf(riga, sizeof riga, fmt, ap);
  if (s->empty()) *s = riga;
  return 1;
}

int ignora(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct chiudi_tiff {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

// The value of one GeoKey, or nothing.
std::optional<std::uint16_t> chiave_geo(const std::uint16_t* dir, std::uint32_t n,
                                        std::uint16_t chiave) {
  // A directory is four header shorts, the fourth being the key count, then four shorts per key:
  // id, location, count, value. Only a key held inline (location 0, count 1) is read. The loop
  // bound keeps every read below `n`.
  if (n < 4) return std::nullopt;
  const std::uint32_t chiavi = dir[3];
  for (std::uint32_t k = 0; k < chiavi && 4 + 4 * k + 3 < n; ++k) {
    const std::uint16_t* c = dir + 4 + 4 * k;
    if (c[0] == chiave && c[1] == 0 && c[2] == 1) return c[3];
  }
  return std::nullopt;
}

// A GeoTIFF being read: the file, the first error libtiff reported, and the
// grid's size and sample layout.
struct lettura_tiff {
  // A reference: the string must outlive this reader.
  const std::string& percorso;
  std::string messaggio;
  std::unique_ptr<TIFF, chiudi_tiff> tif;
  std::uint32_t larghezza = 0, altezza = 0;
  // The defaults stand where `TIFFGetFieldDefaulted` finds no tag and has no default of its own.
  std::uint16_t bit = 0, formato = SAMPLEFORMAT_UINT, campioni = 1, piani = PLANARCONFIG_CONTIG;
  bool intero32 = false, reale32 = false;
  // NaN never compares equal, so without a no-data tag no sample counts as void by value.
  double vuoto = std::numeric_limits<double>::quiet_NaN();

  explicit lettura_tiff(const std::string& p) : percorso(p) {}
  // For example "dem.tif: size: fewer than 2 x 2 heights", with libtiff's first message added in
  // parentheses when there is one.
  errore_traccia fallita(const std::string& dove, const std::string& cosa) const {
    return errore(65, percorso + ": " + dove + ": " + cosa +
                          (messaggio.empty() ? "" : " (" + messaggio + ")"));
  }
  std::size_t byte() const { return bit / 8; }
};

// Opens the file with libtiff's errors gathered into `t.messaggio` and its
// single allocations bounded.
void apri_tiff(lettura_tiff& t) {
  static std::once_flag una_volta;
  // The extender is process-wide, so it is installed once. The old one is kept so that it still
  // runs.
  std::call_once(una_volta, [] { estensore_precedente = TIFFSetTagExtender(dichiara_tag); });
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opzioni(TIFFOpenOptionsAlloc(),
                                                                       TIFFOpenOptionsFree);
  TIFFOpenOptionsSetErrorHandlerExtR(opzioni.get(), raccogli_errore, &t.messaggio);
  TIFFOpenOptionsSetWarningHandlerExtR(opzioni.get(), ignora, nullptr);
  // 256 MiB is the largest single block libtiff may allocate, as much as `posti_massimi` heights
  // take as floats.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opzioni.get(), tmsize_t{256} << 20);
  // On failure `tif` stays null, which `carica_geotiff` checks.
  t.tif.reset(TIFFOpenExt(t.percorso.c_str(), "r", opzioni.get()));
}

// The grid's size and its samples: one band of 16- or 32-bit integers or
// 32-bit floats, within the size a model may have.
std::optional<errore_traccia> leggi_forma(lettura_tiff& t) {
  TIFF* tif = t.tif.get();
  // Width and length have no default: when they are missing they stay 0 and fail the size check
  // below.
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.larghezza);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.altezza);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bit);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &t.formato);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.campioni);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t.piani);
  if (t.larghezza < 2 || t.altezza < 2) return t.fallita("size", "fewer than 2 x 2 heights");
  // The product is taken in 64 bits, since two 32-bit sizes can overflow 32 bits.
  if (static_cast<std::uint64_t>(t.larghezza) * t.altezza > posti_massimi)
    return t.fallita(
        "size",
        std::to_string(t.larghezza) + " x " + std::to_string(t.altezza) +
            " heights, more than a model may have (64 Mi): cut a smaller one around the line");
  const bool intero16 =
      t.bit == 16 && (t.formato == SAMPLEFORMAT_INT || t.formato == SAMPLEFORMAT_UINT);
  t.intero32 = t.bit == 32 && t.formato == SAMPLEFORMAT_INT;
  t.reale32 = t.bit == 32 && t.formato == SAMPLEFORMAT_IEEEFP;
  if (!intero16 && !t.intero32 && !t.reale32)
    return t.fallita("samples", std::to_string(t.bit) + "-bit samples of format " +
                                    std::to_string(t.formato) +
                                    ": heights are 16- or 32-bit integers or 32-bit floats");
  // Interleaved bands are accepted: the stride `campioni * byte()` steps over the rest, so only
  // the first band of each pixel is read.
  if (t.campioni != 1 && t.piani != PLANARCONFIG_CONTIG)
    return t.fallita("samples", "several bands in separate planes: give a single-band model");
  char* testo_vuoto = nullptr;
  // The tag holds text, so "-9999" becomes −9999.
  if (TIFFGetField(tif, tag_nessun_dato, &testo_vuoto) && testo_vuoto)
    t.vuoto = std::strtod(testo_vuoto, nullptr);
  return std::nullopt;
}

// Where the grid lies: the model's tie point and pixel scale, in degrees
// of latitude and longitude.
std::optional<errore_traccia> leggi_georeferenza(const lettura_tiff& t, dem& out) {
  std::uint16_t n_chiavi = 0, n_scala = 0, n_punti = 0;
  std::uint16_t* chiavi = nullptr;
  double* scala = nullptr;
  double* punti = nullptr;
  if (!TIFFGetField(t.tif.get(), tag_chiavi, &n_chiavi, &chiavi) || !chiavi)
    return t.fallita("GeoKeyDirectory", "no GeoTIFF keys: not a GeoTIFF");
  const auto modello = chiave_geo(chiavi, n_chiavi, 1024);  // GTModelTypeGeoKey
  if (modello != std::uint16_t{2})
    return t.fallita("GTModelTypeGeoKey",
                     "not in geographic latitude and longitude (a projected model must be "
                     "reprojected to WGS 84 degrees first)");
  // PixelIsArea, the other raster type, ties the pixel's corner. The posts are then taken at pixel
  // centres, half a pixel in.
  const bool punto = chiave_geo(chiavi, n_chiavi, 1025) == std::uint16_t{2};  // PixelIsPoint
  if (!TIFFGetField(t.tif.get(), tag_scala, &n_scala, &scala) || !scala || n_scala < 2 ||
      !TIFFGetField(t.tif.get(), tag_punti, &n_punti, &punti) || !punti || n_punti < 6)
    return t.fallita("ModelTiepoint", "no tie point and pixel scale (a rotated model is not read)");
  // A tie point is raster (I, J, K) then model (X, Y, Z): indices 3 and 4 hold longitude and
  // latitude.
  const double sx = scala[0], sy = scala[1];
  if (!(sx > 0 && sy > 0 && sx < 10 && sy < 10) || !std::isfinite(punti[3]) ||
      !std::isfinite(punti[4]))
    return t.fallita("ModelPixelScale", "a pixel size that is not a positive number of degrees");
  const double mezzo = punto ? 0.0 : 0.5;
  // For an area tie at raster (0, 0) with longitude 9, latitude 47 and scale 0.001: `ovest` =
  // 9.0005 and `nord` = 46.9995.
  out.ovest = punti[3] + (mezzo - punti[0]) * sx;
  out.nord = punti[4] - (mezzo - punti[1]) * sy;
  out.passo_lon = sx;
  out.passo_lat = sy;
  // The south check uses the last row. Longitudes up to ±540 are accepted.
  if (std::fabs(out.nord) > 90 || out.nord - sy * (t.altezza - 1) < -90 || out.ovest < -540 ||
      out.ovest > 540)
    return t.fallita("ModelTiepoint", "the grid lies off the globe");
  return std::nullopt;
}

// One sample as a height: NaN where it is the model's void, not finite or
// absurd (more than 20 km from sea level).
float quota_campione(const lettura_tiff& t, const unsigned char* p) {
  double v = 0;
  if (t.reale32) {
    float f;
    std::memcpy(&f, p, 4);
    v = f;
  } else if (t.intero32) {
    std::int32_t i;
    std::memcpy(&i, p, 4);
    v = i;
  } else if (t.formato == SAMPLEFORMAT_INT) {
    std::int16_t i;
    std::memcpy(&i, p, 2);
    v = i;
  } else {
    std::uint16_t i;
    std::memcpy(&i, p, 2);
    v = i;
  }
  // The test runs on the value as a double. An unsigned 16-bit 65535, for example, is over 20000
  // and so becomes NaN.
  if (!std::isfinite(v) || v == t.vuoto || std::fabs(v) > 20000)
    return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(v);
}

std::optional<errore_traccia> leggi_tasselli(const lettura_tiff& t, dem& out) {
  std::uint32_t tl = 0, ta = 0;
  TIFFGetField(t.tif.get(), TIFFTAG_TILEWIDTH, &tl);
  TIFFGetField(t.tif.get(), TIFFTAG_TILELENGTH, &ta);
  const tmsize_t dim = TIFFTileSize(t.tif.get());
  const std::size_t passo = t.campioni * t.byte();
  // A tile must hold at least `tl` × `ta` pixels at stride `passo`, or the reads below would run
  // past `blocco`.
  if (tl == 0 || ta == 0 || dim <= 0 ||
      static_cast<std::uint64_t>(dim) < std::uint64_t{tl} * ta * passo)
    return t.fallita("tiles", "a tile layout that does not fit its samples");
  std::vector<unsigned char> blocco(static_cast<std::size_t>(dim));
  // Tiles on the right and bottom edges run past the grid, and the `std::min` bounds clip them.
  for (std::uint32_t y0 = 0; y0 < t.altezza; y0 += ta)
    for (std::uint32_t x0 = 0; x0 < t.larghezza; x0 += tl) {
      if (TIFFReadTile(t.tif.get(), blocco.data(), x0, y0, 0, 0) < 0)
        return t.fallita("tile at row " + std::to_string(y0) + ", column " + std::to_string(x0),
                         "cannot be read");
      for (std::uint32_t y = y0; y < std::min(t.altezza, y0 + ta); ++y)
        for (std::uint32_t x = x0; x < std::min(t.larghezza, x0 + tl); ++x)
          out.quote[std::size_t{y} * t.larghezza + x] =
              quota_campione(t, blocco.data() + (std::size_t{y - y0} * tl + (x - x0)) * passo);
    }
  return std::nullopt;
}

std::optional<errore_traccia> leggi_strisce(const lettura_tiff& t, dem& out) {
  const tmsize_t dim = TIFFScanlineSize(t.tif.get());
  const std::size_t passo = t.campioni * t.byte();
  // Each row read must hold `larghezza` pixels at stride `passo`.
  if (dim <= 0 || static_cast<std::uint64_t>(dim) < std::uint64_t{t.larghezza} * passo)
    return t.fallita("strips", "a row size that does not fit its samples");
  std::vector<unsigned char> riga(static_cast<std::size_t>(dim));
  for (std::uint32_t y = 0; y < t.altezza; ++y) {
    if (TIFFReadScanline(t.tif.get(), riga.data(), y, 0) < 0)
      return t.fallita("row " + std::to_string(y), "cannot be read");
    for (std::uint32_t x = 0; x < t.larghezza; ++x)
      out.quote[std::size_t{y} * t.larghezza + x] =
          quota_campione(t, riga.data() + std::size_t{x} * passo);
  }
  return std::nullopt;
}

std::optional<errore_traccia> carica_geotiff(const std::string& percorso, dem& out) {
  lettura_tiff t(percorso);
  apri_tiff(t);
  if (!t.tif) return t.fallita("header", "not a readable TIFF");
  if (auto e = leggi_forma(t)) return e;
  if (auto e = leggi_georeferenza(t, out)) return e;
  out.righe = t.altezza;
  out.colonne = t.larghezza;
  // Every post starts void, so any post not written stays NaN.
  out.quote.assign(static_cast<std::size_t>(t.larghezza) * t.altezza,
                   std::numeric_limits<float>::quiet_NaN());
  return TIFFIsTiled(t.tif.get()) ? leggi_tasselli(t, out) : leggi_strisce(t, out);
}

}  // namespace

std::optional<errore_traccia> carica_dem(const std::string& percorso, dem& out) {
  // Cleared first, so that nothing from an earlier model remains in `out`.
  out = dem{};
  std::error_code ec;
  const auto dimensione = std::filesystem::file_size(std::filesystem::path(percorso), ec);
  if (ec) return errore(66, percorso + ": cannot be opened: " + ec.message());
  // An empty file is refused here, before the size test in `carica_hgt` or libtiff opening it.
  if (dimensione == 0) return errore(65, percorso + ": the file is empty");
  std::optional<errore_traccia> e;
  const auto estensione = minuscolo(std::filesystem::path(percorso).extension().string());
  if (estensione == ".hgt")
    e = carica_hgt(percorso, dimensione, out);
  else if (estensione == ".tif" || estensione == ".tiff")
    e = carica_geotiff(percorso, out);
  else
    e = errore(65, percorso + ": an elevation model is an SRTM tile (.hgt) or a GeoTIFF (.tif)");
  // A reader may have filled part of `out` before it failed.
  if (e) out = dem{};
  return e;
}

std::optional<double> quota_dem(const dem& d, double lat, double lon) {
  // A model with fewer than 2 × 2 posts or a size mismatch gives nothing, as does a non-finite
  // coordinate.
  if (d.righe < 2 || d.colonne < 2 || d.quote.size() != d.righe * d.colonne ||
      !std::isfinite(lat) || !std::isfinite(lon))
    return std::nullopt;
  // The fractional row and column. Rows grow southward from `nord`: with `nord` 47 and a step of
  // 1/1200, latitude 46.5 is row 600.
  const double r = (d.nord - lat) / d.passo_lat, c = (lon - d.ovest) / d.passo_lon;
  const double ultima_r = static_cast<double>(d.righe - 1),
               ultima_c = static_cast<double>(d.colonne - 1);
  // Written negated so that a NaN row or column also gives nothing.
  if (!(r >= 0 && r <= ultima_r && c >= 0 && c <= ultima_c)) return std::nullopt;
  // The cell's north-west post, kept one short of the last row and column
  // so that a point on the model's south or east edge still has a cell.
  const auto r0 = static_cast<std::size_t>(std::min(std::floor(r), ultima_r - 1));
  const auto c0 = static_cast<std::size_t>(std::min(std::floor(c), ultima_c - 1));
  const double fr = r - static_cast<double>(r0), fc = c - static_cast<double>(c0);
  const double q00 = d.quote[r0 * d.colonne + c0], q01 = d.quote[r0 * d.colonne + c0 + 1];
  const double q10 = d.quote[(r0 + 1) * d.colonne + c0],
               q11 = d.quote[(r0 + 1) * d.colonne + c0 + 1];
  // If any of the four posts is void, no height is given, rather than a mix of the others.
  if (std::isnan(q00) || std::isnan(q01) || std::isnan(q10) || std::isnan(q11)) return std::nullopt;
  // Bilinear interpolation. With `fc` 0.25, `fr` 0.5 and posts 100, 200, 300, 400, the north edge
  // gives 125, the south edge 325, and the result is 225.
  return (q00 * (1 - fc) + q01 * fc) * (1 - fr) + (q10 * (1 - fc) + q11 * fc) * fr;
}

}  // namespace geo
