// The print settings of a document: what is printed (all layers or the
// visible ones, the page range, copies) and how (fitting, marks, the title
// and program named on the marks, separations with their trapping, pictures
// sent as references to their files). The document keeps one with its file.
#pragma once

#include "QuarnUiGdiForward.h"

#include <afxwin.h>

namespace QuarnUiGdi {

namespace DocPrint {
enum Layers : int { LayersVisible = 0, LayersAll = 1, LayersCurrent = 2 };
enum Range : int { RangeAll = 0, RangeCurrentPage = 1, RangePages = 2 };
}

class CDocPrintInfo : public CObject
{
    DECLARE_SERIAL(CDocPrintInfo)
public:
    // Bounds a stored record must keep to.
    static constexpr int kMaxCopies = 9999;
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 100000;
    // Trap widths reach at most an inch, the text threshold ten inches
    // (document units, 72000 an inch).
    static constexpr int kMaxTrapWidth = 72000;
    static constexpr int kMaxTextThreshold = 720000;

    CDocPrintInfo() = default;
    CDocPrintInfo(const CDocPrintInfo& other);
    CDocPrintInfo& operator=(const CDocPrintInfo& other);
    ~CDocPrintInfo() override = default;
    bool operator==(const CDocPrintInfo& other) const;

    void Serialize(CArchive& ar) override;
    // Takes over from settings read out of a document what a print of it
    // uses; the job's title and program name stay this object's own.
    void LoadForPrinting(const CDocPrintInfo& stored);

    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR title) { m_strTitle = title; }
    const CString& GetAppName() const { return m_strAppName; }
    void SetAppName(LPCTSTR name) { m_strAppName = name; }
    int GetCopies() const { return m_nCopies; }
    void SetCopies(int copies);
    bool GetCollate() const { return m_bCollate; }
    void SetCollate(bool on) { m_bCollate = on; }
    int GetLayers() const { return m_nLayers; }
    void SetLayers(int layers) { m_nLayers = layers; }
    int GetRange() const { return m_nRange; }
    void SetRange(int range) { m_nRange = range; }
    const CString& GetPages() const { return m_strPages; }
    void SetPages(LPCTSTR pages) { m_strPages = pages; }
    bool GetBestFit() const { return m_bBestFit; }
    void SetBestFit(bool on) { m_bBestFit = on; }
    bool GetAskedBestFit() const { return m_bAskedBestFit; }
    void SetAskedBestFit(bool on) { m_bAskedBestFit = on; }
    // Percent of the drawing's size.
    int GetScale() const { return m_nScale; }
    void SetScale(int percent);
    bool GetPrintMarks() const { return m_bPrintMarks; }
    void SetPrintMarks(bool on) { m_bPrintMarks = on; }
    bool GetSeparations() const { return m_bSeparations; }
    void SetSeparations(bool on) { m_bSeparations = on; }

    // Trapping of separations: where two colours meet, the lighter spreads
    // under the darker by the graphic trap width (at the graphic trap
    // percentage of its ink); text smaller than the text threshold traps by
    // the text trap width instead. Sizes in document units. It applies only
    // while separations are printed.
    bool GetTrapping() const { return m_bTrapping; }
    void SetTrapping(bool on) { m_bTrapping = on; }
    int GetTextThreshold() const { return m_nTextThreshold; }
    void SetTextThreshold(int units);
    int GetTextTrap() const { return m_nTextTrap; }
    void SetTextTrap(int units);
    int GetGraphicTrapMax() const { return m_nGraphicTrapMax; }
    void SetGraphicTrapMax(int units);
    int GetGraphicTrapPercent() const { return m_nGraphicTrapPercent; }
    void SetGraphicTrapPercent(int percent);
    // Pictures that come from a file go to PostScript output as references
    // to that file (OPI comments) drawn as a small proxy.
    bool GetOpiImages() const { return m_bOpiImages; }
    void SetOpiImages(bool on) { m_bOpiImages = on; }

private:
    CString m_strTitle;
    CString m_strAppName;
    int m_nCopies { 1 };
    bool m_bCollate { true };
    int m_nLayers { DocPrint::LayersVisible };
    int m_nRange { DocPrint::RangeAll };
    CString m_strPages;
    bool m_bBestFit { false };
    bool m_bAskedBestFit { false };
    int m_nScale { 100 };
    bool m_bPrintMarks { false };
    bool m_bSeparations { false };
    bool m_bTrapping { false };
    int m_nTextThreshold { 12000 };  // 12 points
    int m_nTextTrap { 150 };         // 0.15 point
    int m_nGraphicTrapMax { 300 };   // 0.3 point
    int m_nGraphicTrapPercent { 100 };
    bool m_bOpiImages { false };
};

} // namespace QuarnUiGdi
