// The placement of a layer's effects while their record list is replayed: groups
// (nested composites) and holders (effects), each with the opacity in force when it
// was made. Converted into an effects tree once the replay is over.
#pragma once

#include <Common/Tree.h>

namespace QuarnAV {

class CEffectNode;
class CEffectGroup;

class CEffectPlacement : public QCTree<CEffectPlacement>
{
public:
    CEffectPlacement() = default;
    ~CEffectPlacement() override = default;

    // The nearest enclosing group.
    virtual CEffectGroup* GetGroup();
    // The effects tree of this placement, or null when it does nothing.
    virtual CEffectNode* BuildEffectTree() const = 0;

    double GetOpacity() const { return m_opacity; }
    void SetOpacity(double opacity) { m_opacity = opacity; }

protected:
    // Opacity as a byte, 255 x o rounded half up.
    static int Level(double opacity);

private:
    double m_opacity { 1.0 };
};

} // namespace QuarnAV
