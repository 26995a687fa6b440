// Autotrace: the picture and its traced shapes side by side, zoomed and
// panned together, with a control panel of smoothness and colour tolerance;
// Trace runs as often as wanted and the dialog returns a copy of the last
// result as a metafile (none until a trace ran).
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"
#include "dialogs/trace/TracerPreviewWnd.h"

#include <memory>

class CPreviewImage;
class CVectrineView;
namespace QuarnGDI {
class CLtBitmap;
}

// The panel at the dialog's top right: its buttons go to the dialog.
class CControlPanelDlg : public CDialog
{
public:
    CControlPanelDlg() = default;

    // Percent of the picture's smaller side, 0 to 25.
    int m_nSmoothness { 2 };
    int m_nTolerance { 25 };

    // The start values for a picture: smoothness 1 and tolerance 20 up to 50
    // pixels on its longer side, rising to 4 and 35 at 1000 pixels and more.
    void SetDefaults(int width, int height);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CEditUnit m_smoothnessEdit;
    CEditUnit m_toleranceEdit;
};

class CBitmapTracerDlg : public CAnsweredDialog
{
public:
    explicit CBitmapTracerDlg(CWnd* pParent);
    ~CBitmapTracerDlg() override;

    // The picture to trace (32 bits a pixel), not owned.
    void SetPicture(const QuarnGDI::CLtBitmap* pPicture) { m_pPicture = pPicture; }
    // The last result, which the caller takes after OK; null before a trace.
    HMETAFILE TakeResult();
    int GetPolygonCount() const { return m_nPolygons; }
    // The filter size a smoothness gives for a picture: that percent of its
    // smaller side, to the nearest whole pixel, at least 1.
    static int FilterSize(int smoothness, int width, int height);

    CControlPanelDlg& GetPanel() { return m_panel; }
    CTracerPreviewWnd& GetPicturePreview() { return m_picturePreview; }
    CTracerPreviewWnd& GetResultPreview() { return m_resultPreview; }
    // Runs the trace with the panel's values; false when they are refused.
    bool Trace();

    // The AutoTrace command's part once it has the picture: the dialog, and
    // after OK with a result the traced shapes handed to the place tool at the
    // picture's size at 96 pixels an inch. True when the place tool took them.
    static bool TraceAndPlace(CVectrineView* pView, const QuarnGDI::CLtBitmap& picture, UINT command);

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void Layout(int width, int height);
    void ChooseTool(int kind);

    const QuarnGDI::CLtBitmap* m_pPicture { nullptr };
    HMETAFILE m_result { nullptr };
    CTracerPreviewWnd m_picturePreview;
    CTracerPreviewWnd m_resultPreview;
    std::unique_ptr<CPreviewImage> m_pictureImage;
    std::unique_ptr<CPreviewImage> m_resultImage;
    CTracerPreviewWnd* m_pActive { nullptr };
    std::unique_ptr<CTracerZoomTool> m_zoom;
    std::unique_ptr<CTracerPanTool> m_pan;
    CTracerTool* m_pTool { nullptr };
    CControlPanelDlg m_panel;
    int m_nPolygons { 0 };
};
