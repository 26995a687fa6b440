#include "model/tables/legacy/ConvertOldRichText.h"

#include "model/objects/text/TextAtt.h"
#include "model/tables/oldstyles/RichText.h"

#include <Story/Column.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRichTwips = 50;
// Values past these are no text anyone set; they are held to them so that
// damaged attributes cannot overflow.
constexpr double kRichLimit = 1e9;

double RichHeld(double value)
{
    return std::isfinite(value) ? std::clamp(value, -kRichLimit, kRichLimit) : 0.0;
}

int RichNearest(double value)
{
    return static_cast<int>(std::nearbyint(RichHeld(value)));
}

// floor(x + 0.5), made of two roundings to even as the older program did.
int RichHalfUp(double value)
{
    const double v = RichHeld(value);
    return (static_cast<int>(std::nearbyint(v)) + static_cast<int>(std::nearbyint(v + 1))) >> 1;
}

float RichHalfAway(float value)
{
    const double v = RichHeld(value);
    return static_cast<float>(std::trunc(v + (v < 0 ? -0.5 : 0.5)));
}

// A ratio that is 0 where the divisor is.
double RichRatio(double value, double divisor)
{
    return divisor != 0 && std::isfinite(divisor) ? RichHeld(value / divisor) : 0.0;
}

double RichAbsoluteSpacing(const CCharAttributes& atts)
{
    return atts.IsSpacingAbsolute() ? atts.GetSpacing() : double(atts.GetSpacing()) * atts.GetSize();
}

} // namespace

std::vector<int> OldTextChunks(const CKRichText& text)
{
    std::vector<int> chunks;
    const int n = text.GetLength();
    for (int pos = 0; pos < n; pos += chunks.back())
        chunks.push_back(text.GetRunLength(pos, std::min(n - pos, kOldTextChunk)));
    return chunks;
}

COldLineSpacing COldLineSpacing::Of(CCharAttributes& atts)
{
    COldLineSpacing spacing;
    spacing.absolute = atts.IsLeadingAbsolute();
    spacing.leading = RichHeld(spacing.absolute ? double(atts.GetLeading()) : double(atts.GetLeading()) * atts.GetSize());
    spacing.lineHeight = double(atts.GetAscent()) + atts.GetDescent() + atts.GetExternalLeading();
    return spacing;
}

Story::CGlyphAtts* MakeOldGlyphAtts(const Story::CGlyphAtts& base, CCharAttributes& atts)
{
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    if (!atts.GetFaceName().IsEmpty())
        delta->SetFace(atts.GetFaceName());
    // The older size is the font's cell; the engine's the em.
    const double size = RichHeld(atts.GetSize());
    const double em = size - atts.GetInternalLeading();
    delta->SetInt(Story::GlyphIntSize, std::max(RichNearest(em * kRichTwips), 1));
    if (atts.IsSpacingAbsolute())
        delta->SetFloat(Story::GlyphFloatWidth, RichRatio(RichHalfUp(atts.GetSpacing() * kRichTwips), em * kRichTwips));
    else
        delta->SetFloat(Story::GlyphFloatWidth, RichHeld(atts.GetSpacing()));
    delta->SetFloat(Story::GlyphFloatLetterSpace, RichRatio(atts.GetExtraSpacing() * size, em));
    const DWORD style = atts.GetStyle();
    delta->SetInt(Story::GlyphIntWeight, (style & CCharAttributes::StyleBold) ? 700 : 400);
    delta->SetInt(Story::GlyphIntItalic, (style & CCharAttributes::StyleItalic) ? 1 : 0);
    delta->SetInt(Story::GlyphIntUnderline, (style & CCharAttributes::StyleUnderline) ? 1 : 0);
    // The older value is tenths of a degree, which the older text kept in
    // whole degrees.
    delta->SetInt(Story::GlyphIntRotation, RichHalfUp(atts.GetTenths() * 0.1) * 10);
    const float x = RichHalfAway(static_cast<float>(RichAbsoluteSpacing(atts)) * atts.GetOffsetX());
    const float y = RichHalfAway(static_cast<float>(size) * atts.GetOffsetY());
    delta->SetFloat(Story::GlyphFloatOffsetX, RichRatio(x * kRichTwips, em * kRichTwips));
    delta->SetFloat(Story::GlyphFloatOffsetY, RichRatio(y * kRichTwips, em * kRichTwips));
    return delta->Apply(base);
}

