// One card of a 3-D transition: a rectangle of picture A or B in its own plane
// z = 0, placed in space by its matrix. Coordinates are in units of half the frame
// height from the frame's centre, y upwards: the whole frame of W x H pixels is x
// from -W/H to W/H and y from -1 to 1. The camera sits at the origin looking along
// +z; a card is first put at the camera distance D and then moved by its matrix,
// and the picture plane lies at D / 4, so an unmoved whole-frame card covers the
// frame exactly.
#pragma once

#include <Quarn3D/Matrix.h>
#include <Quarn3D/Vector.h>

#include <Q2DLtPlanar.h>

#include <atltypes.h>

#include <list>

namespace QuarnAV::Compositors {

struct C3DRectFragment
{
    double left { 0 };
    double right { 0 };
    double bottom { 0 };
    double top { 0 };
    Quarn3D::Matrix matrix;
    bool fromA { false };
    float opacity { 1.0f };
    // Not drawn while it faces away from the camera.
    bool cull { true };
};

using C3DRectFragmentList = std::list<C3DRectFragment>;

// Projects a card seen from distance D onto the picture plane at nearPlane. Gives the
// card's normal and the direction from its centre to the camera, the planar
// transform from the card's flat place in the picture plane (its rectangle times
// nearPlane / D) to where it projects, and the rectangle of frame pixels the card
// shows when unmoved. False when the card is culled, has a corner at or before
// the picture plane, or projects to nothing.
bool TransformFragment(const C3DRectFragment& fragment, const CRect& frame, double distance, double nearPlane,
                       Quarn3D::Vector& normal, Quarn3D::Vector& view, Q2DLtPlanar& projection, CRect& pixels);

} // namespace QuarnAV::Compositors
