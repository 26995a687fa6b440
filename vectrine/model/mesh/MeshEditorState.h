// What the mesh editor remembers between messages.
#pragma once

#include "model/mesh/MeshItem.h"
#include "model/mesh/MeshNet.h"

#include <QUI/TransformQuad.h>

struct CMesh_EditorState
{
    bool dragging { false };
    bool dragMoved { false };
    std::unique_ptr<CMesh_Item> hover;
    std::unique_ptr<CMesh_Item> drag;
    std::unique_ptr<CMesh_Item> feedback;
    std::unique_ptr<CMesh_Item> target;
    CPoint dragStart;
    // The net at the mouse-down, for cancelling.
    CMesh_Net saved;
    // Transform mode: the quadrilateral moves the selected junctions. Its
    // matrix counts from entering the mode, so it applies to the net as it
    // was then.
    bool transformMode { false };
    QUITransformQuad quad { 10 };
    CMesh_Net transformBase;
};
