// CTPCbFontFace: the font-face combo box of toolbars: the TrueType faces of
// the screen, each once, sorted, drawn by the combo itself; a typed
// beginning completes to the first face it begins.
#pragma once

#include "studio/palettes/TPComboBox.h"

#include <afxcoll.h>

struct FontFaceRecord
{
    wchar_t faceName[32] {};
    DWORD fontType { 0 };
    BYTE charSet { 0 };
    BYTE pitchAndFamily { 0 };
};

class CTPCbFontFace : public CTPComboBox
{
    DECLARE_DYNAMIC(CTPCbFontFace)
public:
    CTPCbFontFace(int itemHeight, int hostKind);
    ~CTPCbFontFace() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);
    void FillFaces();
    // One enumerated font: listed unless it is no TrueType font, of the
    // Macintosh character set, or listed already.
    void AddFace(const LOGFONTW& font, DWORD fontType);
    // Nothing while the user types; valid false (mixed faces) clears it.
    void SetFaceText(LPCTSTR face, bool valid);
    bool GetFaceText(CString& face);
    BYTE GetCharSet() const;
    BYTE GetPitchAndFamily() const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;

protected:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnFontChange(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void FreeRecords();
    const FontFaceRecord* SelectedRecord() const;

    CMapStringToPtr m_listed;
    int m_itemHeight;
};
