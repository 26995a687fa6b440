/*
 * Tells whether a path is an axis-aligned rectangle once transformed, and computes the box around
 * a transformed path. The rectangle test works on transformed corners, so a quarter turn still
 * passes, and takes its result from the box computation.
 */
#include <PdfImport/Types.h>

#include <algorithm>
#include <cmath>

namespace QuarnPdfImport {

bool CPath::GetRect(const CMatrix& m, CRect& rect) const {
  if (subpaths.size() != 1)
    return false;
  const CSubpath& sp = subpaths[0];
  std::vector<CPoint> pts{sp.start};
  for (const auto& seg : sp.segments) {
    if (seg.curve)
      return false;
    pts.push_back(seg.to);
  }
  // A closing segment back to the start may be there or not.
  if (pts.size() == 5 && pts[4].x == pts[0].x && pts[4].y == pts[0].y)
    pts.pop_back();
  if (pts.size() != 4)
    return false;
  for (auto& p : pts)
    m.Apply(p.x, p.y, p.x, p.y);
  const double eps = 1e-6;
  // The tolerance grows with the coordinates: two values near 500 may differ by about 0.001.
  auto same = [eps](double a, double b) { return std::fabs(a - b) <= eps * std::max(1.0, std::fabs(a) + std::fabs(b)); };
  // Edges alternate horizontal and vertical, starting either way.
  for (int first = 0; first < 2; ++first) {
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
      const CPoint& p = pts[i];
      const CPoint& q = pts[(i + 1) % 4];
      ok = ((i + first) % 2 == 0) ? same(p.y, q.y) : same(p.x, q.x);
    }
    if (ok) {
      // Written only on success; every false return leaves the caller's rect untouched.
      rect = Bounds(m);
      return true;
    }
  }
  return false;
}

CRect CPath::Bounds(const CMatrix& m) const {
  // The first point seeds the box, so the origin is not drawn in.
  bool any = false;
  CRect r;
  auto add = [&](const CPoint& p) {
    double x, y;
    m.Apply(p.x, p.y, x, y);
    if (!any) {
      r = {x, y, x, y};
      any = true;
    } else {
      r.left = std::min(r.left, x);
      r.top = std::min(r.top, y);
      r.right = std::max(r.right, x);
      r.bottom = std::max(r.bottom, y);
    }
  };
  for (const auto& sp : subpaths) {
    add(sp.start);
    for (const auto& seg : sp.segments) {
      if (seg.curve) {
        // Control points count too, so the box can exceed the curve itself.
        add(seg.c1);
        add(seg.c2);
      }
      add(seg.to);
    }
  }
  return r;
}

}  // namespace QuarnPdfImport
