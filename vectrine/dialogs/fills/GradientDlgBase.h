// CGradientDlgBase: the editor of the keys of a gradient-like fill or
// transparency. The keys are edited in a stops control, where the template
// has one (else in a list), with the selected key's position, its deletion,
// the profile of the selected segment and bars that show that segment. The
// fill is a copy; after OK the caller reads a new copy of the result.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "studio/editors/GradientBar.h"
#include "studio/editors/GradientKeyModel.h"
#include "studio/editors/GradientNotificationReceiver.h"

#include <QuarnGDI/QuarnGDIForward.h>
#include <QuarnUiGdi/SplineWnd.h>

#include <memory>

class CVectrineDoc;
class CFillPreviewWnd;
class CGradientMapParams;
class CGradientStopsWnd;

class CGradientDlgBase : public CAnsweredDialog, public GradientNotificationReceiver
{
public:
    ~CGradientDlgBase() override;

    // A new copy of the edited fill (the caller owns it).
    QuarnGDI::CFill* GetResultFill() const;
    GradientKeyModel& GetModel() { return m_model; }
    CVectrineDoc* GetDocument() const { return m_pDoc; }
    // The stops control, once the dialog has its controls; else null.
    CGradientStopsWnd* GetStops() const { return m_pStops.get(); }
    // The graph of the selected segment's profile (a window once the dialog has its controls).
    QuarnUiGdi::CSplineWnd& GetGraph() { return m_graph; }

    void SetSelectedKeyColour(int sender, const QuarnGDI::CColour& colour);
    void ChangeKeyTint(int sender, int tint);
    // The tint (shade) of the whole fill, -100..100.
    int GetFillTint() const;
    void SetFillTint(int tint);
    // Stops, bars and preview show levels (the transparency editors).
    void SetTransparencyMode(bool on);
    // The gallery entry's name, shown for editing; without one (set before
    // the dialog opens) the Name edit is disabled. After OK, the name typed.
    void SetName(const CString& name) { m_name = name; }
    const CString& GetName() const { return m_name; }
    // A picture gradient: its tiles mirrored every other one, and its
    // picture recoloured by the keys (which any key edit turns on).
    bool IsBitmapGradient() const { return m_isBitmap; }

    // The segment shapes the preset list offers, in its order: straight,
    // slow-fast-slow, fast-flat-fast, fast start, slow start.
    static constexpr int kPresetCount = 5;
    static SegmentProfile GetPreset(int preset);

    // In the gradient-map form: the picture adjustment edited live, else null.
    CGradientMapParams* GetMapParams() const { return m_pMapParams; }
    // The message the gradient-map form posts to its parent after each
    // change of the adjustment's gradient (the parent shows it again).
    static constexpr UINT kMapChangedMessage = WM_APP + 0x7B;
    // A linear fill with one key per stop of the adjustment's gradient, as
    // RGB colours or, without rgbKeys, as CMYK inks.
    static std::unique_ptr<QuarnGDI::CFillGradient> MakeMapFill(const CGradientMapParams& params, bool rgbKeys);

    void OnGradientNotification(int code, int senderId) override;
    // The preview shows the fill as it is edited.
    virtual void SetPreviewFill(const QuarnGDI::CFill& fill);

protected:
    CGradientDlgBase(UINT templateId, const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent);

    void OnControlsReady() override;
    // OK takes first what is typed but not yet committed in the layers' edits.
    virtual void CommitEdits() {}
    // Whether the stops control brackets the segments (they have profiles).
    virtual bool ShowsSegments() const { return true; }
    // The rectangle the preview lays the fill over.
    virtual CRect GetPreviewControlRect() const;
    // The working copy the editor changes.
    QuarnGDI::CFillGradient& GetEditedFill() { return *m_pFill; }
    // Shows the working copy in the preview again.
    void RefreshPreview();
    // The gradient-map form: every change of the keys is written into the
    // adjustment at once; Cancel puts its gradient back.
    void EditGradientMap(CGradientMapParams& params);
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnKeySelected();
    afx_msg void OnDeleteKey();
    afx_msg void OnPositionKillFocus();
    afx_msg void OnStraightGraph();
    afx_msg void OnPresetChosen();
    afx_msg void OnTileInverted();
    afx_msg void OnGraphChanged();
    afx_msg void OnRecolour();
    DECLARE_MESSAGE_MAP()

private:
    void FillKeyList();
    void CommitPosition();
    void ShowPosition();
    void ShowProfile(int sender);
    void ShowBars();
    void UpdateMap();
    void TellMapChanged();

    CVectrineDoc* m_pDoc;
    std::unique_ptr<QuarnGDI::CFillGradient> m_pFill;
    GradientKeyModel m_model;
    std::unique_ptr<CGradientStopsWnd> m_pStops;
    std::unique_ptr<CFillPreviewWnd> m_pPreview;
    QuarnUiGdi::CSplineWnd m_graph;
    CGradientBar m_barX;
    CGradientBar m_barY;
    bool m_transparencyMode { false };
    bool m_isBitmap { false };
    CString m_name;
    CGradientMapParams* m_pMapParams { nullptr };
    std::unique_ptr<CGradientMapParams> m_backupParams;
};
