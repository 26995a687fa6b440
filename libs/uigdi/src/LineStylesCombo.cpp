/*
 * An owner-drawn combo box of line styles, or of line ends when its mask has PartStart or PartEnd.
 * AddStyles or AddLineEnds fills it; the styles are owned by m_styles and each entry's item data
 * holds an index into that vector. SetCurStyle selects the entry that matches a given style and
 * falls back on a single custom entry, and DrawItem paints a sample of the style.
 */
#include <QuarnUiGdi/LineStylesCombo.h>

#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CLineStylesCombo, CComboBox)

namespace {

// The ready-made dash patterns, in document units (dash, gap, ...).
struct Preset {
    int id;
    const wchar_t* name;
    // Dash and gap lengths in turn, starting with a dash; empty for a solid line.
    std::vector<double> dashes;
};

const std::vector<Preset>& Presets()
{
    // Built on first use and kept, so the returned reference stays valid.
    static const std::vector<Preset> presets {
        { 1, L"Solid", {} },
        { 2, L"Dotted", { 1000, 2000 } },
        { 3, L"Short dash", { 3000, 2000 } },
        { 4, L"Dash", { 6000, 3000 } },
        { 5, L"Long dash", { 12000, 4000 } },
        { 6, L"Dash dot", { 6000, 2000, 1000, 2000 } },
        { 7, L"Dash dot dot", { 6000, 2000, 1000, 2000, 1000, 2000 } },
    };
    return presets;
}

} // namespace

CLineStylesCombo::CLineStylesCombo(DWORD mask, int itemWidth) : m_mask(mask), m_itemWidth(itemWidth) {}

CLineStylesCombo::~CLineStylesCombo() = default;

int CLineStylesCombo::Add(std::unique_ptr<QuarnGDI::CLineStyle> style, const CString& name)
{
    m_styles.push_back(std::move(style));
    const int index = AddString(name);
    // The index is stored because the list position need not equal it, for instance in a sorted
    // list. Entries of m_styles must therefore not be removed or moved.
    SetItemData(index, m_styles.size() - 1);
    return index;
}

void CLineStylesCombo::AddStyles()
{
    for (const Preset& preset : Presets()) {
        std::unique_ptr<QuarnGDI::CLineStyle> style;
        if (preset.dashes.empty()) {
            style = std::make_unique<QuarnGDI::CLineStyleSolid>(1000);
        } else {
            auto dashed = std::make_unique<QuarnGDI::CLineStyleDashed>(1000);
            dashed->SetSegmentSpacing(preset.dashes);
            style = std::move(dashed);
        }
        style->SetStyleId(preset.id);
        Add(std::move(style), preset.name);
    }
}

void CLineStylesCombo::AddLineEnds()
{
    static const wchar_t* const shapes[] = { L"Arrow", L"Narrow arrow", L"Wide arrow", L"Barbed arrow", L"Open arrow",
                                             L"Circle", L"Square", L"Diamond", L"Bar" };
    static const wchar_t* const sizes[] = { L"", L" 1.5x", L" 0.75x", L" 2x" };
    // Kind 0 is no end; 1 to 36 are the nine shapes in each of four sizes. Kind 11 gives shape 10
    // % 9 = 1 and size 10 / 9 = 1, so "Narrow arrow 1.5x".
    for (int kind = 0; kind <= 36; ++kind) {
        auto style = std::make_unique<QuarnGDI::CLineStyleSolid>(1000);
        // PartStart is tested first here, in Shows and in DrawItem, so a mask with both parts
        // works on the start.
        if (m_mask & PartStart)
            style->SetStartLineEnd(kind);
        else
            style->SetFinishLineEnd(kind);
        style->SetIsInternalEnds(m_internalEnds);
        CString name = L"None";
        if (kind > 0)
            name = CString(shapes[(kind - 1) % 9]) + sizes[(kind - 1) / 9];
        Add(std::move(style), name);
    }
}

const QuarnGDI::CLineStyle* CLineStylesCombo::GetStyle(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    const DWORD_PTR at = GetItemData(index);
    // The bounds test also catches the error value of GetItemData, which is far beyond the
    // vector's size.
    return at < m_styles.size() ? m_styles[at].get() : nullptr;
}

