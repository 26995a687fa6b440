/*
 * Owns one optional mesh and keeps its nodes in step with the mesh rectangle. Nodes are held as
 * fractions of that rectangle, so changing the rectangle alone carries them along, while keeping
 * them in place or turning them needs a matrix applied to the nodes. A fill without a mesh is
 * valid: it paints nothing and visits no colours.
 */
#include "model/fills/WinDEFillMesh.h"

#include "model/base/LtBase.h"
#include "model/mesh/FillMesh.h"

#include <Q2DMatrix3x3.h>
#include <afxarchive.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(WinDEFillMesh, WinDEFill, VERSIONABLE_SCHEMA | 10)

namespace {

// The unit square onto the rectangle: scale by its size, then move to its
// top-left.
Q2DMatrix3x3 UnitToRect(const CRect& rect)
{
    // With left 10 and width 200, a unit x of 0.5 lands on 0.5 * 200 + 10 = 110.
    return Q2DMatrix3x3(rect.Width(), 0, rect.left, 0, rect.Height(), rect.top);
}

Q2DMatrix3x3 MatrixOf(const CLtBase& map)
{
    return Q2DMatrix3x3(map.GetXX(), map.GetXY(), map.GetXOffset(), map.GetYX(), map.GetYY(), map.GetYOffset());
}

} // namespace

WinDEFillMesh::~WinDEFillMesh()
{
    delete m_mesh;
}

void WinDEFillMesh::SetMesh(CFillMesh* mesh)
{
    // Setting the mesh already held must not delete it.
    if (mesh == m_mesh)
        return;
    delete m_mesh;
    m_mesh = mesh;
}

void WinDEFillMesh::Serialize(CArchive& ar)
{
    WinDEFill::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_mesh);
        return;
    }
    // The old mesh goes first, so an archive that holds null leaves the fill without one.
    SetMesh(nullptr);
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CFillMesh));
    if (!object)
        return;
    auto* mesh = static_cast<CFillMesh*>(object);
    if (mesh->AdoptFromArchive()) {
        m_mesh = mesh;
    } else {
        // Named twice by a damaged archive: this fill gets its own copy.
        m_mesh = new CFillMesh;
        m_mesh->CopyFrom(*mesh);
    }
}

void WinDEFillMesh::SetMeshRect(const CRect& rect)
{
    if (m_mesh)
        m_mesh->SetRect(rect);
}

bool WinDEFillMesh::RemapMeshRect(const CRect& rect)
{
    if (!m_mesh)
        return false;
    const CRect old = m_mesh->GetRect();
    if (rect == old)
        return true;
    m_mesh->SetRect(rect);
    // An empty rectangle has no inverse mapping, so it is stored and the nodes keep their
    // fractions.
    if (rect.Width() == 0 || rect.Height() == 0)
        return false;
    Q2DMatrix3x3 toUnit = UnitToRect(rect);
    if (!toUnit.Invert(1e-10))
        return false;
    // The right-hand matrix applies first: old fraction to holder space, then to a fraction of the
    // new rectangle. Going from 0..100 to 0..200, a node at 0.5 sits at 50 and becomes 0.25.
    m_mesh->Transform(toUnit * UnitToRect(old));
    return false;
}

void WinDEFillMesh::Transform(const CLtBase& map)
{
    if (!m_mesh)
        return;
    const CRect old = m_mesh->GetRect();
    // The right and bottom edges lie one past the last unit, so that unit is mapped and the one is
    // added back afterwards. Doubling 0..101 maps 0..100 to 0..200 and gives 0..201.
    const CRect inner(old.left, old.top, old.right - 1, old.bottom - 1);
    const CRect mapped = map.TransformRect(inner);
    // A mirroring or turning map can swap the sides, so they are put back in order.
    CRect moved(std::min(mapped.left, mapped.right), std::min(mapped.top, mapped.bottom),
                std::max(mapped.left, mapped.right) + 1, std::max(mapped.top, mapped.bottom) + 1);
    if (moved.Width() != 0 && moved.Height() != 0) {
        const double tolerance = 1e-6;
        const bool scaleAndMove = std::fabs(map.GetXY()) < tolerance && std::fabs(map.GetYX()) < tolerance &&
                                  map.GetXX() > 0 && map.GetYY() > 0;
        // Under a positive scale and move the fractions stay as they are; otherwise they go
        // through the old rectangle and the map into the new one.
        if (!scaleAndMove) {
            Q2DMatrix3x3 toUnit = UnitToRect(moved);
            if (toUnit.Invert(1e-10))
                m_mesh->Transform(toUnit * MatrixOf(map) * UnitToRect(old));
        }
    }
    m_mesh->SetRect(moved);
}

void WinDEFillMesh::Render(Kernel::CBaseBitmap* bitmap, bool, bool, bool)
{
    if (!m_mesh || !bitmap)
        return;
    const LONG quality = m_mesh->GetQuality();
    m_mesh->SetQuality(8);
    m_mesh->Draw(bitmap, m_mesh->GetRect());
    // The quality belongs to the mesh, so its own value is put back after drawing.
    m_mesh->SetQuality(quality);
}

void WinDEFillMesh::CopyFrom(const WinDEFill& other)
{
    WinDEFill::CopyFrom(other);
    const auto* mesh = dynamic_cast<const WinDEFillMesh*>(&other);
    if (!mesh || mesh == this)
        return;
    CFillMesh* copy = nullptr;
    if (mesh->m_mesh) {
        copy = new CFillMesh;
        copy->CopyFrom(*mesh->m_mesh);
    }
    // A source without a mesh clears this one too.
    SetMesh(copy);
}

bool WinDEFillMesh::IsEqual(const WinDEFill& other) const
{
    const auto* mesh = dynamic_cast<const WinDEFillMesh*>(&other);
    if (!mesh || other.GetKind() != FillKind_Mesh)
        return false;
    // Two fills without a mesh are equal; one with and one without are not.
    if (!m_mesh || !mesh->m_mesh)
        return !m_mesh && !mesh->m_mesh;
    return m_mesh->IsEqual(*mesh->m_mesh);
}

bool WinDEFillMesh::ForEachColour(const ColourVisitor& visitor)
{
    return !m_mesh || m_mesh->ForEachColour(visitor);
}
