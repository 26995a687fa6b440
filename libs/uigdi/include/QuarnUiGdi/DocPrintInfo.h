// The print settings of a document: what is printed (all layers or the
// visible ones, the page range, copies) and how (fitting, marks, the title
// and program named on the marks). The document keeps one with its file.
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
};

} // namespace QuarnUiGdi
