// Picture Properties: where a picture came from (its file's name, path, size
// and dates, or its size in memory when the document holds it) and what it
// is (depth, its own dimensions and resolution, and those it has as placed),
// in a tree. It changes nothing.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <vector>

class CNewBitmapDo;

class CImagePropertiesDlg : public CAnsweredDialog
{
public:
    struct Line {
        int depth;  // 0 for the two top items
        CString text;
    };

    explicit CImagePropertiesDlg(const CNewBitmapDo& picture, CWnd* pParent = nullptr);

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
};
