// The plan's own arithmetic for one point: the step it takes from the two
// points before it, straight or turned. The plan (model/tracciato.cpp)
// computes every curved point with it, and the fit of a line to a real
// track simulates the plan with it, metre by metre.
#pragma once

namespace model {

// The last two points of the plan, where its next step starts.
struct coda_piano {
  double x2 = 0, y2 = 0, x1 = 0, y1 = 1;  // point j − 2 and point j − 1
};
// Point j from the two before it: the step (the difference of the two) taken
// again, straight, or turned by `k` when `curvo`; its length is never brought
// back to one. The plan's own arithmetic: the plan computes every curved
// point with it, and a straight point the same way (x1 + (x1 − x2)).
inline void punto_successivo(coda_piano& c, double k, bool curvo) {
  const double dx = c.x1 - c.x2, dy = c.y1 - c.y2;
  const double x = curvo ? c.x1 + (dx + k * dy) : c.x1 + dx;
  const double y = curvo ? c.y1 + (dy - k * dx) : c.y1 + dy;
  c.x2 = c.x1;
  c.y2 = c.y1;
  c.x1 = x;
  c.y1 = y;
}

}  // namespace model
