// Image Adjustments: the list of adjustments a picture applies to its
// bitmap, in order. Automatic levels and contrast (found from the picture),
// brightness and contrast and a gradient map are added at the end; the
// selected entry is deleted, a selected gradient map's gradient edited in
// the gradient editor. Each change of the list is shown in a zoomable
// preview, adjusted on a worker thread of the adjustment thread manager; in
// compact mode the preview is hidden and the picture itself shows the list,
// with no undo record. OK and Cancel leave the picture with the list it had
// on opening: the caller applies MakeList after OK as one undoable change.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "model/objects/pictures/AdjustImageThreadClient.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/QuarnGDIForward.h>

#include <afxcmn.h>

#include <memory>
#include <vector>

class CFilterParams;
class CGradientMapParams;
class CLeadToolsImage;
class CNewBitmapDo;
class CSelection;

// The adjusted picture at a zoom, its middle in the middle of the window.
class CAdjustPreviewWnd : public CWnd
{
public:
    bool Create(CWnd* pDialog, UINT placeholder);
    void SetImage(const CLeadToolsImage* pImage);
    void SetZoom(double zoom);
    // The part of an image (its own pixels) shown at a zoom in a client
    // rectangle, and where it goes there.
    static void Place(const CRect& image, const CRect& client, double zoom, CRect& visible, CRect& target);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    const CLeadToolsImage* m_pImage { nullptr };
    double m_zoom { 1.0 };
};

class CImageAdjustmentsDlg : public CAnsweredDialog, public AdjustImageThreadClient
{
public:
    // The selection, when given, is where compact mode shows the list live.
    CImageAdjustmentsDlg(const CNewBitmapDo& picture, CSelection* pSelection, CWnd* pParent = nullptr);
    ~CImageAdjustmentsDlg() override;

    // The list as a picture keeps it (the caller owns it): null for none,
    // the entry alone for one, else a composite of copies.
    CFilterParams* MakeList() const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The chosen entry when it is a gradient map, else null.
    CGradientMapParams* ChosenGradientMap() const;
    // Runs the gradient editor on the chosen gradient map; true after OK.
    bool EditGradient();

    // 12.5 % to 800 %.
    static double ClampZoom(double zoom);
    void SetZoom(double zoom);
    double GetZoom() const { return m_zoom; }
    bool IsCompact() const { return m_compact; }
    // The bitmap the preview shows: the last adjusted result, or the
    // picture's own bitmap for an empty list.
    QuarnGDI::CLtBitmap* GetPreviewBitmap() const;
    // Results the preview has taken from adjustment threads.
    int GetResultCount() const { return m_results; }

    void OnAdjusted(QuarnGDI::CLtBitmap* pBitmap) override;
    void OnAdjustmentSlotFree() override;

protected:
    void OnControlsReady() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnAutoLevel();
    afx_msg void OnAutoContrast();
    afx_msg void OnBrightnessContrast();
    afx_msg void OnGradientMap();
    afx_msg void OnEditGradient();
    afx_msg void OnEntryChosen();
    afx_msg void OnDelete();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnZoomChosen();
    afx_msg void OnCompact();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnRecompute(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void AddAuto(bool contrast);
    void Add(CFilterParams* pEntry);
    void FillList();
    void ListChanged();
    void Recompute();
    void ShowBitmap(QuarnGDI::CLtBitmap* pBitmap);
    // Puts the picture's list on opening back, with no undo record.
    void RestoreEarlier();
    void ApplyLive(const CFilterParams* pList);
    bool ZoomFromCombo(bool selected);

    const CNewBitmapDo& m_picture;
    CSelection* m_pSelection;
    std::unique_ptr<CFilterParams> m_earlier;
    std::vector<std::unique_ptr<CFilterParams>> m_entries;
    CAdjustPreviewWnd m_preview;
    std::unique_ptr<CLeadToolsImage> m_previewImage;
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_result;
    CProgressCtrl m_progress;
    double m_zoom { 1.0 };
    bool m_compact { false };
    bool m_liveChanged { false };
    int m_expandedWidth { 0 };
    int m_results { 0 };
    UINT_PTR m_progressTimer { 0 };
    UINT_PTR m_retryTimer { 0 };
};
