// CExportOptionsPage, the Export Optimizer's "Format" page: the export
// format and its colour, compression, quality and transparency settings,
// edited in the current preview's record.
#pragma once

#include <afxdlgs.h>

#include <vector>

class CExportOptions;
class CExportOptionsDialog;

class CExportOptionsPage : public CPropertyPage
{
public:
    static constexpr UINT_PTR kColourTimer = 123;

    CExportOptionsPage(CExportOptionsDialog& dialog, CExportOptions* pRecord);

    // The record becomes the one edited; the controls follow it.
    void Load(CExportOptions* pRecord);
    // The filter indices the format list offers, in registry order.
    const std::vector<int>& GetFormats() const { return m_formats; }
    // The colour counts the list offers for a palette (after snapping the
    // record's count to them for the web-safe palette).
    static std::vector<int> ColourChoices(int palette);
    static int SnapWebSafe(int colours);
    // The bit depth of a GIF of that many colours.
    static int GifDepth(int colours);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* pScrollBar);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void SetUp();
    void ShowControls();
    void UpdateEnabling();
    void FillColours();
    void FillCompression();
    void Show(int id, bool shown);
    void Enable(int id, bool enabled);
    int Format() const;
    bool IsVector() const;
    bool TransparencyOffered() const;
    void TakeColourText(bool fromList);

    CExportOptionsDialog& m_dialog;
    CExportOptions* m_pRecord;
    std::vector<int> m_formats;
    bool m_loading { false };
    int m_renderedQuality { -1 };
};
