/*
 * Splits an older line style into a library line style and a solid fill that carries its colour.
 * ConvertOldLineStyle chooses the new style by dynamic type and then applies width, line ends and
 * the internal-ends flag to whichever was made. ReadOldLineStyle reads one older style and derives
 * both results from it before deleting it.
 */
#include "model/tables/legacy/ConvertOldLines.h"

#include "model/tables/gallery/DisplayList.h"
#include "model/tables/legacy/ConvertOldColours.h"
#include "model/tables/oldstyles/OldDisplayListLine.h"
#include "model/tables/oldstyles/OldLineStyles.h"
#include "model/tables/oldstyles/OldPenLines.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <vector>

namespace {

// Older widths are in 1/1440 inch.
constexpr double kTwips = 50;

} // namespace

QuarnGDI::CLineStyle* ConvertOldLineStyle(const CLsBase& style)
{
    // A style that draws nothing returns here, without width or line ends.
    if (style.IsNone())
        return new QuarnGDI::CLineStyleNone;
    QuarnGDI::CLineStyle* line;
    // A chain line keeps the width its chain gives it.
    double chainWidth = -1;
    if (const auto* dotted = dynamic_cast<const CLsDotted*>(&style)) {
        // The pattern's values (kept as 16-bit values) are percent of the
        // line's width; the dashed style takes lengths in document units.
        const CArrayLong& pattern = dotted->GetPattern();
        // A width of 20 is 1000 document units, so a pattern value of 300 gives a segment of 300 *
        // 1000 / 100 = 3000.
        const double width = style.GetWidth() * kTwips;
        std::vector<double> spacing;
        for (int i = 0; i < pattern.GetSize(); ++i)
            spacing.push_back(static_cast<short>(pattern[i]) * width / 100);
        auto* dashed = new QuarnGDI::CLineStyleDashed;
        dashed->SetSegmentSpacing(spacing);
        line = dashed;
    } else if (const auto* callig = dynamic_cast<const CLsCallig*>(&style)) {
        // The older nib angle is measured the other way round.
        auto* nib = new QuarnGDI::CLineStyleCalligraphic;
        // A nib angle of 4500 becomes 13500.
        nib->SetNibAngle(18000 - callig->GetNibAngle());
        line = nib;
    } else if (const auto* listed = dynamic_cast<const CLsDisplayList*>(&style)) {
        auto* chain = new QuarnGDI::CLineStyleChain;
        chain->SetChain(listed->GetDisplayList());
        // The width is taken now because the shared SetWidth below overwrites it; it is put back
        // at the end.
        chainWidth = chain->GetWidth();
        line = chain;
    } else {
        line = new QuarnGDI::CLineStyleSolid;
    }
    // From here on the steps are common to the dashed, calligraphic, chain and solid styles.
    line->SetWidth(style.GetWidth() * kTwips);
    line->SetStartLineEnd(MapOldLineEnd(&style.GetStartEnd()));
    line->SetFinishLineEnd(MapOldLineEnd(&style.GetFinishEnd()));
    line->SetIsInternalEnds(style.IsInternalEnds());
    // The starting value of -1 marks a line that is no chain; a chain width of 0 is still
    // restored.
    if (chainWidth >= 0)
        line->SetWidth(chainWidth);
    return line;
}

QuarnGDI::CFill* ConvertOldLineFill(const CLsBase& style)
{
    // The converted colour is a temporary of this function; the fill is built from it before it is
    // deleted.
    const std::unique_ptr<QuarnGDI::CColour> colour(ConvertOldColour(style.GetColour()));
    return new QuarnGDI::CFillSolid(*colour);
}

void ReadOldLineStyle(CArchive& ar, std::unique_ptr<QuarnGDI::CLineStyle>& style, std::unique_ptr<QuarnGDI::CFill>& fill)
{
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CLsBase));
    if (pObject == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // Converted and dropped: only a first reading is taken.
    if (!ar.IsUnsharedRead(pObject))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    const std::unique_ptr<CLsBase> old(static_cast<CLsBase*>(pObject));
    // Both conversions read the older style, so they must run before it goes out of scope.
    fill.reset(ConvertOldLineFill(*old));
    style.reset(ConvertOldLineStyle(*old));
}
