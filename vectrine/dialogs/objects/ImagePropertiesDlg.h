// Picture Properties: where a picture came from (its file's name, path, size
// and dates, or its size in memory when the document holds it) and what it
// is (depth, its own dimensions and resolution, and those it has as placed),
// in a tree. It changes nothing.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <memory>
#include <vector>

class CNewBitmapDo;
class CPreviewImage;

// The picture shown whole, as large as fits, in the middle of the window.
class CPicturePreviewWnd : public CWnd
{
public:
    // Takes the place, id and rectangle of the hidden placeholder.
    bool Create(CWnd* pDialog, UINT placeholder);
    void SetImage(const CPreviewImage* pImage) { m_pImage = pImage; }
    // Where the image goes in a client rectangle.
    static CRect FitRect(const CRect& image, const CRect& client);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    const CPreviewImage* m_pImage { nullptr };
};

class CImagePropertiesDlg : public CAnsweredDialog
{
public:
    struct Line {
        int depth;  // 0 for the two top items
        CString text;
    };

    explicit CImagePropertiesDlg(const CNewBitmapDo& picture, CWnd* pParent = nullptr);
    ~CImagePropertiesDlg() override;

    // The tree's lines in order; none for a picture without a bitmap.
    static std::vector<Line> Describe(const CNewBitmapDo& picture);
    // The line under the preview: the file's format, colours and compression
    // when it can be read, and the size in pixels ("640x480px").
    static CString InfoText(const CNewBitmapDo& picture);
    // "%d bytes" below 1 KB, "%d KB" below 1 MB, else "%.2f MB".
    static CString SizeText(ULONGLONG bytes);

protected:
    void OnControlsReady() override;

private:
    const CNewBitmapDo& m_picture;
    CPicturePreviewWnd m_preview;
    std::unique_ptr<CPreviewImage> m_previewImage;
};
