/*
 * Keeps a QuickShape's handle records and translates them between stored integers, slider numbers
 * and label text. The constructor takes the handle count and maxima from the library's kind and
 * the tracks from the class's own table; building, defaults and the sound numbers M and V then go
 * back to the library with a snapshot of the records. GetRange, GetDisplayValue and
 * SetDisplayValue each switch on the same slider type, so a change to one type has to be made in
 * all three. Free functions at the end copy a geometry and look up names and flyout positions.
 */
#include "model/objects/quickshapes/QuickShapeInfo.h"

#include "model/objects/quickshapes/file/QuickShapeFile.h"

#include <Q2DMath.h>
#include <Q2DQuickShapeHandles.h>
#include <Q2DQuickShapeKind.h>
#include <Q2DQuickShapesLibrary.h>

#include <windows.h>

#include <algorithm>
#include <climits>

namespace {

// a - b held to the int range: stored values may be anything a file held.
int HandleDifference(int a, int b)
{
    // The subtraction is done in 64 bits because int would overflow: 0 minus INT_MIN is
    // 2147483648, which is then held to 2147483647.
    const long long d = static_cast<long long>(a) - b;
    return static_cast<int>(std::clamp<long long>(d, INT_MIN, INT_MAX));
}

// The QuickShape flyout and kind list: the kind at each position.
constexpr int kQuickShapeFlyout[] = { 0, 1, 2, 3, 4, 5, 10, 28, 29, 13, 6, 30, 7, 8, 14, 9,
                            11, 12, 24, 22, 16, 15, 20, 21, 27, 17, 18, 19, 23, 26, 25 };
// The name strings must have consecutive ids in kind order, since GetKindName adds the kind to
// this one: kind 28 loads 1674.
constexpr int kFirstQuickShapeNameId = 1646;

} // namespace

// The specs pointer is kept, not copied, so the table must outlive the object; the kinds pass
// tables of static lifetime. It needs at least one row for each handle the library reports.
CQuickShapeInfo::CQuickShapeInfo(int kind, const HandleSpec* pSpecs, int nameId)
    : m_nameId(nameId), m_pKind(Q2DQuickShapesLibrary::Instance().GetToolKind(kind)), m_pSpecs(pSpecs)
{
    // Without a library kind the counts stay 0, so GetSpec answers null, GetDefault answers 0 and
    // BuildCurves appends nothing.
    if (m_pKind == nullptr)
        return;
    // The record array has four places, so a larger count from the library is cut to fit.
    m_handleCount = std::clamp(m_pKind->GetHandleCount(), 0, static_cast<int>(MaxHandles));
    m_specCount = m_handleCount;
    m_closed = m_pKind->IsClosed();
    m_fillShows = m_pKind->IsFillShown();
    // Values start at 0, not at the kind's defaults; Reset with a negative number puts the
    // defaults in.
    for (int i = 0; i < m_handleCount; ++i)
        m_handles[i] = Handle { pSpecs[i].track, m_pKind->GetSpec(i)->maximum, 0 };
}

void CQuickShapeInfo::BuildCurves(Q2DPolyPolyCurve& out) const
{
    if (m_pKind != nullptr)
        m_pKind->BuildCurves(m_designRect, GetHandles(), out);
}

// The snapshot takes all four records, including those beyond the handle count, and is built anew
// on each call, so M and V follow the latest stored values.
Q2DQuickShapeHandles CQuickShapeInfo::GetHandles() const
{
    Q2DQuickShapeHandles handles(m_pKind);
    for (int i = 0; i < MaxHandles; ++i)
        handles.Set(i, m_handles[i].value, m_handles[i].maximum);
    return handles;
}

const CQuickShapeInfo::HandleSpec* CQuickShapeInfo::GetSpec(int n) const
{
    return n >= 0 && n < m_specCount ? &m_pSpecs[n] : nullptr;
}

CQuickShapeInfo::Handle CQuickShapeInfo::GetHandle(int n) const
{
    return n >= 0 && n < MaxHandles ? m_handles[n] : Handle {};
}

