// The options of Convert to Bitmap for a selection of the given bounds: bit
// depth, palette and dithering (below 24 bits), the size in pixels and the
// resolution (each following the other two through the bounds), anti-aliasing
// and transparency (always on at 32 bits, with its own dithering up to 8
// bits). The options come in and, after OK, go out in an export options
// record.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"
#include "importexport/ExportOptions.h"

class CConvertToBitmapDlg : public CAnsweredDialog
{
public:
    CConvertToBitmapDlg(const CExportOptions& options, const CRect& bounds, CWnd* pParent);

    const CExportOptions& GetOptions() const { return m_options; }
    // The picture's size in pixels.
    CSize GetPixelSize() const { return CSize(m_nWidth, m_nHeight); }

    // The radio index of the bit depth: 32, 24, 8, 4, 1.
    int m_nDepth { 2 };
    int m_nPalette { CExportOptions::PaletteWebSafe };
    int m_nDither { CExportOptions::DitherNone };
    int m_nTransparencyDither { 0 };
    int m_nWidth { 1 };
    int m_nHeight { 1 };
    double m_dResolution { 96.0 };
    int m_bTransparent { FALSE };
    int m_bAntiAliased { TRUE };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int Bits() const;
    void EnableControls();
    void OnOptimized();
    // A size or resolution edit was finished: the other two follow it.
    void OnEdited(int id);

    CExportOptions m_options;
    CRect m_bounds;
    CEditUnit m_widthEdit, m_heightEdit, m_resolutionEdit;
};
