// Forward declarations of the raster library, for headers that only pass its
// types on.
#pragma once

namespace Kernel {
class CBaseBitmap;
}

class Q2DLtPlanar;

namespace Texture {
enum Blender : int;
enum Sampler : int;
}

namespace BlendMode {
enum Type : int;
}
