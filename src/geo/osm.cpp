#include "geo/osm.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/visitor.hpp>
#include <queue>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace geo {
namespace {

using id_osm = osmium::object_id_type;

// An extract larger than this is refused before reading: a whole country's
// PBF is far more than a line needs, and the reading time and memory grow
// with the file. Cut a smaller extract around the line instead.
constexpr std::uintmax_t dimensione_massima = std::uintmax_t{1} << 30;

constexpr double raggio_terra = 6371008.8;  // metres, the mean radius
constexpr double pi = 3.14159265358979323846;
constexpr double gradi = pi / 180;

// A station node counts as on the line within this distance of the chosen
// track (station nodes often stand on the building, beside the tracks); a
// kilometre post within the smaller one.
constexpr double vicino_stazione = 300;
constexpr double vicino_progressiva = 100;

// The chosen track never turns more than this at one node: a sharper turn
// is a reversal into another track, not a way a train runs.
constexpr double svolta_massima = 80 * gradi;

// What leaving the straightest continuation at a switch costs, in metres of
// track: much more than any detour over a parallel track, so that the line
// stays on the track it started on and takes a crossover only when no other
// way leads to its end.
constexpr double costo_deviata = 5000;
// Choosing an end: each switch left on the way there counts as this much
// farther from where the end was asked for.
constexpr double peso_deviata_estremo = 1000;
// An end asked for (a station, a point) farther than this from every track
// it could take is not on the line.
constexpr double lontano_estremo = 1000;

errore_traccia errore(int uscita, std::string messaggio) {
  return errore_traccia{uscita, std::move(messaggio)};
}

lettura_traccia fallita(int uscita, std::string messaggio) {
  lettura_traccia l;
  l.errore = errore(uscita, std::move(messaggio));
  return l;
}

bool tipo_binario(const char* v) {
  return v && (std::strcmp(v, "rail") == 0 || std::strcmp(v, "narrow_gauge") == 0 ||
               std::strcmp(v, "light_rail") == 0);
}

// Tracks that are not the line itself: sidings, yard tracks, spurs and the
// short tracks of a crossover between two running tracks.
bool binario_di_servizio(const char* v) {
  return v && (std::strcmp(v, "siding") == 0 || std::strcmp(v, "yard") == 0 ||
               std::strcmp(v, "spur") == 0 || std::strcmp(v, "crossover") == 0);
}

std::string testo_tag(const char* v) { return v ? std::string(v) : std::string(); }

struct via_osm {
  id_osm id = 0;
  std::vector<id_osm> nodi;
  std::string nome;
  std::string ref;
  bool servizio = false;
};

// Pass one: the track ways and the route relations named as the choice asks.
struct lettore_vie : osmium::handler::Handler {
  const std::string& scelta;
  std::vector<via_osm> vie;
  std::vector<id_osm> vie_di_relazioni;
  bool relazione_trovata = false;

  explicit lettore_vie(const std::string& s) : scelta(s) {}
  bool basta() const { return false; }

  void way(const osmium::Way& w) {
    const auto& tag = w.tags();
    if (!tipo_binario(tag["railway"])) return;
    via_osm v;
    v.id = w.id();
    v.nodi.reserve(w.nodes().size());
    for (const auto& n : w.nodes()) v.nodi.push_back(n.ref());
    v.nome = testo_tag(tag["name"]);
    v.ref = testo_tag(tag["ref"]);
    v.servizio = binario_di_servizio(tag["service"]);
    vie.push_back(std::move(v));
  }

