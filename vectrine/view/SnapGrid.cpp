/*
 * Holds the settings of a snap grid and moves them to and from an archive. Assignment, defaults
 * and serialization cover the same stored fields, so a new stored field has to be added to each of
 * them.
 */
#include "view/SnapGrid.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CSnapGrid, CObject, 1)

namespace {

constexpr int kSchema = 1;

} // namespace

CSnapGrid::CSnapGrid()
{
    SetDefaults();
}

// The view-only settings keep their initial values here, since the assignment leaves them out.
CSnapGrid::CSnapGrid(const CSnapGrid& other) : CObject(), CConfigurableFromRegistry()
{
    *this = other;
}

CSnapGrid& CSnapGrid::operator=(const CSnapGrid& other)
{
    for (int axis : { Horizontal, Vertical }) {
        m_nOrigin[axis] = other.m_nOrigin[axis];
        m_fSpacing[axis] = other.m_fSpacing[axis];
    }
    m_bVisible = other.m_bVisible;
    m_dwStyle = other.m_dwStyle;
    m_colour = other.m_colour;
    return *this;
}

CString CSnapGrid::GetKeyName() const
{
    return L"Preferences";
}

CString CSnapGrid::GetValueName() const
{
    return L"Snap Grid";
}

void CSnapGrid::SetDefaults()
{
    // A quarter-inch grid from the page's corner, drawn in light blue.
    for (int axis : { Horizontal, Vertical }) {
        m_nOrigin[axis] = 0;
        m_fSpacing[axis] = 18000.0f;
    }
    m_bVisible = TRUE;
    m_dwStyle = 0;
    m_colour = RGB(128, 192, 255);
}

void CSnapGrid::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kSchema, kSchema);
    // Reading and writing share this sequence, so its order is the stored format.
    for (int axis : { Horizontal, Vertical }) {
        QCFF::Serialize(ar, m_nOrigin[axis]);
        QCFF::Serialize(ar, m_fSpacing[axis]);
    }
    QCFF::SerializeAsBool(ar, m_bVisible);
    QCFF::Serialize(ar, m_dwStyle);
    QCFF::Serialize(ar, m_colour);
}
