// CBaseCt: a command target of the drawing view. The view routes commands
// to its targets (the last registered first) and passes every update hint
// on to them; each is bound to the view's document and the view.
#pragma once

#include <afxwin.h>

class CVectrineDoc;
class CVectrineView;

class CBaseCt : public CCmdTarget
{
    DECLARE_DYNAMIC(CBaseCt)
public:
    ~CBaseCt() override = default;

    void Bind(CVectrineDoc* pDoc, CVectrineView* pView)
    {
        m_pDoc = pDoc;
        m_pView = pView;
    }
    CVectrineDoc* GetDocument() const { return m_pDoc; }
    CVectrineView* GetView() const { return m_pView; }

    // An update hint of the document, as the view received it.
    virtual void OnDocumentUpdate(CView* /*pSender*/, LPARAM /*hint*/, CObject* /*pHint*/) {}

protected:
    CBaseCt() = default;

    CVectrineDoc* m_pDoc { nullptr };
    CVectrineView* m_pView { nullptr };
};