  void relation(const osmium::Relation& r) {
    if (scelta.empty()) return;
    const auto& tag = r.tags();
    const char* tipo = tag["type"];
    const char* rotta = tag["route"];
    if (!tipo || std::strcmp(tipo, "route") != 0 || !rotta) return;
    if (std::strcmp(rotta, "train") != 0 && std::strcmp(rotta, "railway") != 0 &&
        std::strcmp(rotta, "tracks") != 0 && std::strcmp(rotta, "light_rail") != 0)
      return;
    if (testo_tag(tag["name"]) != scelta && testo_tag(tag["ref"]) != scelta) return;
    relazione_trovata = true;
    for (const auto& m : r.members()) {
      if (m.type() != osmium::item_type::way) continue;
      // The stops and platforms of a route are not its track.
      std::string_view ruolo = m.role();
      if (ruolo.find("platform") != std::string_view::npos ||
          ruolo.find("stop") != std::string_view::npos)
        continue;
      vie_di_relazioni.push_back(m.ref());
    }
  }
};

struct nodo_segnato {
  std::string nome;
  double km = 0;
  osmium::Location pos;
};

// A kilometre post's value: "12.345" (kilometres, a comma also taken as the
// decimal mark) or "mi:7.5" (miles). Anything else is not read.
std::optional<double> km_da_posizione(std::string_view v) {
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  double fattore = 1;
  if (v.substr(0, 3) == "mi:") {
    fattore = 1.609344;
    v.remove_prefix(3);
  }
  std::string s(v);
  std::replace(s.begin(), s.end(), ',', '.');
  double x = 0;
  const char* fine = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), fine, x);
  if (ec != std::errc() || p != fine || !std::isfinite(x) || std::fabs(x) > 100000)
    return std::nullopt;
  return x * fattore;
}

// Pass two: where the nodes of the chosen ways stand, and the stations and
// kilometre posts anywhere in the file.
struct lettore_nodi : osmium::handler::Handler {
  const std::vector<id_osm>& servono;  // sorted
  std::vector<osmium::Location> posizioni;
  std::vector<nodo_segnato> stazioni;
  std::vector<nodo_segnato> progressive;

  std::vector<bool> visti;
  std::size_t trovati = 0;
  bool vie_iniziate = false;

  explicit lettore_nodi(const std::vector<id_osm>& s)
      : servono(s), posizioni(s.size()), visti(s.size()) {}

  // An extract lists its nodes before its ways: once the ways begin and
  // every node needed has its place, the rest of the file is not read.
  void way(const osmium::Way&) { vie_iniziate = true; }
  bool basta() const { return vie_iniziate && trovati == servono.size(); }

  void node(const osmium::Node& n) {
    auto it = std::lower_bound(servono.begin(), servono.end(), n.id());
    if (it != servono.end() && *it == n.id()) {
      const auto i = static_cast<std::size_t>(it - servono.begin());
      if (!visti[i]) ++trovati;
      visti[i] = true;
      posizioni[i] = n.location();
    }
    const auto& tag = n.tags();
    if (tag.empty()) return;
    const char* ferrovia = tag["railway"];
    if (ferrovia && (std::strcmp(ferrovia, "station") == 0 || std::strcmp(ferrovia, "halt") == 0)) {
      const char* nome = tag["name"];
      if (nome && *nome) stazioni.push_back(nodo_segnato{nome, 0, n.location()});
    }
    const char* posizione = tag["railway:position:exact"];
    if (!posizione) posizione = tag["railway:position"];
    if (posizione) {
      if (auto km = km_da_posizione(posizione))
        progressive.push_back(nodo_segnato{{}, *km, n.location()});
    }
  }
};

// Longitude difference folded into [-180, 180), so that a line across the
// antimeridian is measured the short way.
double delta_lon(double a, double b) {
  double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
  return d;
}

double distanza(const osmium::Location& a, const osmium::Location& b) {
  const double f1 = a.lat() * gradi, f2 = b.lat() * gradi;
  const double df = f2 - f1, dl = delta_lon(b.lon(), a.lon()) * gradi;
  const double h = std::sin(df / 2) * std::sin(df / 2) +
                   std::cos(f1) * std::cos(f2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * raggio_terra * std::asin(std::sqrt(std::min(1.0, h)));
}

// Direction from a to b, radians clockwise from north (local plane).
double rotta(const osmium::Location& a, const osmium::Location& b) {
  const double x = delta_lon(b.lon(), a.lon()) * std::cos((a.lat() + b.lat()) / 2 * gradi);
  const double y = b.lat() - a.lat();
  return std::atan2(x, y);
}

double angolo_tra(double r1, double r2) {
  double d = std::fabs(r1 - r2);
  if (d > pi) d = 2 * pi - d;
  return d;
}

// "LAT,LON" in degrees, or nothing when the text is not that.
std::optional<osmium::Location> leggi_lat_lon(const std::string& s) {
  auto virgola = s.find(',');
  if (virgola == std::string::npos) return std::nullopt;
  auto numero = [](std::string_view t) -> std::optional<double> {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double x = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(x))
      return std::nullopt;
    return x;
  };
  std::string_view v(s);
  auto lat = numero(v.substr(0, virgola));
  auto lon = numero(v.substr(virgola + 1));
  if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) return std::nullopt;
  return osmium::Location(*lon, *lat);
}

