// The layer blend modes of BlendLayer. Modes 1 to 16 combine the colours of the
// two layers (the usual separable and hue/saturation formulas); the rest are
// alpha compositing operators.
#pragma once

namespace BlendMode {

enum Type : int {
    Normal = 0,
    Multiply = 1,
    ColourDodge = 2,
    ColourBurn = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Hue = 7,
    Saturation = 8,
    Difference = 9,
    Exclusion = 10,
    SoftLight = 11,
    HardLight = 12,
    Dissolve = 13,
    Overlay = 14,
    Colour = 15,
    Luminosity = 16,
    Add = 18,        // as Texture::Blender_Add
    SourceIn = 33,   // as Texture::Blender_In
    Mix = 35,        // as Texture::Blender_Mix
    DestinationIn = 36, // the destination kept where the source is: its alpha times mix(1, source alpha, o)
};

} // namespace BlendMode
