/*
 * Draws several effects as one, in the order they were added. Membership is recorded on both
 * sides, in the group's m_members and in each member's m_groups, and the methods here change the
 * two together. Nothing drawn is kept in the group, so a changed member shows in the next Draw.
 */
#include <Quarn3dApplet/Group.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <algorithm>

namespace Q3dApplet {

Group::~Group()
{
    // Takes this group out of its members' lists, or a member destroyed later would call Forget on
    // a group that is gone.
    RemoveEffects();
}

void Group::AddEffects(BaseEffects* effects)
{
    // A member listed twice would be drawn twice, and a group within itself would make GetBBox
    // call itself without end.
    if (effects == nullptr || effects == this || std::find(m_members.begin(), m_members.end(), effects) != m_members.end())
        return;
    m_members.push_back(effects);
    effects->m_groups.push_back(this);
}

void Group::RemoveEffects()
{
    for (BaseEffects* member : m_members)
        member->m_groups.erase(std::remove(member->m_groups.begin(), member->m_groups.end(), this), member->m_groups.end());
    m_members.clear();
}

void Group::Forget(BaseEffects* effects)
{
    m_members.erase(std::remove(m_members.begin(), m_members.end(), effects), m_members.end());
    effects->m_groups.erase(std::remove(effects->m_groups.begin(), effects->m_groups.end(), this), effects->m_groups.end());
}

CRect Group::GetBBox() const
{
    CRect box(0, 0, 0, 0);
    for (const BaseEffects* member : m_members) {
        const CRect b = member->GetBBox();
        if (b.IsRectEmpty())
            continue;
        if (box.IsRectEmpty())
            box = b;
        else
            box.UnionRect(box, b);
    }
    return box;
}

Kernel::CPtr<QuarnGDI::CLtBitmap> Group::Draw(int dpi)
{
    const CRect box = GetBBox();
    if (box.IsRectEmpty())
        return nullptr;
    const int asked = dpi;
    const CSize size = PixelSize(box, dpi);
    QuarnGDI::CAlphaBitmapRC target;
    if (!target.Create(size, box))
        return nullptr;
    {
        QuarnGDI::CRenderContextStack stack(&target);
        for (BaseEffects* member : m_members) {
            // Members get the resolution asked for, not the one PixelSize may have lowered for the
            // joined box; DrawBitmap places each result over the member's own box.
            const Kernel::CPtr<QuarnGDI::CLtBitmap> drawn = member->Draw(asked);
            if (drawn)
                stack.DrawBitmap(*drawn, member->GetBBox());
        }
    }
    Kernel::CPtr<QuarnGDI::CLtBitmap> result;
    result.Attach(target.GetAlphaBitmap());
    return result;
}

} // namespace Q3dApplet