void CQuickShapeInfo::SetHandle(int n, const Handle& handle)
{
    if (n >= 0 && n < MaxHandles)
        m_handles[n] = handle;
}

void CQuickShapeInfo::SetHandleValue(int n, int value)
{
    if (n >= 0 && n < MaxHandles)
        m_handles[n].value = value;
}

void CQuickShapeInfo::SetHandleMaximum(int n, int maximum)
{
    if (n >= 0 && n < MaxHandles)
        m_handles[n].maximum = maximum;
}

int CQuickShapeInfo::M(int n) const
{
    return GetHandles().M(n);
}

int CQuickShapeInfo::V(int n) const
{
    return GetHandles().V(n);
}

int CQuickShapeInfo::GetDefault(int n) const
{
    return m_pKind != nullptr ? m_pKind->GetDefault(n, GetHandles()) : 0;
}

// Each default is worked out from the handles as they stand at that moment. When all are reset, a
// later handle's default therefore sees the earlier ones already reset, which makes the ascending
// order matter. A number at or beyond the handle count changes nothing.
void CQuickShapeInfo::Reset(int n)
{
    if (n < 0) {
        for (int i = 0; i < m_handleCount; ++i)
            m_handles[i].value = GetDefault(i);
    } else if (n < m_handleCount) {
        m_handles[n].value = GetDefault(n);
    }
}

void CQuickShapeInfo::GetHandleName(CString& out, int n) const
{
    out.Empty();
    if (const HandleSpec* pSpec = GetSpec(n))
        out.LoadString(pSpec->nameId);
}

void CQuickShapeInfo::Label(CString& out, int n, const CString& valueText) const
{
    GetHandleName(out, n);
    out += valueText;
}

int CQuickShapeInfo::GetDisplayUnit(int n) const
{
    const HandleSpec* pSpec = GetSpec(n);
    return pSpec != nullptr ? pSpec->displayUnit : QCUnit::Number;
}

// The upper end comes from M, the maximum that building uses, rather than from the raw record. A
// handle without a table row gets a plain range from 0 to that maximum.
void CQuickShapeInfo::GetRange(int n, QCUnit& minimum, QCUnit& maximum) const
{
    const HandleSpec* pSpec = GetSpec(n);
    const int top = M(n);
    if (pSpec == nullptr) {
        minimum.SetValue(0);
        maximum.SetValue(top);
        return;
    }
    const int unit = pSpec->displayUnit;
    switch (pSpec->slider) {
    case CQuickShapeInfo::Slider::Percent:
    case CQuickShapeInfo::Slider::PercentRounded:
    case CQuickShapeInfo::Slider::PercentRaw:
    case CQuickShapeInfo::Slider::PercentInverse:
    case CQuickShapeInfo::Slider::PercentInverseExact:
        minimum.SetValue(0, unit);
        maximum.SetValue(100, unit);
        break;
    case CQuickShapeInfo::Slider::PlainRanged:
        minimum.SetValue(0, unit);
        maximum.SetValue(top, unit);
        break;
    case CQuickShapeInfo::Slider::Offset:
        minimum.SetValue(pSpec->offset, unit);
        maximum.SetValue(static_cast<double>(top) + pSpec->offset, unit);
        break;
    case CQuickShapeInfo::Slider::AngleLeftOutRange:
        minimum.SetValue(0, QCUnit::DocUnits);
        maximum.SetValue(top, QCUnit::DocUnits);
        break;
    case CQuickShapeInfo::Slider::Twist:
        minimum.SetValue(-9000, QCUnit::DocUnits);
        maximum.SetValue(static_cast<double>(top) - 9000, QCUnit::DocUnits);
        break;
    case CQuickShapeInfo::Slider::Sides:
        // More stored value means fewer sides, so the minimum comes from the top: a maximum of 18
        // gives 60 / 20 = 3 sides, and value 0 gives 60 / 2 = 30.
        minimum.SetValue(MulDiv(60, 1, top + 2), unit);
        maximum.SetValue(30, unit);
        break;
    case CQuickShapeInfo::Slider::Peaks:
        minimum.SetValue(1, unit);
        maximum.SetValue(top / 2 + 1, unit);
        break;
    case CQuickShapeInfo::Slider::Turns:
        minimum.SetValue(0, unit);
        maximum.SetValue(top * (1.0f / 36000.0f), unit);
        break;
    case CQuickShapeInfo::Slider::CornerRadius:
        minimum.SetValue(-100, unit);
        maximum.SetValue(100, unit);
        break;
    case CQuickShapeInfo::Slider::Plain:
    case CQuickShapeInfo::Slider::Angle:
    case CQuickShapeInfo::Slider::AngleLeftOut:
        minimum.SetValue(0);
        maximum.SetValue(top);
        break;
    }
}

