// CDpiComboBox: a drop list of resolutions, each shown as "%d DPI". A value
// is read back as the number its item starts with; no selection counts as
// 96 dpi.
#pragma once

#include <afxwin.h>

#include <initializer_list>

class CDpiComboBox : public CComboBox
{
public:
    static constexpr int kDefaultDpi = 96;

    void Fill(std::initializer_list<int> dpis);
    // The first item whose number is dpi; none selected when none is.
    bool SelectDpi(int dpi);
    int GetDpi() const;
};
