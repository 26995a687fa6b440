// The options of Convert to Bitmap: the colours (bit depth), the resolution,
// anti-aliasing and a transparent background, for a selection of the given
// bounds. The options come in and go out in an export options record.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "importexport/ExportOptions.h"

class CConvertToBitmapDlg : public CAnsweredDialog
{
public:
    CConvertToBitmapDlg(const CExportOptions& options, const CRect& bounds, CWnd* pParent);

    const CExportOptions& GetOptions() const { return m_options; }
    // The picture's size in pixels at the chosen resolution.
    CSize GetPixelSize() const;

protected:
    void OnControlsReady() override;
    void OnOK() override;

private:
    CExportOptions m_options;
    CRect m_bounds;
};