// The format of the file, from its first bytes rather than its name.
std::optional<std::string> formato(const std::string& percorso, std::string& perche) {
  std::ifstream f(std::filesystem::path(percorso), std::ios::binary);
  if (!f) {
    perche = "cannot be opened";
    return std::nullopt;
  }
  char testa[64] = {};
  f.read(testa, sizeof testa);
  const auto letti = static_cast<std::size_t>(f.gcount());
  std::string_view t(testa, letti);
  if (letti >= 2 && static_cast<unsigned char>(t[0]) == 0x1f &&
      static_cast<unsigned char>(t[1]) == 0x8b)
    return "osm.gz";
  if (t.substr(0, 3) == "BZh") return "osm.bz2";
  if (t.find("OSMHeader") != std::string_view::npos) return "pbf";
  std::size_t i = 0;
  if (t.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < letti && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
  if (i < letti && t[i] == '<') return "osm";
  perche =
      "is neither OpenStreetMap XML nor PBF (its first bytes are not an XML tag or a PBF header)";
  return std::nullopt;
}

// The reader of the library takes a name starting "http:" and the like as an
// address to fetch; a file is only ever read from the disk.
std::string nome_sicuro(const std::string& percorso) {
  auto due_punti = percorso.find(':');
  std::string_view prima(percorso.data(), due_punti == std::string::npos ? 0 : due_punti);
  if (percorso == "-" || prima == "http" || prima == "https" || prima == "ftp" || prima == "file")
    return "./" + percorso;
  return percorso;
}

// Reads the file once with `gestore`, turning every failure of the reading
// into the file's error and its place.
template <typename G>
std::optional<errore_traccia> leggi_con(const std::string& percorso, const std::string& fmt,
                                        osmium::osm_entity_bits::type tipi, G& gestore) {
  // How far the reading got when it failed: the bytes of the file read so
  // far (the data in flight is at most one block behind).
  std::optional<osmium::io::Reader> lettore;
  std::size_t offset = 0;
  try {
    lettore.emplace(osmium::io::File(nome_sicuro(percorso), fmt), tipi, osmium::io::read_meta::no);
    while (osmium::memory::Buffer b = lettore->read()) {
      offset = lettore->offset();
      osmium::apply(b, gestore);
      if (gestore.basta()) break;
    }
    lettore->close();
    return std::nullopt;
  } catch (const osmium::xml_error& e) {
    return errore(65, percorso + ": line " + std::to_string(e.line) + ", column " +
                          std::to_string(e.column) + ": not OpenStreetMap XML: " + e.error_string);
  } catch (const osmium::format_version_error& e) {
    return errore(65, percorso + ": line 1: not OpenStreetMap XML version 0.6: " + e.what());
  } catch (const osmium::invalid_location& e) {
    if (lettore) offset = lettore->offset();
    return errore(65, percorso + ": near byte " + std::to_string(offset) +
                          ": a node's coordinates cannot be read (" + e.what() + ")");
  } catch (const std::system_error& e) {
    return errore(66, percorso + ": cannot be read: " + e.what());
  } catch (const std::bad_alloc&) {
    return errore(
        65, percorso + ": near byte " + std::to_string(offset) + ": a block too large to read");
  } catch (const std::exception& e) {
    if (lettore) offset = lettore->offset();
    // The library's other failures (a broken PBF block, bad compression,
    // truncated data) are the file's layout.
    return errore(65, percorso + ": near byte " + std::to_string(offset) + ": " + e.what());
  }
}

// The track as a graph: one vertex per node of the chosen ways, an edge per
// segment between two nodes whose positions are known.
struct grafo {
  std::vector<std::size_t> inizio;  // inizio[v]..inizio[v+1] in vicini
  std::vector<std::size_t> vicini;
  std::vector<double> lunghezza;  // of each entry of vicini
};

grafo costruisci(const std::vector<std::pair<std::size_t, std::size_t>>& archi, std::size_t n,
                 const std::vector<osmium::Location>& pos) {
  grafo g;
  g.inizio.assign(n + 1, 0);
  for (const auto& [a, b] : archi) {
    ++g.inizio[a + 1];
    ++g.inizio[b + 1];
  }
  for (std::size_t i = 0; i < n; ++i) g.inizio[i + 1] += g.inizio[i];
  g.vicini.resize(g.inizio[n]);
  g.lunghezza.resize(g.inizio[n]);
  std::vector<std::size_t> riempiti(g.inizio.begin(), g.inizio.end() - 1);
  for (const auto& [a, b] : archi) {
    const double l = distanza(pos[a], pos[b]);
    g.vicini[riempiti[a]] = b;
    g.lunghezza[riempiti[a]++] = l;
    g.vicini[riempiti[b]] = a;
    g.lunghezza[riempiti[b]++] = l;
  }
  return g;
}

constexpr std::size_t nessuno = std::numeric_limits<std::size_t>::max();

// The cheapest runs from `partenza` along the track: a state is a directed
// segment (an entry of vicini, read from its owner to the neighbour), so that
// a run knows the direction it arrives in and never reverses or turns
// sharply, and pays for every switch it leaves by a branch that is not the
// straightest one.
struct cammini {
  std::vector<double> costo;              // per state
  std::vector<std::size_t> da;            // the state before, or nessuno
  std::vector<std::uint32_t> deviate;     // switches left by a branch on the way
  std::vector<std::size_t> proprietario;  // the vertex a state leaves
  std::vector<double> arrivo;             // per vertex: the cheapest arrival
  std::vector<std::size_t> stato_arrivo;  // per vertex: its state
};

cammini percorri(const grafo& g, std::size_t partenza, const std::vector<osmium::Location>& pos) {
  const std::size_t n = g.inizio.size() - 1, m = g.vicini.size();
  constexpr double inf = std::numeric_limits<double>::infinity();
  cammini c;
  c.costo.assign(m, inf);
  c.da.assign(m, nessuno);
  c.deviate.assign(m, 0);
  c.proprietario.resize(m);
  for (std::size_t v = 0; v < n; ++v)
    for (std::size_t k = g.inizio[v]; k < g.inizio[v + 1]; ++k) c.proprietario[k] = v;
  c.arrivo.assign(n, inf);
  c.stato_arrivo.assign(n, nessuno);
  c.arrivo[partenza] = 0;

  using voce = std::pair<double, std::size_t>;
  std::priority_queue<voce, std::vector<voce>, std::greater<voce>> coda;
  for (std::size_t k = g.inizio[partenza]; k < g.inizio[partenza + 1]; ++k) {
    c.costo[k] = g.lunghezza[k];
    coda.push({c.costo[k], k});
  }
  while (!coda.empty()) {
    auto [costo, e] = coda.top();
    coda.pop();
    if (costo > c.costo[e]) continue;
    const std::size_t u = c.proprietario[e], v = g.vicini[e];
    if (costo < c.arrivo[v]) {
      c.arrivo[v] = costo;
      c.stato_arrivo[v] = e;
    }
    const double r_in = rotta(pos[u], pos[v]);
    // The straightest way on, among those a train can take.
    double minimo = inf;
    std::size_t uscite = 0;
    for (std::size_t k = g.inizio[v]; k < g.inizio[v + 1]; ++k) {
      if (g.vicini[k] == u) continue;
      const double a = angolo_tra(r_in, rotta(pos[v], pos[g.vicini[k]]));
      if (a <= svolta_massima) {
        minimo = std::min(minimo, a);
        ++uscite;
      }
    }
    for (std::size_t k = g.inizio[v]; k < g.inizio[v + 1]; ++k) {
      const std::size_t w = g.vicini[k];
      if (w == u) continue;
      const double a = angolo_tra(r_in, rotta(pos[v], pos[w]));
      if (a > svolta_massima) continue;
      const bool deviata = uscite > 1 && a > minimo;
      const double nuovo = costo + g.lunghezza[k] + (deviata ? costo_deviata : 0);
      if (nuovo < c.costo[k]) {
        c.costo[k] = nuovo;
        c.da[k] = e;
        c.deviate[k] = c.deviate[e] + (deviata ? 1 : 0);
        coda.push({nuovo, k});
      }
    }
  }
  return c;
}

// Where on the chosen line each point lies: a grid of the line's segments
// in a local plane, so that finding the segments near a point costs as
// much as the few cells around it.
class indice_linea {
 public:
  explicit indice_linea(const std::vector<osmium::Location>& linea) : linea_(linea) {
    lat0_ = linea.front().lat();
    lon0_ = linea.front().lon();
    coslat_ = std::cos(lat0_ * gradi);
    progressiva_.assign(linea.size(), 0);
    for (std::size_t i = 1; i < linea.size(); ++i)
      progressiva_[i] = progressiva_[i - 1] + distanza(linea[i - 1], linea[i]);
    for (std::size_t i = 0; i + 1 < linea.size(); ++i) {
      auto [x1, y1] = piano(linea[i]);
      auto [x2, y2] = piano(linea[i + 1]);
      const auto cx1 = cella(std::min(x1, x2)), cx2 = cella(std::max(x1, x2));
      const auto cy1 = cella(std::min(y1, y2)), cy2 = cella(std::max(y1, y2));
      for (auto cx = cx1; cx <= cx2; ++cx)
        for (auto cy = cy1; cy <= cy2; ++cy) celle_[chiave(cx, cy)].push_back(i);
    }
  }

  // The distance of `p` from the line and the line's metre nearest to it,
  // when the line passes within one cell.
  std::optional<std::pair<double, double>> proietta(const osmium::Location& p) const {
    auto [x, y] = piano(p);
    const auto cx = cella(x), cy = cella(y);
    std::optional<std::pair<double, double>> meglio;
    for (auto dx = -1; dx <= 1; ++dx)
      for (auto dy = -1; dy <= 1; ++dy) {
        auto it = celle_.find(chiave(cx + dx, cy + dy));
        if (it == celle_.end()) continue;
        for (std::size_t i : it->second) {
          auto [x1, y1] = piano(linea_[i]);
          auto [x2, y2] = piano(linea_[i + 1]);
          const double ux = x2 - x1, uy = y2 - y1, l2 = ux * ux + uy * uy;
          double t = l2 > 0 ? ((x - x1) * ux + (y - y1) * uy) / l2 : 0;
          t = std::clamp(t, 0.0, 1.0);
          const double d = std::hypot(x - (x1 + t * ux), y - (y1 + t * uy));
          if (!meglio || d < meglio->first)
            meglio = std::pair{d, progressiva_[i] + t * (progressiva_[i + 1] - progressiva_[i])};
        }
      }
    return meglio;
  }

  static constexpr double lato = 300;  // metres, a cell's side

 private:
  std::pair<double, double> piano(const osmium::Location& p) const {
    return {delta_lon(p.lon(), lon0_) * gradi * raggio_terra * coslat_,
            (p.lat() - lat0_) * gradi * raggio_terra};
  }
  static std::int64_t cella(double v) { return static_cast<std::int64_t>(std::floor(v / lato)); }
  static std::int64_t chiave(std::int64_t x, std::int64_t y) { return x * 4000003 + y; }

  const std::vector<osmium::Location>& linea_;
  double lat0_ = 0, lon0_ = 0, coslat_ = 1;
  std::vector<double> progressiva_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> celle_;
};

std::string testo_nodo(id_osm id) { return "node " + std::to_string(id); }

// The file itself: there, not empty, not larger than an extract may be, and
// in a format read here. Gives the format.
std::variant<std::string, errore_traccia> apri_estratto(const std::string& percorso) {
  std::error_code ec;
  const auto dimensione = std::filesystem::file_size(std::filesystem::path(percorso), ec);
  if (ec) return errore(66, percorso + ": cannot be opened: " + ec.message());
  if (dimensione == 0) return errore(65, percorso + ": the file is empty");
  if (dimensione > dimensione_massima)
    return errore(
        65,
        percorso + ": " + std::to_string(dimensione) +
            " bytes, more than an extract may have (1 GiB): cut a smaller extract around the line");
  std::string perche;
  const auto fmt = formato(percorso, perche);
  if (!fmt) return errore(perche == "cannot be opened" ? 66 : 65, percorso + ": " + perche);
  return *fmt;
}

// The ways of the line: those of the named route, or named so themselves,
// or every track; never the sidings, yards, spurs and crossovers.
std::vector<const via_osm*> vie_della_linea(const lettore_vie& vie, const std::string& select) {
  std::vector<const via_osm*> scelte;
  std::vector<id_osm> di_relazioni = vie.vie_di_relazioni;
  std::sort(di_relazioni.begin(), di_relazioni.end());
  for (const auto& v : vie.vie) {
    if (v.servizio) continue;
    const bool presa = select.empty() || v.nome == select || v.ref == select ||
                       std::binary_search(di_relazioni.begin(), di_relazioni.end(), v.id);
    if (presa) scelte.push_back(&v);
  }
  return scelte;
}

// The nodes of the chosen ways, sorted, each once.
std::vector<id_osm> nodi_delle_vie(const std::vector<const via_osm*>& scelte) {
  std::vector<id_osm> servono;
  for (const auto* v : scelte) servono.insert(servono.end(), v->nodi.begin(), v->nodi.end());
  std::sort(servono.begin(), servono.end());
  servono.erase(std::unique(servono.begin(), servono.end()), servono.end());
  return servono;
}

// A node the extract cut off has no position and breaks its way there; a
// position off the globe, or within 5 degrees of a pole, is a broken file.
std::optional<errore_traccia> posizioni_sane(const std::string& percorso,
                                             const std::vector<id_osm>& servono,
                                             const std::vector<osmium::Location>& posizioni) {
  for (std::size_t i = 0; i < servono.size(); ++i) {
    const auto& p = posizioni[i];
    if (p.is_defined() && !p.valid())
      return errore(65, percorso + ": " + testo_nodo(servono[i]) +
                            ": coordinates off the globe (lat " + std::to_string(p.y() / 1e7) +
                            ", lon " + std::to_string(p.x() / 1e7) + ")");
    if (p.valid() && std::fabs(p.lat()) > 85)
      return errore(65, percorso + ": " + testo_nodo(servono[i]) +
                            ": a track node within 5 degrees of a pole (lat " +
                            std::to_string(p.lat()) + ")");
  }
  return std::nullopt;
}

// The track network of the chosen ways: its nodes (by index into
// `servono`), where they stand, its edges and the graph over them.
struct rete_osm {
  const std::string& percorso;
  const std::vector<id_osm>& servono;
  const std::vector<osmium::Location>& pos;
  const std::vector<nodo_segnato>& stazioni;
  std::vector<std::pair<std::size_t, std::size_t>> archi;
  grafo g;
};

std::vector<std::pair<std::size_t, std::size_t>> archi_delle_vie(
    const std::vector<const via_osm*>& scelte, const std::vector<id_osm>& servono,
    const std::vector<osmium::Location>& pos) {
  std::vector<std::pair<std::size_t, std::size_t>> archi;
  auto indice = [&](id_osm id) {
    return static_cast<std::size_t>(std::lower_bound(servono.begin(), servono.end(), id) -
                                    servono.begin());
  };
  for (const auto* v : scelte)
    for (std::size_t k = 0; k + 1 < v->nodi.size(); ++k) {
      const std::size_t a = indice(v->nodi[k]), b = indice(v->nodi[k + 1]);
      if (a == b || !pos[a].valid() || !pos[b].valid()) continue;
      archi.emplace_back(a, b);
    }
  return archi;
}

// An end asked for: a station by name, or a point.
std::variant<osmium::Location, errore_traccia> punto_scelto(const rete_osm& r, const std::string& s,
                                                            const char* quale) {
  if (auto p = leggi_lat_lon(s)) return *p;
  for (const auto& st : r.stazioni)
    if (st.nome == s && st.pos.valid()) return st.pos;
  return errore(65, r.percorso + ": " + quale + " \"" + s +
                        "\": no station or halt of that name in the file, and not LAT,LON");
}

// The vertex nearest to a point; once the runs from the start are known,
// only those reached, each switch left on the way counting as a kilometre
// farther (so that the end stays on the start's track beside a parallel
// one).
std::size_t vertice_vicino(const rete_osm& r, const osmium::Location& p, const cammini* raggiunti) {
  std::size_t meglio = nessuno;
  double d_meglio = 0;
  for (std::size_t v = 0; v < r.servono.size(); ++v) {
    if (r.g.inizio[v] == r.g.inizio[v + 1]) continue;
    double d = distanza(p, r.pos[v]);
    if (raggiunti) {
      if (!std::isfinite(raggiunti->arrivo[v])) continue;
      if (raggiunti->stato_arrivo[v] != nessuno)
        d += raggiunti->deviate[raggiunti->stato_arrivo[v]] * peso_deviata_estremo;
    }
    if (meglio == nessuno || d < d_meglio) {
      meglio = v;
      d_meglio = d;
    }
  }
  return meglio;
}

// Where the line starts: the vertex nearest the end asked for, or else one
// far end of the line (the vertex farthest from any one of it).
std::variant<std::size_t, errore_traccia> vertice_partenza(const rete_osm& r, const std::string& da,
                                                           bool rovescia) {
  if (!da.empty()) {
    auto p = punto_scelto(r, da, rovescia ? "--to" : "--from");
    if (auto* e = std::get_if<errore_traccia>(&p)) return *e;
    const auto punto = std::get<osmium::Location>(p);
    const std::size_t partenza = vertice_vicino(r, punto, nullptr);
    if (distanza(punto, r.pos[partenza]) > lontano_estremo)
      return errore(65, r.percorso + ": " + (rovescia ? "--to" : "--from") + " \"" + da +
                            "\": no track of the chosen railway within 1 km of it");
    return partenza;
  }
  std::size_t partenza = nessuno;
  const std::size_t qualunque = vertice_vicino(r, r.pos[r.archi.front().first], nullptr);
  double d_max = -1;
  for (std::size_t v = 0; v < r.servono.size(); ++v) {
    if (r.g.inizio[v] == r.g.inizio[v + 1]) continue;
    const double d = distanza(r.pos[qualunque], r.pos[v]);
    if (d > d_max) {
      d_max = d;
      partenza = v;
    }
  }
  return partenza;
}

// Where the line ends: the vertex reached from the start nearest the end
// asked for, or else as far from the start as the track leads without
// leaving it at a switch (each switch left counts as a detour).
std::variant<std::size_t, errore_traccia> vertice_arrivo(const rete_osm& r, const cammini& c,
                                                         std::size_t partenza,
                                                         const std::string& da,
                                                         const std::string& a) {
  std::size_t arrivo = nessuno;
  if (!a.empty()) {
    auto p = punto_scelto(r, a, "--to");
    if (auto* e = std::get_if<errore_traccia>(&p)) return *e;
    const auto punto = std::get<osmium::Location>(p);
    arrivo = vertice_vicino(r, punto, &c);
    // A track the start's does not lead to (another line, the far side of a
    // gap in the extract) is not an end: better no line than a wrong one.
    if (distanza(punto, r.pos[arrivo]) > lontano_estremo)
      return errore(65, r.percorso + ": --to \"" + a + "\": the track from --from \"" + da +
                            "\" does not lead within 1 km of it");
  } else {
    double meglio = -std::numeric_limits<double>::infinity();
    for (std::size_t v = 0; v < r.servono.size(); ++v) {
      if (!std::isfinite(c.arrivo[v]) || v == partenza) continue;
      const double deviate = c.deviate[c.stato_arrivo[v]] * peso_deviata_estremo;
      const double punteggio = distanza(r.pos[partenza], r.pos[v]) - deviate;
      if (punteggio > meglio) {
        meglio = punteggio;
        arrivo = v;
      }
    }
  }
  if (arrivo == nessuno || arrivo == partenza)
    return errore(65, r.percorso + (a.empty() ? ": the chosen railway has no track between its "
                                                "ends (one node only)"
                                              : ": --from and --to fall on the same track node"));
  return arrivo;
}

// The line's points from `--from` to `--to` (or between the far ends).
std::variant<std::vector<osmium::Location>, errore_traccia> linea_scelta(const rete_osm& r,
                                                                         const scelta_osm& scelta) {
  std::string da = scelta.from, a = scelta.to;
  const bool rovescia = da.empty() && !a.empty();
  if (rovescia) std::swap(da, a);
  const auto p = vertice_partenza(r, da, rovescia);
  if (auto* e = std::get_if<errore_traccia>(&p)) return *e;
  const std::size_t partenza = std::get<std::size_t>(p);
  const cammini c = percorri(r.g, partenza, r.pos);
  const auto q = vertice_arrivo(r, c, partenza, da, a);
  if (auto* e = std::get_if<errore_traccia>(&q)) return *e;
  std::vector<std::size_t> sequenza;
  for (std::size_t e = c.stato_arrivo[std::get<std::size_t>(q)]; e != nessuno; e = c.da[e])
    sequenza.push_back(r.g.vicini[e]);
  sequenza.push_back(partenza);
  if (!rovescia) std::reverse(sequenza.begin(), sequenza.end());
  std::vector<osmium::Location> linea;
  linea.reserve(sequenza.size());
  for (std::size_t v : sequenza) linea.push_back(r.pos[v]);
  return linea;
}

struct segnato_trovato {
  double metro, distanza;
  const nodo_segnato* n;
};

// The marked nodes within `raggio` of the line, in the line's order; a name
// or a value found twice (a station mapped as two nodes, a post beside each
// track) counts once, at its nearest node.
template <class Chiave>
std::vector<segnato_trovato> segnati_vicini(const indice_linea& idx,
                                            const std::vector<nodo_segnato>& tutti, double raggio,
                                            Chiave chiave) {
  std::vector<segnato_trovato> presi;
  std::unordered_map<std::string, std::size_t> visti;
  for (const auto& n : tutti) {
    if (!n.pos.valid()) continue;
    auto pr = idx.proietta(n.pos);
    if (!pr || pr->first > raggio) continue;
    auto [it, nuovo] = visti.emplace(chiave(n), presi.size());
    if (nuovo)
      presi.push_back(segnato_trovato{pr->second, pr->first, &n});
    else if (pr->first < presi[it->second].distanza)
      presi[it->second] = segnato_trovato{pr->second, pr->first, &n};
  }
  std::stable_sort(
      presi.begin(), presi.end(),
      [](const segnato_trovato& x, const segnato_trovato& y) { return x.metro < y.metro; });
  return presi;
}

// The track of the line with its stations and posts.
lettura_traccia traccia_della_linea(const std::vector<osmium::Location>& linea,
                                    const lettore_nodi& nodi) {
  lettura_traccia out;
  for (const auto& p : linea) out.t.punti.push_back(punto_traccia{p.lat(), p.lon(), std::nullopt});
  const indice_linea idx(linea);
  for (const auto& s : segnati_vicini(idx, nodi.stazioni, vicino_stazione,
                                      [](const nodo_segnato& x) { return x.nome; }))
    out.t.stazioni.push_back(stazione_traccia{s.n->nome, s.n->pos.lat(), s.n->pos.lon()});
  for (const auto& s : segnati_vicini(idx, nodi.progressive, vicino_progressiva,
                                      [](const nodo_segnato& x) { return std::to_string(x.km); }))
    out.t.progressive.push_back(progressiva_traccia{s.n->pos.lat(), s.n->pos.lon(), s.n->km});
  return out;
}

}  // namespace

