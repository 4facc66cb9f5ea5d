// The map and the plan: a point of the map (WGS 84 degrees) as a point of
// the line's plan (metres, +y the direction of the plan's first step, +x to
// its right) and back. The plan is laid flat on a transverse Mercator
// projection of scale 1 whose central meridian passes through plan point 0,
// turned so that its +y axis points along the anchor's heading.
#pragma once

namespace geo {

struct punto_piano {
  double x = 0;
  double y = 0;
};

// Plan point 0 on the map and the heading of the plan's +y axis, degrees
// clockwise from north.
struct ancora {
  double lat = 0;
  double lon = 0;
  double direzione = 0;
};

class proiezione {
 public:
  explicit proiezione(const ancora& a);
  const ancora& origine() const { return a_; }
  punto_piano al_piano(double lat, double lon) const;
  void alla_mappa(punto_piano p, double& lat, double& lon) const;

 private:
  ancora a_;
  double nord0_ = 0;  // the anchor's northing from the equator
  double seno_ = 0, coseno_ = 1;
};

}  // namespace geo
