// The window a RulerMan measures: it is told when the rulers changed, when
// the corner box was dropped and when a ruler was clicked with the right
// button.
#pragma once

#include <atltypes.h>

class RulerMan;

class RulerOwner
{
public:
    virtual ~RulerOwner() = default;

    void AttachRulers(RulerMan* pRulers) { m_pRulers = pRulers; }
    RulerMan* GetRulers() const { return m_pRulers; }

    virtual void OnRulersChanged() {}
    // The base puts the rulers' origin under the dropped corner.
    virtual void OnRulerCornerDropped(UINT flags, const CPoint& window);
    virtual void OnRulerRightClick(const CPoint& /*screen*/) {}

protected:
    RulerMan* m_pRulers { nullptr };
};