// Compares only the part this combo is for: one line end, or else the kind of line by MaskKind.
bool CLineStylesCombo::Shows(const QuarnGDI::CLineStyle& entry, const QuarnGDI::CLineStyle& style) const
{
    if (m_mask & PartStart)
        return entry.GetStartLineEnd() == style.GetStartLineEnd();
    if (m_mask & PartEnd)
        return entry.GetFinishLineEnd() == style.GetFinishLineEnd();
    return entry.IsEqualMasked(style, QuarnGDI::CLineStyle::MaskKind);
}

void CLineStylesCombo::SetCurStyle(const QuarnGDI::CLineStyle& style)
{
    for (int i = 0; i < GetCount(); ++i) {
        // The custom entry holds an earlier style, so it is left out of the search and refreshed
        // below instead.
        if (i == m_extra)
            continue;
        if (const QuarnGDI::CLineStyle* pEntry = GetStyle(i); pEntry != nullptr && Shows(*pEntry, style)) {
            SetCurSel(i);
            return;
        }
    }
    // Shown as the extra entry, made anew for each style that needs it.
    std::unique_ptr<QuarnGDI::CLineStyle> copy(style.Clone());
    // Given the same width as the ready-made entries.
    copy->SetWidth(1000);
    if (m_extra >= 0) {
        // The old copy is replaced in its slot, so pointers got from GetStyle for this entry end
        // here. The list itself does not change, hence the explicit repaint.
        m_styles[GetItemData(m_extra)] = std::move(copy);
        Invalidate(FALSE);
    } else {
        m_extra = Add(std::move(copy), L"Custom");
    }
    SetCurSel(m_extra);
}

void CLineStylesCombo::MeasureItem(LPMEASUREITEMSTRUCT pMeasure)
{
    pMeasure->itemWidth = m_itemWidth;
    pMeasure->itemHeight = 16;
}

void CLineStylesCombo::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    CDC* pDC = CDC::FromHandle(pDraw->hDC);
    const CRect rect(pDraw->rcItem);
    const bool selected = (pDraw->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const QuarnGDI::CLineStyle* pStyle = GetStyle(static_cast<int>(pDraw->itemID));
    // Also the way out for an empty combo, whose itemID of -1 has no style; the background is
    // already filled by then.
    if (pStyle == nullptr)
        return;
    const COLORREF ink = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const int y = rect.CenterPoint().y;
    const int left = rect.left + 4;
    const int right = rect.right - 4;
    if (const auto* pDashed = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(pStyle);
        pDashed != nullptr && !pDashed->GetSegmentSpacing().empty()) {
        // A pattern at 1/1000 of its lengths in pixels.
        const std::vector<double>& dashes = pDashed->GetSegmentSpacing();
        int x = left;
        for (size_t i = 0; x < right; i = (i + 1) % dashes.size()) {
            // A length of 3000 becomes 3 pixels. The minimum of one pixel keeps x moving, so the
            // loop ends even for a zero length.
            const int length = std::max(1, static_cast<int>(dashes[i] / 1000.0 + 0.5));
            // Even entries are dashes and odd ones gaps; the last dash is cut at the right edge.
            if (i % 2 == 0)
                pDC->FillSolidRect(x, y - 1, std::min(length, right - x), 2, ink);
            x += length;
        }
        return;
    }
    const int ends = (m_mask & PartStart) ? pStyle->GetStartLineEnd() : (m_mask & PartEnd) ? pStyle->GetFinishLineEnd() : 0;
    // In a combo of line ends, the entry without an end shows its name, as a bare line would say
    // little.
    if ((m_mask & (PartStart | PartEnd)) && ends == 0) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(ink);
        CString name;
        GetLBText(static_cast<int>(pDraw->itemID), name);
        pDC->TextOut(left, rect.top + 1, name);
        return;
    }
    pDC->FillSolidRect(left, y - 1, right - left, 2, ink);
    if (ends > 0) {
        // The end's mark at its side of the sample.
        const int x = (m_mask & PartStart) ? left : right - 6;
        pDC->FillSolidRect(x, y - 4, 6, 8, ink);
    }
}

} // namespace QuarnUiGdi
