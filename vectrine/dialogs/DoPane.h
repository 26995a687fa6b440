// A preview pane that shows one drawing object fitted into it: the wizards
// preview what they will make in one. The pane keeps a reference to the
// object it shows.
#pragma once

#include "dialogs/CheckPane.h"

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>

namespace QuarnGDI {
class CRenderContextStack;
}

class CDoPane : public CCheckPane
{
public:
    CDoPane();
    ~CDoPane() override;

    void SetObject(CBaseDo* pObject);
    CBaseDo* GetObject() const { return m_object.Get(); }
    void SetKeepAspect(int keep) { m_bKeepAspect = keep; }
    int IsKeepingAspect() const { return m_bKeepAspect; }

    void DrawContents(CDC* pDC, CRect rect) override;
    // Draws the object over the stack's whole layout rectangle.
    virtual void DrawObject(QuarnGDI::CRenderContextStack* pStack, const CRect& rect);

private:
    int m_bKeepAspect { 0 };
    CBaseDoPtr m_object;
};
