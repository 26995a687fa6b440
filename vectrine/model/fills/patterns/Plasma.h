// The plasma pattern: seeded midpoint-displacement noise on a square that
// wraps at its edges, drawn from the original runtime's 15-bit generator so
// that a stored seed gives the same pattern everywhere. Each call keeps its
// own generator state; calls on different threads do not meet.
#pragma once

#include <afx.h>
#include <atltypes.h>

namespace Kernel {
class CBaseBitmap;
}

// Patterns larger than this side are not drawn.
constexpr int kMaxPlasmaResolution = 4096;

// Values 1..255 into the W x H bytes (row-major, no padding); cells the
// subdivision never reaches stay 0.
void GeneratePlasma(BYTE* cells, int width, int height, int seed, int roughness);
// The same noise mapped to levels from start towards end; equal levels give
// a flat pattern.
void GeneratePlasmaLevels(BYTE* cells, int width, int height, int seed, int roughness, BYTE start, BYTE end);
// Both forms into the first byte of each pixel of an 8-bit square bitmap.
void GeneratePlasma(Kernel::CBaseBitmap* bitmap, int seed, int roughness);
void GeneratePlasmaLevels(Kernel::CBaseBitmap* bitmap, int seed, int roughness, BYTE start, BYTE end);

// A resolution x resolution pattern laid over the target as a tile: its
// centre at points[0], right-middle at points[1], top-middle at points[2].
// A 32-bit target takes the pattern coloured through the stops; an 8-bit
// target takes levels between the low bytes of the first two colours.
void RenderPlasma(Kernel::CBaseBitmap* target, int seed, int roughness, const CPoint* points, const COLORREF* colours,
                  const int* positions, int count, bool inverted, int resolution);
