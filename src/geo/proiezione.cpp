/*
 * Converts map degrees to plan metres and back through one shared WGS 84 transverse Mercator
 * projection of scale 1. The constructor stores the anchor's northing and the sine and cosine of
 * its heading. Each conversion projects about the anchor's meridian, shifts by that northing and
 * rotates.
 */
#include "geo/proiezione.hpp"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <cmath>
#include <numbers>

namespace geo {
namespace {

const GeographicLib::TransverseMercator& mercatore() {
  static const GeographicLib::TransverseMercator tm(GeographicLib::Constants::WGS84_a(),
                                                    GeographicLib::Constants::WGS84_f(), 1.0);
  return tm;
}

}  // namespace

proiezione::proiezione(const ancora& a) : a_(a) {
  double est = 0;
  mercatore().Forward(a.lon, a.lat, a.lon, est, nord0_);
  const double h = a.direzione * std::numbers::pi / 180.0;
  seno_ = std::sin(h);
  coseno_ = std::cos(h);
}

punto_piano proiezione::al_piano(double lat, double lon) const {
  double est = 0, nord = 0;
  mercatore().Forward(a_.lon, lat, lon, est, nord);
  nord -= nord0_;
  // With a heading of 90°, a point 10 m east (est 10, nord 0) becomes (0, 10), straight along +y.
  return {est * coseno_ - nord * seno_, est * seno_ + nord * coseno_};
}

void proiezione::alla_mappa(punto_piano p, double& lat, double& lon) const {
  const double est = p.x * coseno_ + p.y * seno_;
  const double nord = -p.x * seno_ + p.y * coseno_;
  mercatore().Reverse(a_.lon, est, nord + nord0_, lat, lon);
}

}  // namespace geo
