// CGradientDlgBase: the editor of the keys of a gradient-like fill or
// transparency: a list of the keys, one selected, whose colour the dialog's
// own controls change. The fill is a copy; after OK the caller reads a new
// copy of the result.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "studio/editors/GradientKeyModel.h"
#include "studio/editors/GradientNotificationReceiver.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CVectrineDoc;

class CGradientDlgBase : public CAnsweredDialog, public GradientNotificationReceiver
{
public:
    ~CGradientDlgBase() override;

    // A new copy of the edited fill (the caller owns it).
    QuarnGDI::CFill* GetResultFill() const;
    GradientKeyModel& GetModel() { return m_model; }
    CVectrineDoc* GetDocument() const { return m_pDoc; }

    void SetSelectedKeyColour(int sender, const QuarnGDI::CColour& colour);
    void ChangeKeyTint(int sender, int tint);
    // The tint (shade) of the whole fill, -100..100.
    int GetFillTint() const;
    void SetFillTint(int tint);

    void OnGradientNotification(int code, int senderId) override;
    // The preview shows the fill as it is edited.
    virtual void SetPreviewFill(const QuarnGDI::CFill& /*fill*/) {}

protected:
    CGradientDlgBase(UINT templateId, const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent);

    void OnControlsReady() override;
    afx_msg void OnKeySelected();
    DECLARE_MESSAGE_MAP()

private:
    void FillKeyList();

    CVectrineDoc* m_pDoc;
    std::unique_ptr<QuarnGDI::CFillGradient> m_pFill;
    GradientKeyModel m_model;
};