lettura_traccia leggi_osm(const std::string& percorso, const scelta_osm& scelta) {
  const auto fmt = apri_estratto(percorso);
  if (auto* e = std::get_if<errore_traccia>(&fmt)) return fallita(e->uscita, e->messaggio);
  const auto& formato_file = std::get<std::string>(fmt);

  // Pass one: the ways and relations.
  lettore_vie vie(scelta.select);
  if (auto e = leggi_con(percorso, formato_file,
                         osmium::osm_entity_bits::way | osmium::osm_entity_bits::relation, vie))
    return fallita(e->uscita, e->messaggio);
  if (vie.vie.empty())
    return fallita(
        65,
        percorso + ": no railway track (a way tagged railway=rail, narrow_gauge or light_rail)");
  const auto scelte = vie_della_linea(vie, scelta.select);
  if (scelte.empty())
    return fallita(65, percorso + ": no railway track or route named \"" + scelta.select + "\"");
  const auto servono = nodi_delle_vie(scelte);

  // Pass two: where those nodes stand, and the stations and posts.
  lettore_nodi nodi(servono);
  if (auto e = leggi_con(percorso, formato_file,
                         osmium::osm_entity_bits::node | osmium::osm_entity_bits::way, nodi))
    return fallita(e->uscita, e->messaggio);
  if (auto e = posizioni_sane(percorso, servono, nodi.posizioni))
    return fallita(e->uscita, e->messaggio);

  rete_osm r{percorso, servono, nodi.posizioni, nodi.stazioni, {}, {}};
  r.archi = archi_delle_vie(scelte, servono, nodi.posizioni);
  if (r.archi.empty())
    return fallita(65,
                   percorso + ": the railway tracks have no two nodes with positions in the file");
  r.g = costruisci(r.archi, servono.size(), nodi.posizioni);
  const auto linea = linea_scelta(r, scelta);
  if (auto* e = std::get_if<errore_traccia>(&linea)) return fallita(e->uscita, e->messaggio);
  return traccia_della_linea(std::get<std::vector<osmium::Location>>(linea), nodi);
}

}  // namespace geo
