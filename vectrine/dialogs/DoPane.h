// A preview pane that shows one drawing object fitted into it, 10 pixels in
// from its edges; with keep aspect on, the object keeps its proportions and
// is centred. The pane holds a reference to the object while it shows it.
#pragma once

#include "dialogs/CheckPane.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/QuarnGDIForward.h>

class CBaseDo;

class CDoPane : public CCheckPane
{
public:
    CDoPane();
    ~CDoPane() override;

    void SetObject(CBaseDo* pObject);
    CBaseDo* GetObject() const;
    void SetKeepAspect(int keepAspect) { m_bKeepAspect = keepAspect; }
    int GetKeepAspect() const { return m_bKeepAspect; }
    // Where the object's bounds are drawn within the content rectangle.
    CRect GetObjectRect(const CRect& rect) const;

    void DrawContents(CDC* pDC, CRect rect) override;
    virtual void DrawObject(QuarnGDI::CRenderContextStack* pStack, const CRect& rect);

private:
    int m_bKeepAspect { 0 };
    Kernel::CPtr<CBaseDo> m_object;
};
