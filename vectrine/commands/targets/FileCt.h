// CFileCt: the File menu's document commands of a drawing view: Open, Save,
// Save As, Revert, Properties, Save Settings, Convert to Animation and the
// clip-art gallery commands. The opening and saving themselves are the
// application's and the document's; this target adds what the view's menu
// does around them.
#pragma once

#include "commands/targets/BaseCt.h"

#include <memory>

class CExportOptions;
class CGalleryNames;
class CGdiFile;
class CImportWiz;

class CFileCt : public CBaseCt
{
    DECLARE_DYNAMIC(CFileCt)
public:
    CFileCt();
    ~CFileCt() override;

    // Reads the clip-art galleries; called once the target is bound.
    void OnCreated() override;
    const CGalleryNames* GetGalleries() const { return m_pGalleries.get(); }

    // The process's current folder is stored as, and set from, the
    // application registry's "Directories"/"SaveDir".
    static void StoreSaveFolder();
    static void RestoreSaveFolder();

    // The file name a converted animation proposes for its first save: the
    // drawing's folder with "Animation.vna", or the bare name when the
    // drawing had no file.
    static CString AnimationFileName(const CString& drawingPath);

    // Export for CAD/CAM with the "HPGL Files" type: the plotter plug-in,
    // loaded the first time, exports a page of the document to the path
    // (its own sheet chooses which). False when nothing was written; a
    // plug-in that cannot be loaded is reported.
    static bool ExportPlotterFile(CVectrineDoc* pDoc, HWND hOwner, const CString& path);

    // Export for CAD/CAM to the path, by its extension (case aside): "DWG"
    // and "dxf" through the CAD exporter, "plt" through the plotter plug-in;
    // another extension writes nothing. The extension is remembered as the
    // next dialog's file type. True when a file was written.
    static bool ExportForCad(CVectrineDoc* pDoc, HWND hOwner, const CString& path);

    // Places a picture of the older graphics library at its size on paper.
    void PlaceImportedPicture(CGdiFile* pPicture, bool option, int scale);
    // The import dialog (its filter preselected when filterIndex is above 0)
    // and, after OK, the picture it imported placed with the option.
    void InsertPictureFile(bool option, int filterIndex);
    // What the picture wizard's finished choices ask for: the preference to
    // show it again, then a scan, a picture file (its filter and grouping as
    // chosen) or a Photo CD image.
    void FollowPictureWizard(const CImportWiz& wizard);
    // The picture at path traced into shapes that go to the place tool;
    // false when it does not load or nothing was traced.
    bool TracePicture(const CString& path);

    // The size on paper of a scan of width x height pixels at the
    // resolutions (dots per inch; below 1 taken as 96).
    static CSize ScannedSize(LONG width, LONG height, LONG xResolution, LONG yResolution);

protected:
    // Insertion: the thing goes to the place tool (FileCtInsert.cpp).
    afx_msg void OnInsertPicture();
    afx_msg void OnInsertObject();
    afx_msg void OnTwainSelectSource();
    afx_msg void OnInsertPhotoCD();
    afx_msg void OnPictureWizard();
    afx_msg void OnInsertAutoTrace();
    afx_msg void OnInsertCubary();
    afx_msg void OnUpdateInsertCubary(CCmdUI* pCmdUI);
    afx_msg void OnTwainAcquire();
    afx_msg void OnFileOpen();
    afx_msg void OnUpdateFileOpen(CCmdUI* pCmdUI);
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    afx_msg void OnFileRevert();
    afx_msg void OnUpdateFileRevert(CCmdUI* pCmdUI);
    afx_msg void OnFileProperties();
    afx_msg void OnFileSaveSettings();
    afx_msg void OnConvertToAnimation();
    afx_msg void OnUpdateConvertToAnimation(CCmdUI* pCmdUI);
    afx_msg void OnExecuteWizard();
    afx_msg void OnUpdateExecuteWizard(CCmdUI* pCmdUI);
    afx_msg void OnReplace();
    afx_msg void OnClipartBrowser();
    afx_msg void OnClipartGallery(UINT nID);
    // Export: the Export Optimizer, then the file dialog, then the picture.
    afx_msg void OnFileExport();
    afx_msg void OnUpdateFileExport(CCmdUI* pCmdUI);
    afx_msg void OnUpdateExportAnimation(CCmdUI* pCmdUI);
    afx_msg void OnFilePublishPdf();
    // The spread as a web page in the user's browser.
    afx_msg void OnPreviewInBrowser();
    afx_msg void OnExportForCad();

    DECLARE_MESSAGE_MAP()

private:
    void SaveOrSaveAs(UINT nID);
    void ShowGallery(int index);
    void WriteRecentFiles() const;
    // The frames of the view's spread after the conversion's layer moves.
    void MergeLayersIntoFirstFrame();
    // The current spread as a picture with the options, to the path.
    bool ExportPicture(const CString& path, CExportOptions& options);
    // The picture's slices and the web page that shows them, beside the path.
    bool ExportWebPage(const CString& path, CExportOptions& options);
    // A new name in the user's private preview folder, empty when there is
    // none to be had.
    static CString NewPreviewPath(LPCTSTR extension);
    // The filter's result as the user's message; true when it was written.
    static bool ReportExportResult(int result, const CString& path);

    std::unique_ptr<CGalleryNames> m_pGalleries;
};
