// The mesh of the program's older mesh fills: the fill mesh with a value of
// its own after it, written as 11 and not read.
#pragma once

#include "model/mesh/FillMesh.h"

class CVectrineMesh : public CFillMesh
{
    DECLARE_SERIAL(CVectrineMesh)
public:
    CVectrineMesh() = default;

    void Serialize(CArchive& ar) override;
};
