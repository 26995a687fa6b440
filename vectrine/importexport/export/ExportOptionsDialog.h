// CExportOptionsDialog, the Export Optimizer: the export format and its
// settings on the pages of a sheet, and beside them one, two or four
// previews, each a real export of the drawing read back, with the size of
// the file it makes. Each preview keeps a record of its own, so formats and
// settings can be compared; the pages always edit the current preview's.
#pragma once

#include "importexport/ExportOptions.h"
#include "importexport/export/ExportArea.h"

#include <QuarnGDI/QuarnGDIForward.h>
#include <afxcmn.h>
#include <afxdlgs.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CExportAnimationPage;
class CExportOptionsPage;
class CExportPreviewWnd;
class CExportSizePage;
class CPreviewImage;
class CVectrineDoc;

class CExportOptionsDialog : public CDialog
{
public:
    enum { ResultExport = 114 };
    static constexpr int kSlots = 4;
    static constexpr int kCaptionHeight = 17;
    static constexpr int kMaxZoom = 16000;
    static constexpr int kMinZoom = 62;

    // The caller's record chooses the format shown first; after OK, Close
    // or Export it holds the current preview's record. In export mode the
    // dialog offers Export and its OK reads "Close".
    CExportOptionsDialog(CExportOptions& options, CWnd* pParent, CVectrineDoc* pDoc, bool exportMode, int spreadIndex);
    ~CExportOptionsDialog() override;

    // Tests end the dialog without showing it: the function gets the
    // dialog, made as for the user, and drives it, and answers the result.
    using Answer = std::function<INT_PTR(CExportOptionsDialog&)>;
    static void SetTestAnswer(Answer answer);
    INT_PTR DoModal() override;

    // What the pages ask of the dialog.
    void ChangeFormat(int oldIndex, int newIndex);
    void RenderPreview(int slot, bool resetCentre);
    void RenderCurrentPreview() { RenderPreview(m_current, false); }
    void ApplySizeToAll();
    void ShowBitmapInPreview(QuarnGDI::CLtBitmap* bitmap);
    LONGLONG GetCurrentFileSize() const;
    void SelectPreview(int slot);

    // Layouts and zoom.
    void ShowOnePreview();
    void ShowTwoPreviews();
    void ShowFourPreviews();
    void ZoomIn();
    void ZoomOut();
    void SetZoom(int zoom);

    // What the previews ask while the current one is dragged.
    void BeginPan(CPoint mouse);
    void Pan(CPoint mouse);
    void RepaintPreviews();

    // The zoom steps (1000 is 100 %), the zoom text, the first zoom that
    // fits a picture into a preview, and a preview's caption.
    static int ZoomInStep(int zoom);
    static int ZoomOutStep(int zoom);
    static CString ZoomText(int zoom);
    static int FittingZoom(int pixelWidth, int pixelHeight, int previewWidth, int previewHeight);
    static CString SizeText(LONGLONG bytes);
    CString Caption(int slot) const;

    CVectrineDoc* GetDocument() const { return m_pDoc; }
    int GetSpreadIndex() const { return m_spread; }
    int GetZoom() const { return m_zoom; }
    int GetCurrentSlot() const { return m_current; }
    int GetShownCount() const { return m_shown; }
    // Whether the slot's preview is among those the layout shows.
    bool IsShown(int slot) const;
    int GetInitialisedCount() const { return m_initialised; }
    CExportOptions& GetWorkingRecord(int slot) { return m_work[static_cast<size_t>(slot)]; }
    const std::vector<CExportOptions>& GetRecords() const { return m_options; }
    const CPreviewImage* GetImage(int slot) const { return m_images[static_cast<size_t>(slot)].get(); }
    CExportPreviewWnd* GetPreview(int slot) const { return m_previews[static_cast<size_t>(slot)].get(); }
    CExportOptionsPage& GetFormatPage() { return *m_pFormatPage; }
    CExportSizePage& GetSizePage() { return *m_pSizePage; }
    CExportAnimationPage* GetAnimationPage() { return m_pAnimationPage.get(); }
    CPropertySheet& GetSheet() { return *m_pSheet; }
    // The previews' square: its side and its left and top in the client.
    int GetPreviewSide() const { return m_side; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnExport();
    afx_msg void OnHelp();
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void SetButtonPictures();
    void CopyPreview(int target, int source);
    void PlacePreview(int slot, const CRect& rect);
    void UpdateCaption(int slot);
    void ApplyZoomAgain();
    void LoadPages();
    void CommitAnimationPage();
    void Finish(int result);
    CRect FrameOfCurrent() const;

    CExportOptions& m_caller;
    CVectrineDoc* m_pDoc;
    bool m_exportMode;
    int m_spread;
    std::vector<CExportOptions> m_options;
    std::array<CExportOptions, kSlots> m_work;
    std::array<std::unique_ptr<CPreviewImage>, kSlots> m_images;
    std::array<std::unique_ptr<CExportPreviewWnd>, kSlots> m_previews;
    std::array<CWnd, kSlots> m_captions;
    // The flat buttons' pictures: the image lists and the icons taken from them.
    CImageList m_viewImages;
    CImageList m_zoomImages;
    std::vector<HICON> m_buttonIcons;
    std::unique_ptr<CPropertySheet> m_pSheet;
    std::unique_ptr<CExportOptionsPage> m_pFormatPage;
    std::unique_ptr<CExportSizePage> m_pSizePage;
    std::unique_ptr<CExportAnimationPage> m_pAnimationPage;
    int m_zoom { 1000 };
    int m_current { 0 };
    int m_shown { 1 };
    int m_initialised { 1 };
    CRect m_metafileBounds { 0, 0, 0, 0 };
    int m_fillBands { 0 };
    int m_margin { 6 };
    int m_side { 0 };
    CPoint m_origin { 0, 0 };
};