Story::CParaAttsDelta* MakeOldParagraphBreak(const COldLineSpacing& spacing, CCharAttributes& atts)
{
    const COldLineSpacing used = spacing.leading > 0 ? spacing : COldLineSpacing::Of(atts);
    auto* delta = new Story::CParaAttsDelta;
    if (used.absolute) {
        delta->SetInt(Story::ParaIntLeadingType, 1);
        delta->SetInt(Story::ParaIntLeading, RichNearest(used.leading * kRichTwips));
    } else {
        delta->SetInt(Story::ParaIntLeadingType, 0);
        delta->SetFloat(Story::ParaFloatLeading, RichRatio(used.leading, used.lineHeight));
    }
    delta->SetInt(Story::ParaIntAlign, std::clamp(atts.GetAlignment(), 0, 2));
    return delta;
}

void ConvertOldRichText(CTextAtt& frame, CKRichText& text, const CRect& flow)
{
    const int n = text.GetLength();
    Story::CStory* pStory = frame.GetStory();
    if (pStory == nullptr || n == 0) {
        text.DeleteChars(nullptr, 0, n);
        return;
    }
    int glyph = pStory->GetClientGlyphCount();
    COldLineSpacing spacing;
    wchar_t chunk[kOldTextChunk];
    int pos = 0;
    for (const int length : OldTextChunks(text)) {
        CCharAttributes& atts = text.GetAttributesAt(pos);
        Kernel::CPtr<Story::CGlyphAtts> glyphAtts(MakeOldGlyphAtts(pStory->GetDefaultGlyphAtts(), atts));
        spacing = spacing.Larger(COldLineSpacing::Of(atts));
        text.CopyChars(chunk, pos, length);
        CString run;
        const auto flush = [&] {
            pStory->Insert(glyph, run, *glyphAtts);
            glyph += run.GetLength();
            run.Empty();
        };
        for (int i = 0; i < length; ++i) {
            const wchar_t c = chunk[i];
            if (c == L'\n') {
                flush();
                pStory->Insert(glyph, L"\n", *glyphAtts);
                ++glyph;
                const int para = pStory->GetLogPos(glyph).para - 1;
                Kernel::CPtr<Story::CParaAttsDelta> paragraph(MakeOldParagraphBreak(spacing, atts));
                pStory->ApplyParaDelta(para, para + 1, *paragraph);
                spacing = COldLineSpacing();
            } else if (c != L'\r') {
                // A carriage return of the older text draws nothing; in the
                // story it would break the paragraph.
                run += c;
            }
        }
        flush();
        pos += length;
    }
    CCharAttributes& first = text.GetAttributesAt(0);
    // The last paragraph keeps its spacing; its alignment is the text's.
    Kernel::CPtr<Story::CParaAttsDelta> align(new Story::CParaAttsDelta);
    align->SetInt(Story::ParaIntAlign, std::clamp(first.GetAlignment(), 0, 2));
    pStory->ApplyParaDelta(pStory->GetParagraphCount() - 1, pStory->GetParagraphCount(), *align);
    frame.SetArtisticAlign(std::clamp(first.GetAlignment(), 0, 2));
    // The engine hangs the first line from the box's top by its full ascent,
    // as the older text hung from the top of its cell: the box is taken as
    // it is.
    frame.Compose();
    CRect box(static_cast<int>(RichHeld(flow.left * kRichTwips)), static_cast<int>(RichHeld(flow.top * kRichTwips)),
              static_cast<int>(RichHeld(flow.right * kRichTwips)), static_cast<int>(RichHeld(flow.bottom * kRichTwips)));
    frame.GetColumn()->SetFlowBox(box);
    text.DeleteChars(nullptr, 0, n);
}
