/*
 * Changes the offset or rotation of listed glyphs one by one, each through a delta made from that
 * glyph's own attributes. Apply stores the range's attributes before it touches them, and Unapply
 * puts that range back; both then refresh the selection and report the change.
 */
#include "model/objects/text/CmdOffsetAndAngle.h"

#include "Vectrine/TextRes.h"

#include <Story/Events.h>
#include <Story/Story.h>

#include <cmath>

using Story::CCmdWithSelection;
IMPLEMENT_DYNAMIC(CCmdOffsetAndAngle, CCmdWithSelection)

namespace {

// Nearest integer, halves going upward.
int RoundCmd(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace

QCCmd* CCmdOffsetAndAngle::Clone() const
{
    // The stored undo attributes are not copied, so a clone has nothing to restore until it has
    // been applied itself.
    auto* p = new CCmdOffsetAndAngle;
    p->m_mode = m_mode;
    p->m_glyphs = m_glyphs;
    p->m_dx = m_dx;
    p->m_dy = m_dy;
    p->m_angle = m_angle;
    return p;
}

CString CCmdOffsetAndAngle::GetDescription(int maxLength) const
{
    static const struct {
        UINT id;
        const wchar_t* fallback;
    } names[] = { { IDS_TEXT_EDIT_OFFSET, L"Edit Offset" },
                  { IDS_TEXT_EDIT_ANGLE, L"Edit Angle" },
                  { IDS_TEXT_EDIT_OFFSET_ANGLE, L"Edit offset and angle" } };
    const auto& name = names[m_mode >= 0 && m_mode <= 2 ? m_mode : 2];
    CString s;
    if (!s.LoadString(name.id))
        s = name.fallback;
    return Shorten(s, maxLength);
}

Story::CGlyphAttsDelta* CCmdOffsetAndAngle::MakeDelta(const Story::CGlyphAtts& atts) const
{
    auto* delta = new Story::CGlyphAttsDelta;
    const double size = atts.GetInt(Story::GlyphIntSize);
    switch (m_mode) {
    case ModeMove: {
        const CPoint offset = atts.GetAbsOffset();
        // Offsets are kept as fractions of the glyph size: an offset of 100 moved by 200 at size
        // 1000 becomes 0.3. Size 0 would divide by zero, so the delta stays empty.
        if (size > 0) {
            delta->SetFloat(Story::GlyphFloatOffsetX, (m_dx + offset.x) / size);
            delta->SetFloat(Story::GlyphFloatOffsetY, (m_dy + offset.y) / size);
        }
        break;
    }
    case ModeTurn:
        // The engine keeps character rotation in tenths of a degree.
        delta->SetInt(Story::GlyphIntRotation, RoundCmd(m_angle * 0.1));
        break;
    default:
        delta->SetFloat(Story::GlyphFloatOffsetX, 0.0);
        delta->SetFloat(Story::GlyphFloatOffsetY, 0.0);
        delta->SetInt(Story::GlyphIntRotation, 0);
        break;
    }
    return delta;
}

void CCmdOffsetAndAngle::Apply(Story::CSelection& selection)
{
    if (m_glyphs.empty())
        return;
    Story::CStory& story = *selection.GetStory();
    const int first = m_glyphs.front();
    // One past the last glyph. Taking front and back as the ends relies on the ascending order: 3,
    // 5, 9 gives the range 3 to 10.
    const int last = m_glyphs.back() + 1;
    story.Uncompose(true);
    // Must come before the loop, or undo would store the changed attributes.
    m_undo.StoreRange(story, first, last);
    for (int index : m_glyphs) {
        if (index < 0 || index >= story.GetClientGlyphCount())
            continue;
        const Kernel::CPtr<Story::CGlyphAttsDelta> delta(MakeDelta(story.GetGlyphAtts(index)));
        story.SetGlyphAtts(index, delta->Apply(story.GetGlyphAtts(index)));
    }
    selection.UpdateAtts();
    SendChange(selection, first, last);
}

void CCmdOffsetAndAngle::Unapply(Story::CSelection& selection)
{
    if (m_glyphs.empty())
        return;
    m_undo.RestoreRange(*selection.GetStory());
    selection.UpdateAtts();
    SendChange(selection, m_glyphs.front(), m_glyphs.back() + 1);
}

void CCmdOffsetAndAngle::SendChange(const Story::CSelection& selection, int first, int last)
{
    if (Story::CEventRouter* pRouter = selection.GetEventRouter())
        pRouter->SendStoryChange({ Story::CStoryChange::GlyphAtts, selection.GetStory(), first, last });
}
