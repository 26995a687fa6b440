#include "model/tables/legacy/ConvertOldLines.h"

#include "model/tables/legacy/ConvertOldColours.h"
#include "model/tables/oldstyles/OldLineStyles.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

namespace {

// Older widths are in 1/1440 inch.
constexpr double kTwips = 50;

} // namespace

QuarnGDI::CLineStyle* ConvertOldLineStyle(const CLsBase& style)
{
    if (style.IsNone())
        return new QuarnGDI::CLineStyleNone;
    // The dashed, calligraphic and chain kinds are read as plain lines.
    auto* line = new QuarnGDI::CLineStyleSolid;
    line->SetWidth(style.GetWidth() * kTwips);
    line->SetStartLineEnd(MapOldLineEnd(&style.GetStartEnd()));
    line->SetFinishLineEnd(MapOldLineEnd(&style.GetFinishEnd()));
    line->SetIsInternalEnds(style.IsInternalEnds());
    return line;
}

QuarnGDI::CFill* ConvertOldLineFill(const CLsBase& style)
{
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
    fill.reset(ConvertOldLineFill(*old));
    style.reset(ConvertOldLineStyle(*old));
}
