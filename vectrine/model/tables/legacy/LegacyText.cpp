#include "model/tables/legacy/LegacyText.h"

#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"

#include <QuarnGDI/lines/LineStyle.h>
#include <Story/FontMetrics.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>

namespace {

// Sizes beyond a page's height or below a hair are no text anyone set.
constexpr double kMinSize = 1;
constexpr double kMaxSize = 72000.0 * 100;

} // namespace

double ApplyLegacyText(CArtTextDo& object, const CString& text, const CString& face, int charSet, double size,
                       bool bold, bool italic, int align, bool absoluteLeading, double leading, double extraSpacing)
{
    (void)charSet;
    CTextAtt* pFrame = object.GetTextAtt();
    Story::CStory* pStory = pFrame != nullptr ? pFrame->GetStory() : nullptr;
    if (pStory == nullptr)
        return 0;
    Kernel::CPtr<Story::CGlyphAttsDelta> glyphs(new Story::CGlyphAttsDelta);
    if (!face.IsEmpty())
        glyphs->SetFace(face);
    if (std::isfinite(size) && size >= kMinSize)
        glyphs->SetInt(Story::GlyphIntSize, static_cast<int>(std::lround(std::min(size, kMaxSize))));
    glyphs->SetInt(Story::GlyphIntWeight, bold ? 700 : 400);
    glyphs->SetInt(Story::GlyphIntItalic, italic ? 1 : 0);
    const auto applyEverywhere = [pStory](const Story::CGlyphAttsDelta& change) {
        pStory->ApplyGlyphDelta(0, pStory->GetClientGlyphCount() + 1, change);
        Kernel::CPtr<Story::CGlyphAtts> defaults(change.Apply(pStory->GetDefaultGlyphAtts()));
        pStory->SetDefaultGlyphAtts(defaults);
    };
    applyEverywhere(*glyphs);
    CString characters = text;
    characters.Replace(L"\r\n", L"\r");
    characters.Replace(L"\n", L"\r");
    object.SetText(characters);

    const Story::CGlyphAtts& atts = pStory->GetGlyphAtts(0);
    const double em = std::max(atts.GetInt(Story::GlyphIntSize), 1);
    if (std::isfinite(extraSpacing) && extraSpacing != 0) {
        Kernel::CPtr<Story::CGlyphAttsDelta> spaced(new Story::CGlyphAttsDelta);
        spaced->SetFloat(Story::GlyphFloatLetterSpace, std::clamp(extraSpacing / em, -1.0, 10.0));
        applyEverywhere(*spaced);
    }
    Kernel::CPtr<Story::CParaAttsDelta> para(new Story::CParaAttsDelta);
    para->SetInt(Story::ParaIntAlign, std::clamp(align, 0, 2));
    if (absoluteLeading) {
        if (std::isfinite(leading) && leading > 0) {
            para->SetInt(Story::ParaIntLeadingType, 1);
            para->SetInt(Story::ParaIntLeading, static_cast<int>(std::lround(std::min(leading, kMaxSize))));
        }
    } else if (std::isfinite(leading) && leading > 0) {
        para->SetInt(Story::ParaIntLeadingType, 0);
        para->SetFloat(Story::ParaFloatLeading, std::min(leading, 100.0));
    }
    pStory->ApplyParaDelta(0, pStory->GetParagraphCount(), *para);
    object.InvalidateAll();
    return Story::CFontMetrics::GetLine(pStory->GetGlyphAtts(0)).ascent;
}
