// The layout of the browser and of the studio panes' lists.
#pragma once

#include <afx.h>
#include <atltypes.h>

class CPanePrefs
{
public:
    CRect GetBrowserDim() const { return CRect(m_nBrowserDimLeft, m_nBrowserDimTop, m_nBrowserDimRight, m_nBrowserDimBottom); }
    BOOL IsBrowserSortAsc() const { return m_bBrowserSortAsc; }
    int GetBrowserSort() const { return m_nBrowserSort; }
    int GetBrowserSortLoD() const { return m_nBrowserSortLoD; }
    int GetBrowserItemDimCx() const { return m_nBrowserItemDimCx; }
    int GetBrowserItemDimCy() const { return m_nBrowserItemDimCy; }
    int GetBrowserItemDataDim() const { return m_nBrowserItemDataDim; }

    const CString& GetFillPanePalette() const { return m_strFillPanePalette; }
    int GetFillPaneListViewBitmap() const { return m_nFillPaneListViewBitmap; }
    int GetFillPaneListViewGradient() const { return m_nFillPaneListViewGradient; }
    int GetFillPaneListViewPalette() const { return m_nFillPaneListViewPalette; }
    int GetFillPaneListViewDocument() const { return m_nFillPaneListViewDocument; }
    void SetFillPanePalette(LPCTSTR name) { m_strFillPanePalette = name ? name : L""; }
    void SetFillPaneListViewBitmap(int size) { m_nFillPaneListViewBitmap = size; }
    void SetFillPaneListViewGradient(int size) { m_nFillPaneListViewGradient = size; }
    void SetFillPaneListViewPalette(int size) { m_nFillPaneListViewPalette = size; }
    void SetFillPaneListViewDocument(int size) { m_nFillPaneListViewDocument = size; }
    int GetStylePaneView() const { return m_nStylePaneView; }
    int GetGalleryPaneView() const { return m_nGalleryPaneView; }
    // -1 for the list view, else the cell size in pixels.
    void SetStylePaneView(int size) { m_nStylePaneView = size; }
    void SetGalleryPaneView(int size) { m_nGalleryPaneView = size; }
    int GetOpacityPaneViewBitmap() const { return m_nOpacityPaneViewBitmap; }
    int GetOpacityPaneViewGradient() const { return m_nOpacityPaneViewGradient; }
    int GetOpacityPaneViewPalette() const { return m_nOpacityPaneViewPalette; }
    void SetOpacityPaneViewBitmap(int size) { m_nOpacityPaneViewBitmap = size; }
    void SetOpacityPaneViewGradient(int size) { m_nOpacityPaneViewGradient = size; }
    void SetOpacityPaneViewPalette(int size) { m_nOpacityPaneViewPalette = size; }

private:
    friend class CPreferences;

    int m_nBrowserDimLeft { 0 };
    int m_nBrowserDimTop { 0 };
    int m_nBrowserDimRight { 0 };
    int m_nBrowserDimBottom { 0 };
    BOOL m_bBrowserSortAsc { FALSE };
    int m_nBrowserSort { 0 };
    int m_nBrowserSortLoD { 0 };
    int m_nBrowserItemDimCx { 0 };
    int m_nBrowserItemDimCy { 0 };
    int m_nBrowserItemDataDim { 0 };
    CString m_strFillPanePalette;
    int m_nFillPaneListViewBitmap { -1 };
    int m_nFillPaneListViewGradient { -1 };
    int m_nFillPaneListViewPalette { -1 };
    int m_nFillPaneListViewDocument { -1 };
    int m_nStylePaneView { -1 };
    int m_nGalleryPaneView { -1 };
    int m_nOpacityPaneViewBitmap { -1 };
    int m_nOpacityPaneViewGradient { -1 };
    int m_nOpacityPaneViewPalette { -1 };
};
