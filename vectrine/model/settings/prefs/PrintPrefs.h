// Printing: zoom, tiling, marks and resolution.
#pragma once

#include <afx.h>

class CPrintPrefs
{
public:
    int GetPrintZoom() const { return m_nPrintZoom; }
    int GetPrintTileOverlap() const { return m_nPrintTileOverlap; }
    // The overlap as loaded, kept apart from later changes.
    int GetPrintTileOverlapCopy() const { return m_nPrintTileOverlapCopy; }
    BOOL IsPrintToFit() const { return m_bPrintToFit; }
    BOOL IsPrintFileInfo() const { return m_bPrintFileInfo; }
    BOOL IsPrintCropMarks() const { return m_bPrintCropMarks; }
    BOOL IsPrintTile() const { return m_bPrintTile; }
    BOOL IsPrintAntialiased() const { return m_bPrintAntialiased; }
    int GetCustomPrintResolution() const { return m_nCustomPrintResolution; }
    int GetSliderPrintResolution() const { return m_nSliderPrintResolution; }
    int GetPrintQualityPos() const { return m_nPrintQualityPos; }
    BOOL IsPrintCustom() const { return m_bPrintCustom; }

private:
    friend class CPreferences;

    int m_nPrintZoom { 0 };
    int m_nPrintTileOverlap { 0 };
    int m_nPrintTileOverlapCopy { 0 };
    BOOL m_bPrintToFit { FALSE };
    BOOL m_bPrintFileInfo { FALSE };
    BOOL m_bPrintCropMarks { FALSE };
    BOOL m_bPrintTile { FALSE };
    BOOL m_bPrintAntialiased { FALSE };
    int m_nCustomPrintResolution { 0 };
    int m_nSliderPrintResolution { 0 };
    int m_nPrintQualityPos { 0 };
    BOOL m_bPrintCustom { FALSE };
};
