// CExportSizePage, the Export Optimizer's "Settings" page: resolution and
// pixel size, the part of the drawing exported, and whether image slices
// and hotspots go into a web page.
#pragma once

#include "importexport/export/ExportArea.h"

#include <afxdlgs.h>

class CExportOptions;
class CExportOptionsDialog;

class CExportSizePage : public CPropertyPage
{
public:
    CExportSizePage(CExportOptionsDialog& dialog, CExportOptions* pRecord);

    void Load(CExportOptions* pRecord);
    const ExportArea& GetArea() const { return m_area; }
    double GetResolution() const { return m_resolution; }

    // The size rules: a new resolution gives both sides rounded; a new width
    // gives the resolution and the height rounded; a new height gives the
    // resolution and the width rounded up.
    static void FromResolution(double dpi, const CRect& extent, int& width, int& height);
    static double FromWidth(int width, const CRect& extent, int& height);
    static double FromHeight(int height, const CRect& extent, int& width);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Measure();
    void ShowValues();
    void UpdateControls();
    void Store();
    bool IsVector() const;
    bool IsAnimationFilter() const;

    CExportOptionsDialog& m_dialog;
    CExportOptions* m_pRecord;
    ExportArea m_area;
    double m_resolution { 96.0 };
    bool m_updating { false };
};
