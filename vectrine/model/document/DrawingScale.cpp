/*
 * Keeps a page length and a world length, each with a unit, and derives the drawing's scale from
 * them. The page value counts page units while the world value is in document units, so the two
 * must be brought to inches before they are compared. Loading, SetUnit and SetDefaults all end
 * with a page value of 1. Only Serialize checks the values; callers of Set must themselves give
 * length units and a page value other than zero.
 */
#include "model/document/DrawingScale.h"

#include "model/units/Measure.h"
#include "model/units/UnitIndex.h"

#include <Common/FF.h>

#include <cmath>
#include <utility>

IMPLEMENT_SERIAL(CDrawingScale, CObject, VERSIONABLE_SCHEMA | 11)

namespace {

// Units per inch of a length unit of the units table.
double UnitsPerInch(int unit)
{
    return GetUnitFactor(unit);
}

bool IsScaleUnit(int unit)
{
    // The order matters: the unit's factor is asked for only once the code is known to be a length
    // unit.
    return unit >= 0 && IsLengthUnit(unit) && GetUnitFactor(unit) > 0.0;
}

} // namespace

CDrawingScale::CDrawingScale()
{
    SetDefaults();
}

CDrawingScale::CDrawingScale(const CDrawingScale& other)
    : CObject(), CConfigurableFromRegistry(other), m_nPageUnit(other.m_nPageUnit), m_nWorldUnit(other.m_nWorldUnit),
      m_dPageValue(other.m_dPageValue), m_dWorldValue(other.m_dWorldValue)
{
}

// The parameter is already a copy, so swapping with it also works for self-assignment.
CDrawingScale& CDrawingScale::operator=(CDrawingScale other)
{
    Swap(other);
    return *this;
}

void CDrawingScale::Swap(CDrawingScale& other) noexcept
{
    std::swap(m_nPageUnit, other.m_nPageUnit);
    std::swap(m_nWorldUnit, other.m_nWorldUnit);
    std::swap(m_dPageValue, other.m_dPageValue);
    std::swap(m_dWorldValue, other.m_dWorldValue);
}

bool CDrawingScale::operator==(const CDrawingScale& other) const
{
    return m_nPageUnit == other.m_nPageUnit && m_nWorldUnit == other.m_nWorldUnit &&
           m_dPageValue == other.m_dPageValue && m_dWorldValue == other.m_dWorldValue;
}

void CDrawingScale::Set(int pageUnit, double pageValue, int worldUnit, double worldValue)
{
    m_nPageUnit = pageUnit;
    m_dPageValue = pageValue;
    m_nWorldUnit = worldUnit;
    m_dWorldValue = worldValue;
}

double CDrawingScale::GetScale() const
{
    // World inches over page inches. With 72000 document units and one page unit to the inch, a
    // page value of 1 and a world value of 720000 give 10.
    return m_dWorldValue * UnitsPerInch(m_nPageUnit) / (GetUnitsPerInch() * m_dPageValue);
}

void CDrawingScale::SetUnit(int unit)
{
    m_nPageUnit = m_nWorldUnit = unit;
    m_dPageValue = 1.0;
    // One unit expressed in document units: for centimetres, 72000 / 2.54 is about 28346.5, which
    // GetScale turns back into 1.
    m_dWorldValue = GetUnitsPerInch() / UnitsPerInch(unit);
}

void CDrawingScale::Normalise()
{
    // Read before the page value is overwritten, since GetScale divides by it. A page value of 2
    // with a world value of 144000 becomes 1 with 72000.
    const double scale = GetScale();
    m_dPageValue = 1.0;
    m_dWorldValue = GetUnitsPerInch() * scale / UnitsPerInch(m_nPageUnit);
}

bool CDrawingScale::IsScaled() const
{
    // The scale comes out of a product and a quotient of doubles: a 1:1
    // scale in centimetres is 1 only to within rounding.
    return !(m_nPageUnit == m_nWorldUnit && std::abs(GetScale() - 1.0) < 1e-9);
}

void CDrawingScale::GetPageUnitAndRatio(int& unitIndex, double& ratio) const
{
    unitIndex = UnitCodeToUnitIndex(m_nPageUnit);
    ratio = 1.0;
}

void CDrawingScale::GetScaleUnitAndRatio(int& unitIndex, double& ratio) const
{
    unitIndex = UnitCodeToUnitIndex(m_nWorldUnit);
    ratio = GetScale();
}

void CDrawingScale::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 11);
    if (ar.IsStoring()) {
        QCFF::Serialize(ar, m_dPageValue);
        QCFF::Serialize(ar, m_nPageUnit);
        QCFF::Serialize(ar, m_dWorldValue);
        QCFF::Serialize(ar, m_nWorldUnit);
        return;
    }
    // Values are read into a copy and swapped in at the end, so a refused record leaves the
    // present scale unchanged.
    CDrawingScale read(*this);
    QCFF::Serialize(ar, read.m_dPageValue);
    QCFF::Serialize(ar, read.m_nPageUnit);
    QCFF::Serialize(ar, read.m_dWorldValue);
    QCFF::Serialize(ar, read.m_nWorldUnit);
    // A scale must be a finite positive ratio of two length units; anything
    // else would divide by zero or look past the units table.
    const bool sane = IsScaleUnit(read.m_nPageUnit) && IsScaleUnit(read.m_nWorldUnit) &&
                      std::isfinite(read.m_dPageValue) && std::isfinite(read.m_dWorldValue) &&
                      read.m_dPageValue > 0.0 && read.m_dWorldValue > 0.0;
    if (!sane)
        AfxThrowArchiveException(CArchiveException::genericException);
    if (schema == 10)
        read.m_dWorldValue *= 50.0;  // stored in 1/1440 inch
    // Comes after the schema 10 conversion, because it computes the new world value from the
    // converted one.
    read.Normalise();
    Swap(read);
}

CString CDrawingScale::GetKeyName() const
{
    return L"Drawing Scale";
}

CString CDrawingScale::GetValueName() const
{
    return L"Drawing Scale";
}

CRuntimeClass* CDrawingScale::GetSerialClass() const
{
    return RUNTIME_CLASS(CDrawingScale);
}

void CDrawingScale::SetDefaults()
{
    m_nPageUnit = m_nWorldUnit = kUnitInches;
    m_dPageValue = 1.0;
    m_dWorldValue = 72000.0;
    Normalise();
}
