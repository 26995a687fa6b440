// CBaseCommandTarget: the lowest class of every command target and mouse
// tool. It knows the document and the view it works for, hears the
// document's update hints, and has one hook that runs once it is attached.
#pragma once

#include <afxwin.h>

class CVectrineDoc;
class CVectrineView;

class CBaseCommandTarget : public CCmdTarget
{
    DECLARE_DYNCREATE(CBaseCommandTarget)
public:
    CBaseCommandTarget() = default;
    ~CBaseCommandTarget() override = default;

    // Stores the document, then the view, then calls OnAttached.
    void Attach(CVectrineDoc* pDoc, CVectrineView* pView);
    // Works for the same document and view as the other target.
    void AttachLike(const CBaseCommandTarget& other) { Attach(other.m_pDoc, other.m_pView); }
    CVectrineDoc* GetDocument() const { return m_pDoc; }
    CVectrineView* GetView() const { return m_pView; }

    // An update hint of the document, as the view received it.
    virtual void OnDocumentUpdate(CView* /*pSender*/, LPARAM /*hint*/, CObject* /*pHint*/) {}
    // Called by Attach, after both pointers are stored.
    virtual void OnAttached() {}

protected:
    DECLARE_MESSAGE_MAP()

    CVectrineDoc* m_pDoc { nullptr };
    CVectrineView* m_pView { nullptr };
};