// Reads the raw stored value, which may lie outside the range, but scales it by the sound maximum
// from M.
void CQuickShapeInfo::GetDisplayValue(int n, QCUnit& out) const
{
    const HandleSpec* pSpec = GetSpec(n);
    const int v = GetHandle(n).value;
    if (pSpec == nullptr) {
        out.SetValue(v);
        return;
    }
    const int top = M(n);
    const int unit = pSpec->displayUnit;
    switch (pSpec->slider) {
    case CQuickShapeInfo::Slider::Percent:
    case CQuickShapeInfo::Slider::PercentRounded:
    case CQuickShapeInfo::Slider::PercentRaw:
        out.SetValue(MulDiv(v, 100, top), unit);
        break;
    case CQuickShapeInfo::Slider::PercentInverse:
    case CQuickShapeInfo::Slider::PercentInverseExact:
        out.SetValue(MulDiv(HandleDifference(top, v), 100, top), unit);
        break;
    case CQuickShapeInfo::Slider::Plain:
    case CQuickShapeInfo::Slider::Angle:
        out.SetValue(v);
        break;
    case CQuickShapeInfo::Slider::PlainRanged:
        out.SetValue(v, unit);
        break;
    case CQuickShapeInfo::Slider::Offset:
        out.SetValue(static_cast<double>(v) + pSpec->offset, unit);
        break;
    case CQuickShapeInfo::Slider::AngleLeftOut:
    case CQuickShapeInfo::Slider::AngleLeftOutRange:
        // The slider shows what the angle leaves over: with a maximum of 36000, a stored 9000
        // shows as 27000 hundredths.
        out.SetValue(HandleDifference(top, v), QCUnit::DocUnits);
        break;
    case CQuickShapeInfo::Slider::Twist:
        out.SetValue(static_cast<double>(v) - 9000, QCUnit::DocUnits);
        break;
    case CQuickShapeInfo::Slider::Sides:
        // Subtracting -2 adds 2 without overflow near INT_MAX; a stored 8 shows as 60 / 10 = 6
        // sides.
        out.SetValue(MulDiv(60, 1, HandleDifference(v, -2)), unit);
        break;
    case CQuickShapeInfo::Slider::Peaks:
        // Integer division pairs the values: 6 and 7 both show 4 peaks, and setting 4 again stores
        // 6.
        out.SetValue(v / 2 + 1, unit);
        break;
    case CQuickShapeInfo::Slider::Turns:
        out.SetValue(v * (1.0f / 36000.0f), unit);
        break;
    case CQuickShapeInfo::Slider::CornerRadius:
        // The middle shows as 0. With a maximum of 1000, a stored 0 shows as 100 and a stored 1000
        // as -100.
        out.SetValue(HandleDifference(top / 2, v) * 0.2, unit);
        break;
    }
}

