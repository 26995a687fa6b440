// CBaseCt: a command target of the drawing view. The view routes commands
// to its targets (the last registered first) and passes every update hint
// on to them; each is bound to the view's document and the view.
#pragma once

#include "studio/frame/BaseCommandTarget.h"

#include <Kernel/Ptr.h>

#include <afxwin.h>

class CSelection;
class CSpread;
class CVectrineDoc;
class CVectrineView;
class QCCmd;

class CBaseCt : public CBaseCommandTarget
{
    DECLARE_DYNAMIC(CBaseCt)
public:
    ~CBaseCt() override = default;

    // Set once at registration; the post-creation hook follows.
    void Bind(CVectrineDoc* pDoc, CVectrineView* pView) { Attach(pDoc, pView); }

    // Called once, after the document and view are set.
    virtual void OnCreated() {}
    void OnAttached() override { OnCreated(); }

    // The document's selection (null without a document).
    CSelection* GetSelection() const;
    CSpread* GetCurrentSpread() const;
    int GetCurrentSpreadIndex() const;
    // Hands the command to the document, which performs and records it.
    void DoCmd(const Kernel::CPtr<QCCmd>& cmd);
    // Makes the object under a screen point the single selected object, or
    // empties the selection over empty space.
    void SelectAtPoint(const CPoint& screen);

    // Drag feedback of the studio's drops: the cursor resource overObject
    // when an object lies under the mouse cursor, 434 over empty space. The
    // view's own hit test decides; with askTool the current tool's is asked
    // where the view finds nothing, and a part of the tool leaves the result
    // as it is, as it does outside the view.
    void SetDropCursor(LRESULT* pResult, UINT overObject, bool askTool) const;
    // The program's cursor resource, loaded once.
    static HCURSOR GetDropCursor(UINT id);

    // A command to the main window (the view without one), as a menu sends it.
    void SendToMainWindow(UINT id);
    // Some but not all selected objects locked: asks whether to unlock or
    // lock them all. False when the user cancels or the layer refuses edits.
    bool CheckLocks();

protected:
    CBaseCt() = default;

    afx_msg void EnableAlways(CCmdUI* pCmdUI);

    // The object defaults: the synchronise setting and the two resets.
    afx_msg void OnSynchronizeDefaults();
    afx_msg void OnUpdateSynchronizeDefaults(CCmdUI* pCmdUI);
    afx_msg void OnSynchronizationSettings();
    afx_msg void OnResetObjectDefaults();
    afx_msg void OnResetCurrentObjectDefaults();
    afx_msg void OnUpdateResetCurrentObjectDefaults(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
