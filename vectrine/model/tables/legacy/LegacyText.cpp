/*
 * Turns one run of plain text and its loose settings into a single set of older character
 * attributes, puts both into a temporary CKRichText and lets ConvertOldRichText fill the object's
 * frame. Sizes are brought into range first, because later steps divide by them.
 */
#include "model/tables/legacy/LegacyText.h"

#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/tables/legacy/ConvertOldRichText.h"
#include "model/tables/oldstyles/RichText.h"

#include <algorithm>
#include <cmath>

namespace {

// One inch is 72000 document units or 1440 twips, so a twip is 50 units.
constexpr double kLegacyTextTwips = 50;
// Sizes beyond a page's height or below a hair are no text anyone set.
constexpr double kLegacyMinSize = 1;
constexpr double kLegacyMaxSize = 72000.0 * 100;

float LegacyTwips(double units)
{
    return static_cast<float>(units / kLegacyTextTwips);
}

} // namespace

double ApplyLegacyText(CArtTextDo& object, const CString& text, const CString& face, int charSet, double size,
                       DWORD style, int align, bool absoluteLeading, double leading, double extraSpacing)
{
    CTextAtt* pFrame = object.GetTextAtt();
    if (pFrame == nullptr || pFrame->GetStory() == nullptr)
        return 0;
    // An unusable size becomes 480 twips (24 points). The extra spacing is divided by the size
    // below, so it must be positive by then.
    if (!std::isfinite(size) || size < kLegacyMinSize)
        size = 480 * kLegacyTextTwips;
    size = std::min(size, kLegacyMaxSize);
    CCharAttributes atts;
    atts.SetFont(face.IsEmpty() ? CString(L"Arial") : face, static_cast<BYTE>(charSet), 0);
    atts.SetStyle(style, 0x1F);
    atts.SetSize(LegacyTwips(size));
    // Otherwise the proportional 1.1 from the attributes' defaults stays.
    if (std::isfinite(leading) && leading > 0)
        atts.SetLeading(absoluteLeading ? LegacyTwips(std::min(leading, kLegacyMaxSize)) : static_cast<float>(std::min(leading, 100.0)),
                        absoluteLeading);
    // The extra spacing is a factor of the size.
    if (std::isfinite(extraSpacing))
        atts.SetExtraSpacing(static_cast<float>(std::clamp(extraSpacing / size, -1.0, 10.0)));
    atts.SetAlignment(std::clamp(align, 0, 2));
    CKRichText rich;
    CString characters = text;
    // Pairs go first; replacing lone carriage returns first would turn each pair into two line
    // feeds.
    characters.Replace(L"\r\n", L"\n");
    characters.Replace(L"\r", L"\n");
    rich.InsertString(0, 0, characters, atts);
    ConvertOldRichText(*pFrame, rich, CRect(0, 0, 1, 1));
    object.InvalidateAll();
    // The ascent is a whole number of twips, so the answer is a multiple of 50.
    return atts.GetAscent() * kLegacyTextTwips;
}