// Inverts GetDisplayValue for each slider type. The result is not held to the range from GetRange;
// V later gives the value that building uses.
void CQuickShapeInfo::SetDisplayValue(int n, const QCUnit& value)
{
    const HandleSpec* pSpec = GetSpec(n);
    if (pSpec == nullptr) {
        SetHandleValue(n, Q2DRound(value.GetValue()));
        return;
    }
    // These two types are shown without a unit, so the number is read back without one; asking for
    // the display unit could convert it.
    const bool valuesOnly = pSpec->slider == CQuickShapeInfo::Slider::Plain || pSpec->slider == CQuickShapeInfo::Slider::Angle;
    const double x = valuesOnly ? value.GetValue() : value.GetValue(pSpec->displayUnit);
    const double top = M(n);
    int v = 0;
    switch (pSpec->slider) {
    case CQuickShapeInfo::Slider::Percent:
        // Tenths of a percent suit a maximum of 1000: 25 percent stores 250, which shows as 25
        // again.
        v = Q2DRound(x * 10);
        break;
    case CQuickShapeInfo::Slider::PercentRounded:
        v = HandleDifference(Q2DRound(x), 0) * 10;
        break;
    case CQuickShapeInfo::Slider::PercentRaw:
    case CQuickShapeInfo::Slider::Plain:
    case CQuickShapeInfo::Slider::PlainRanged:
        v = Q2DRound(x);
        break;
    case CQuickShapeInfo::Slider::PercentInverse:
        v = Q2DRound(top - x * 10);
        break;
    case CQuickShapeInfo::Slider::PercentInverseExact:
        v = HandleDifference(static_cast<int>(top), Q2DRound(x * 10));
        break;
    case CQuickShapeInfo::Slider::Offset:
        v = Q2DRound(x - pSpec->offset);
        break;
    case CQuickShapeInfo::Slider::Angle:
        // The slider shows and ranges over the stored hundredths; a value it
        // gives back is stored as it is, so that a shown value set again
        // (undo, redo) changes nothing.
        v = Q2DRound(x);
        break;
    case CQuickShapeInfo::Slider::AngleLeftOut:
    case CQuickShapeInfo::Slider::AngleLeftOutRange:
        v = Q2DRound(top - x * 100);
        break;
    case CQuickShapeInfo::Slider::Twist:
        // The number is rounded to a whole one before scaling, so 45 stores 13500, which shows as
        // 4500 hundredths.
        v = Q2DRound(static_cast<double>(Q2DRound(x)) * 100 + 9000);
        break;
    case CQuickShapeInfo::Slider::Sides:
        // The test keeps a zero from dividing; it stores 0, which shows as 30 sides.
        v = x != 0 ? Q2DRound(60 / x - 2) : 0;
        break;
    case CQuickShapeInfo::Slider::Peaks:
        v = Q2DRound((x - 1) * 2);
        break;
    case CQuickShapeInfo::Slider::Turns:
        v = Q2DRound(x * 36000);
        break;
    case CQuickShapeInfo::Slider::CornerRadius:
        v = HandleDifference(static_cast<int>(top) / 2, Q2DRound(x * 5));
        break;
    }
    SetHandleValue(n, v);
}

// The records are copied raw, so values outside the range survive in the copy. The caller owns the
// result, and a null from CreateNew is passed on.
CQuickShapeInfo* CloneGeometry(const CQuickShapeInfo& source)
{
    CQuickShapeInfo* pCopy = source.CreateNew();
    if (pCopy == nullptr)
        return nullptr;
    for (int i = 0; i < source.GetHandleCount(); ++i)
        pCopy->SetHandle(i, source.GetHandle(i));
    pCopy->SetSize(source.GetWidth(), source.GetHeight());
    pCopy->SetDesignRect(source.GetDesignRect());
    return pCopy;
}

void GetKindName(CString& out, int kind)
{
    out.Empty();
    if (kind >= 0 && kind <= 30)
        out.LoadString(kFirstQuickShapeNameId + kind);
    else if (kind >= 31 && kind <= 36)
        out = CQuickShapeFile::GetFileShapeName(kind - 31);
}

// The table holds each kind from 0 to 30 once, so this search and GetFlyoutKind undo each other:
// kind 28 is at position 7. File shapes are not in it and give -1.
int GetKindFlyoutPosition(int kind)
{
    for (int i = 0; i < static_cast<int>(std::size(kQuickShapeFlyout)); ++i)
        if (kQuickShapeFlyout[i] == kind)
            return i;
    return -1;
}

int GetFlyoutKind(int position)
{
    return position >= 0 && position < static_cast<int>(std::size(kQuickShapeFlyout)) ? kQuickShapeFlyout[position] : -1;
}
