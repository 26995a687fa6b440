// CFillTransMt: what the fill and transparency tools share. The tool edits
// the fill (or transparency) of the single selected filled object through
// one fill editor, chosen by the kind of that fill, and hands the editor the
// view's mouse, key, feedback and command traffic. It installs a new editor
// whenever the selection or the kind of the edited fill changes, and gives
// way to the pointer tool when no single filled object is selected.
#pragma once

#include "tools/BaseMt.h"

#include <memory>

class CFilledDo;
class CFillSubMt;

class CFillTransMt : public CBaseMt
{
    DECLARE_DYNAMIC(CFillTransMt)
public:
    ~CFillTransMt() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnDocumentUpdate(CVectrineView*, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void OnAttach() override;
    bool AcceptsTyping() const override;
    int IsCreationTool() const override;
    void HitTestToolPart(CVectrineView*, const CPoint& layout, CViewHit& hit) override;
    void Activate(CVectrineView*) override;
    void Deactivate(CVectrineView*) override;
    void DrawFeedback(CVectrineView*, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnMouseMove(CVectrineView*, UINT flags, const CPoint& window) override;
    void OnLButtonDown(CVectrineView*, UINT flags, const CPoint& window) override;
    void OnLButtonUp(CVectrineView*, UINT flags, const CPoint& window) override;
    void OnRButtonDown(CVectrineView*, UINT flags, const CPoint& window) override;
    void OnRButtonUp(CVectrineView*, UINT flags, const CPoint& window) override;
    void OnRButtonDblClk(CVectrineView*, UINT flags, const CPoint& window) override;
    void OnEscape(CVectrineView*) override;
    void OnViewChanged(CVectrineView*) override;
    void OnKeyDown(CVectrineView*, UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(CVectrineView*, UINT key, UINT repeat, UINT flags) override;
    BOOL OnChar(CVectrineView*, UINT key, UINT repeat, UINT flags) override;
    void FillContextToolbarIds() override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    bool AppliesToFill() const { return (GetColourTarget() & 1) != 0; }
    bool AppliesToLine() const { return (GetColourTarget() & 2) != 0; }
    // New fills the caller owns, or null; the Colour pane shows them.
    QuarnGDI::CFill* GetCurrentFillColour() const;
    QuarnGDI::CFill* GetCurrentLineColour() const;
    // level: the amount of transparency (0 none, 255 all), for the selected key.
    void SetTransparencyLevel(int level);
    // The fill of the object this tool edits (null when it edits none).
    virtual const QuarnGDI::CFill* GetObjectFill(const CFilledDo& object) const = 0;
    virtual void CreateDefaultFill() = 0;
    virtual bool EditsTransparency() const = 0;

    // A new editor for the fill, owned by the caller.
    CFillSubMt* CreateEditorForFill(const QuarnGDI::CFill& fill);
    void SetEditedFill(const QuarnGDI::CFill& fill);
    int GetColourTarget() const;
    CFillSubMt* GetEditor() const { return m_pEditor.get(); }

protected:
    CFillTransMt();

    // The Fill Types box on the context toolbar (null when it is not shown).
    static CComboBox* FindKindBox();
    // Fills the box with the kinds' names (string ids from first on) unless
    // it lists them already, and shows the kind, unless the list is dropped
    // down or shows it already.
    static void ShowKind(CComboBox& box, UINT firstString, int count, int kind);

    // The opacity slider's percentage (100 opaque) as an amount of transparency.
    static int PercentToLevel(double percent);
    static int LevelToPercent(int level);

    std::unique_ptr<CFillSubMt> m_pEditor;
    std::unique_ptr<CFillSubMt> m_pParked;
};
