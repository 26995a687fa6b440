// CCornerDlgBase: the editor of a three- or four-colour fill or transparency,
// with each corner's controls at its corner of the preview (bottom left,
// bottom right, top right, top left: the order of the fill's keys). With
// three corners, the top right corner's controls take the top left place.
// The fill is a copy; after OK the caller reads a new copy of the result.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <array>
#include <memory>
#include <vector>

class CFillPreviewWnd;

class CCornerDlgBase : public CAnsweredDialog
{
public:
    ~CCornerDlgBase() override;

    // A new copy of the edited fill (the caller owns it).
    QuarnGDI::CFill* GetResultFill() const;
    int GetCornerCount() const;
    const QuarnGDI::CColour* GetCornerColour(int corner) const;

protected:
    CCornerDlgBase(UINT templateId, const QuarnGDI::CFillGradient& fill, bool transparency, CWnd* pParent);

    // The ids of the controls of a corner.
    virtual std::vector<UINT> GetCornerControls(int corner) const = 0;
    void OnControlsReady() override;
    void SetCornerColour(int corner, const QuarnGDI::CColour& colour);
    QuarnGDI::CFillGradient& GetEditedFill() { return *m_pFill; }
    void RefreshPreview();
    afx_msg void OnTile();
    DECLARE_MESSAGE_MAP()

private:
    bool IsTiled() const;
    void SetTiled(bool tiled);

    std::unique_ptr<QuarnGDI::CFillGradient> m_pFill;
    bool m_transparency;
    std::unique_ptr<CFillPreviewWnd> m_pPreview;
};
