// The document set-up of the older object model: sheet size and margins in
// 1/1440 inch, the page layout and whether it is the set-up of documents
// edited in place. Documents of older versions hold it where current ones
// hold their document model.
#pragma once

#include "model/settings/Configurable.h"

#include <afx.h>

class CDocStyle : public CObject, public CConfigurable
{
    DECLARE_SERIAL(CDocStyle)
public:
    // Bits of the page layout.
    enum { LayoutFacingPages = 2, LayoutDocumentKind = 4 };

    explicit CDocStyle(bool inPlace = false) : m_inPlace(inPlace) {}

    void Serialize(CArchive& ar) override;
    CString GetKeyName() const override;
    void SaveTo(LPCTSTR) override {}
    void LoadFrom(LPCTSTR) override {}

    bool IsInPlace() const { return m_inPlace != 0; }
    int GetPageLayout() const { return m_pageLayout; }
    void SetPageLayout(int layout) { m_pageLayout = layout; }
    const CSize& GetSheetSize() const { return m_sheet; }
    void SetSheetSize(const CSize& size) { m_sheet = size; }
    CRect GetMargins() const { return CRect(m_left, m_top, m_right, m_bottom); }
    void SetMargins(const CRect& margins)
    {
        m_left = margins.left, m_top = margins.top, m_right = margins.right, m_bottom = margins.bottom;
    }

private:
    int m_left { 0 }, m_right { 0 }, m_top { 0 }, m_bottom { 0 };
    int m_pageLayout { 0 };
    int m_inPlace { 0 };
    CSize m_sheet { 0, 0 };
};
