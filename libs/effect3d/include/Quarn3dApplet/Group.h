// Q3dApplet::Group: the instant 3-D effect of a group: its members' effects
// (not owned) drawn in order into one bitmap over their joined boxes.
#pragma once

#include "BaseEffects.h"

#include <vector>

namespace Q3dApplet {

class Group : public BaseEffects
{
public:
    Group() = default;
    ~Group() override;

    void AddEffects(BaseEffects* effects);
    void RemoveEffects();
    // A member that goes is taken out.
    void Forget(BaseEffects* effects);
    int GetCount() const { return static_cast<int>(m_members.size()); }
    BaseEffects* GetAt(int i) const { return m_members[i]; }

    CRect GetBBox() const override;
    Kernel::CPtr<QuarnGDI::CLtBitmap> Draw(int dpi) override;

private:
    std::vector<BaseEffects*> m_members;
};

} // namespace Q3dApplet
