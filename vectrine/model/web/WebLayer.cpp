/*
 * Draws the slicing grid over a spread's web objects and snaps coordinates and rectangles to it.
 * The generator holds the shared state: an area, the input slices and the layout built from them.
 * The area has to come first, then the slices, then the layout, since slices are stored as
 * fractions of the area. Rendering reads the last layout built, while snapping during an edit
 * takes one slice out, rebuilds, snaps and puts it back.
 */
#include "model/web/WebLayer.h"

#include "model/web/HTMLGenerator.h"
#include "model/document/PenLines.h"
#include "model/document/Spread.h"
#include "model/web/WebObjectVisitor.h"
#include "model/objects/ImageSliceDo.h"
#include "model/objects/ObjectVisitor.h"

#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnUiGdi/StdObj.h>

#include <windows.h>

#include <vector>

const wchar_t CWebLayer::kName[] = L"__Vectrine_Web_Layer__";

CWebLayer::CWebLayer() : CLayer(CString(kName)), m_pGenerator(new CHTMLGenerator)
{
}

CWebLayer::~CWebLayer() = default;

void CWebLayer::Accept(CObjectVisitor& visitor)
{
    visitor.VisitWebLayer(this);
}

void CWebLayer::Render(QuarnGDI::CRenderContextStack& stack)
{
    if (stack.GetDrawMode() != 0 || !HasFlag(FlagVisible))
        return;
    CLayer::Render(stack);
    const int cells = m_pGenerator->GetCellCount();
    if (cells < 2)
        return;
    std::vector<CPoint> lines;
    lines.reserve(static_cast<size_t>(cells) * 8);
    const CPoint origin = m_pGenerator->GetArea().TopLeft();
    for (int i = 0; i < cells; ++i) {
        // Cells count from the area's top left, and the layout is built at the spread's own width
        // and height, so adding the origin is the only conversion needed.
        const CRect r = m_pGenerator->GetSliceRect(i) + origin;
        const CPoint corners[] = { r.TopLeft(), CPoint(r.right, r.top), r.BottomRight(), CPoint(r.left, r.bottom) };
        for (int edge = 0; edge < 4; ++edge) {
            lines.push_back(corners[edge]);
            lines.push_back(corners[(edge + 1) % 4]);
        }
    }
    DrawPenLines(stack, QuarnUiGdi_StdObj::GetBluePen(), lines.data(), static_cast<int>(lines.size() / 2));
}

CRect CWebLayer::GetSpreadBounds() const
{
    return GetSpread() != nullptr ? GetSpread()->GetBounds() : CRect(0, 0, 0, 0);
}

template <class Snap> auto CWebLayer::SnapAround(CImageSliceDo* pEditing, Snap snap)
{
    const CRect bounds = GetSpreadBounds();
    // RemoveSlice compares fractions of the area, so the area has to be current before it runs.
    m_pGenerator->SetArea(bounds);
    if (pEditing != nullptr) {
        m_pGenerator->RemoveSlice(GetSpread(), pEditing);
        m_pGenerator->BuildLayout(bounds.Width(), bounds.Height());
    }
    const int tolerance = GetKeyState(VK_MENU) < 0 ? kFineSnapTolerance : kSnapTolerance;
    const auto result = snap(tolerance);
    if (pEditing != nullptr) {
        m_pGenerator->AddSlice(GetSpread(), pEditing);
        m_pGenerator->BuildLayout(bounds.Width(), bounds.Height());
    }
    return result;
}

// The grid counts from the spread's top left; a negative answer of the
// generator means no line is near.
int CWebLayer::SnapCoordinate(int& coordinate, bool vertical, CImageSliceDo* pEditing)
{
    return SnapAround(pEditing, [&](int tolerance) {
        const int origin = vertical ? m_pGenerator->GetArea().left : m_pGenerator->GetArea().top;
        int value = coordinate - origin;
        // The generator answers 0 when no layout is built, which would pass for a hit, so the
        // segment list is checked first. With an origin of 1000 and a line at 4200, a coordinate
        // of 5000 becomes 4000, snaps to 4200 and returns 5200.
        if (m_pGenerator->GetVerticalSegments().empty() || m_pGenerator->SnapCoordinate(value, !vertical, tolerance) < 0)
            return -1;
        coordinate = value + origin;
        return coordinate;
    });
}

bool CWebLayer::SnapRect(CRect& rect, CImageSliceDo* pEditing)
{
    return SnapAround(pEditing, [&](int tolerance) {
        const CPoint origin = m_pGenerator->GetArea().TopLeft();
        CRect moved = rect - origin;
        m_pGenerator->SnapRect(moved, tolerance, tolerance);
        moved += origin;
        const bool changed = moved != rect;
        rect = moved;
        return changed;
    });
}

void CWebLayer::RebuildSlices()
{
    // Clear also drops the area, so the area is set after it and before the visitor adds slices.
    m_pGenerator->Clear();
    const CRect bounds = GetSpreadBounds();
    m_pGenerator->SetArea(bounds);
    CImageSliceAddVisitor collect(*m_pGenerator, GetSpread());
    Accept(collect);
    m_pGenerator->BuildLayout(bounds.Width(), bounds.Height());
}
