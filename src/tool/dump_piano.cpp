// `dump` of a plan file: a summary of the points (count, tags, extent,
// length) and, when asked, the points of a stretch one by one.
#include <cmath>
#include <ostream>

#include "build/build.hpp"
#include "tool/decodifica.hpp"
#include "tool/dump_interno.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"

namespace tool::dump {
namespace {

// Used only in the table's note for points whose coordinates are not both 64-bit floats.
const char* nome_tag(model::tipo_valore t) {
  switch (t) {
    case model::tipo_valore::vuoto:
      return "empty";
    case model::tipo_valore::intero16:
      return "i16";
    case model::tipo_valore::reale:
      return "f64";
  }
  return "";
}

// A 16-bit value is printed as a whole number, a float with six decimals, and an empty value as
// "-".
std::string testo_valore(const model::valore_tracciato& v) {
  switch (v.tipo) {
    case model::tipo_valore::vuoto:
      return "-";
    case model::tipo_valore::intero16:
      return fmt("%d", static_cast<int>(v.valore));
    case model::tipo_valore::reale:
      return fmt("%.6f", v.valore);
  }
  return "";
}

// `esteso` is true when some point had an x and some point had a y, not necessarily the same
// point. `passi` counts the segments summed into `lunghezza`.
struct riassunto_piano {
  bool esteso = false;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  double lunghezza = 0;
  std::int64_t passi = 0;
};

// The extent of the points with a number and the length of the line through
// those that have both; false (with `e` set) when the file changed since the
// scan.
bool riassumi(std::istream& in, std::uint64_t dim, const model::indice_piano& ip,
              riassunto_piano& r, model::errore_formato& e) {
  model::lettore_piano l(in, dim, ip);
  std::int64_t j;
  model::valore_tracciato x, y;
  bool prima = false;
  double px = 0, py = 0;
  // The first value seen sets both bounds; later values only widen them.
  auto estendi = [](double v, double& lo, double& hi, bool primo) {
    if (primo || v < lo) lo = v;
    if (primo || v > hi) hi = v;
  };
  bool ha_x = false, ha_y = false;
  while (l.prossimo(j, x, y)) {
    if (valore_presente(x)) estendi(x.valore, r.x_min, r.x_max, !ha_x), ha_x = true;
    if (valore_presente(y)) estendi(y.valore, r.y_min, r.y_max, !ha_y), ha_y = true;
    // A point missing either coordinate breaks the line. For example, points (0,0), (3,4),
    // (empty), (6,8) and (9,12) give a length of 5 + 5 = 10 over 2 steps: no segment joins (3,4)
    // to (6,8).
    bool ora = valore_presente(x) && valore_presente(y);
    if (ora && prima) {
      r.lunghezza += std::hypot(x.valore - px, y.valore - py);
      ++r.passi;
    }
    prima = ora;
    // Updated even for empty values, but they are read only when `prima` is set, that is, when the
    // previous point had both coordinates.
    px = x.valore;
    py = y.valore;
  }
  // After `scandisci_piano` accepted the file, a reader error here means the file changed since
  // that scan, or a read failed.
  if (l.errore()) {
    e = *l.errore();
    return false;
  }
  r.esteso = ha_x && ha_y;
  return true;
}

// What a plan's dump reads and prints from.
struct piano_letto {
  // Only references; the struct lives inside `dump_piano`, which outlives every use of it.
  file_binario& f;
  const std::string& nome;
  std::istream& in;
  std::uint64_t dim;
  model::indice_piano ip;
  riassunto_piano r;
  const std::optional<intervallo>& punti;
};

// Lists the points asked for, in a pass of its own; gives 0, or the exit
// status (with the message given) when the file changed since the scan or
// could not be read.
template <typename F>
int elenca(const piano_letto& p, std::ostream& err, F&& riga) {
  if (!p.punti) return 0;
  model::lettore_piano l(p.in, p.dim, p.ip);
  std::int64_t j;
  model::valore_tracciato x, y;
  // Reading stops at the first point past B. Points before A are read but not printed.
  while (l.prossimo(j, x, y) && j <= p.punti->a) {
    if (j >= p.punti->da) riga(j, x, y);
  }
  return l.errore() ? errore_dati(err, p.f, *l.errore()) : 0;
}

int piano_json(const piano_letto& p, std::ostream& out, std::ostream& err) {
  const model::indice_piano& ip = p.ip;
  const riassunto_piano& r = p.r;
  json o = json::object();
  o["file"] = nome_breve(p.nome);
  o["kind"] = "plan";
  o["size"] = p.dim;
  o["points"] = ip.punti;
  o["values"] = ip.valori;
  // The three counts in `per_tag` are for tags 0, 2 and 5, in that order, as the table's "tags:"
  // line also says.
  o["tags"] = {{"0", ip.per_tag[0]}, {"2", ip.per_tag[1]}, {"5", ip.per_tag[2]}};
  if (r.esteso) {
    o["extent"] = {{"x_min", numero_json(r.x_min)},
                   {"x_max", numero_json(r.x_max)},
                   {"y_min", numero_json(r.y_min)},
                   {"y_max", numero_json(r.y_max)}};
  } else {
    // Null when no point had an x or no point had a y.
    o["extent"] = nullptr;
  }
  o["length"] = numero_json(r.lunghezza);
  o["steps"] = r.passi;
  // Without --points, the summary is written as a single object.
  if (!p.punti) return scrivi_json(out, o), 0;
  auto valore = [](const model::valore_tracciato& v) {
    // An empty coordinate becomes null; a 16-bit value and a float both become numbers.
    return v.tipo == model::tipo_valore::vuoto ? json(nullptr) : numero_json(v.valore);
  };
  elenco_json elenco(out, o, "list");
  const int esito = elenca(
      p, err,
      [&](std::int64_t j, const model::valore_tracciato& x, const model::valore_tracciato& y) {
        json punto = json::object();
        punto["point"] = j;
        punto["x"] = valore(x);
        punto["x_tag"] = static_cast<int>(x.tipo);
        punto["y"] = valore(y);
        punto["y_tag"] = static_cast<int>(y.tipo);
        elenco.aggiungi(punto);
      });
  // The list is closed even when `elenca` failed, so the JSON written so far ends well-formed; the
  // failing status is still returned.
  elenco.chiudi();
  return esito;
}

int piano_testo(const piano_letto& p, std::ostream& out, std::ostream& err) {
  const model::indice_piano& ip = p.ip;
  const riassunto_piano& r = p.r;
  out << "plan file \"" << per_terminale(nome_breve(p.nome)) << "\": " << p.dim << " bytes, "
      << ip.punti << " points (0.." << ip.punti - 1 << "), " << ip.valori << " values\n";
  out << "tags: " << ip.per_tag[0] << " empty (0), " << ip.per_tag[1] << " 16-bit integer (2), "
      << ip.per_tag[2] << " 64-bit float (5)\n";
  if (r.esteso) {
    out << fmt("extent: x %.3f .. %.3f m, y %.3f .. %.3f m\n", r.x_min, r.x_max, r.y_min, r.y_max);
  } else {
    out << "extent: no point has both coordinates\n";
  }
  out << fmt("length: %.3f m over %lld steps\n", r.lunghezza, static_cast<long long>(r.passi));
  if (p.punti) {
    out << "  point                x                y\n";
    const int esito = elenca(
        p, err,
        [&](std::int64_t j, const model::valore_tracciato& x, const model::valore_tracciato& y) {
          out << fmt("%7lld %16s %16s", static_cast<long long>(j), testo_valore(x).c_str(),
                     testo_valore(y).c_str());
          // The tags are noted only when either coordinate is not a 64-bit float.
          if (x.tipo != model::tipo_valore::reale || y.tipo != model::tipo_valore::reale)
            out << "  (" << nome_tag(x.tipo) << ", " << nome_tag(y.tipo) << ")";
          out << "\n";
        });
    if (esito != 0) return esito;
    // When A is past the last point, the list is empty, and this line says why.
    if (p.punti->da >= ip.punti) out << "(the file has no point " << p.punti->da << ")\n";
  }
  return 0;
}

}  // namespace

int dump_piano(file_binario& f, bool json, const std::optional<intervallo>& punti,
               std::ostream& out, std::ostream& err) {
  std::istream& in = f.flusso();
  const std::uint64_t dim = f.dimensione();
  piano_letto p{f, f.nome(), in, dim, {}, {}, punti};
  model::errore_formato e;
  // Three passes over one stream: the scan builds the index, `riassumi` sums the extent and
  // length, and `elenca` lists the points when --points was given.
  if (!model::scandisci_piano(in, dim, p.ip, e)) return errore_dati(err, f, e);
  if (!riassumi(in, dim, p.ip, p.r, e)) return errore_dati(err, f, e);
  return json ? piano_json(p, out, err) : piano_testo(p, out, err);
}

}  // namespace tool::dump
