// What the property sheet's files share: dialog templates written out from
// their parsed form (the sheet's own, and pages with the styles a page
// needs), and the tab control's messages the sheet sends.
#pragma once
#include "Window.h"
#include <vnresformat.h>
#include <prsht.h>
#include <vector>

namespace vn::user {

// An extended dialog template's bytes (DLGTEMPLATEEX and its items).
std::vector<BYTE> WriteDialogTemplate(const VnRes::DialogTemplate &tpl);
// A page's template as given (a resource of the page's module, or memory
// with PSP_DLGINDIRECT); false when there is none or it is damaged.
bool ReadPageTemplate(const PROPSHEETPAGEW &psp, VnRes::DialogTemplate &tpl);

// The tab control of the common controls, by its messages.
constexpr wchar_t kTabControlClass[] = L"SysTabControl32";
constexpr UINT kTcmFirst = 0x1300;
constexpr UINT kTcmGetItemCount = kTcmFirst + 4;
constexpr UINT kTcmDeleteItem = kTcmFirst + 8;
constexpr UINT kTcmGetCurSel = kTcmFirst + 11;
constexpr UINT kTcmSetCurSel = kTcmFirst + 12;
constexpr UINT kTcmAdjustRect = kTcmFirst + 40;
constexpr UINT kTcmSetItemW = kTcmFirst + 61;
constexpr UINT kTcmInsertItemW = kTcmFirst + 62;
constexpr UINT kTcifText = 0x0001;
constexpr UINT kTcnSelChange = 0U - 550U - 1U;
constexpr UINT kTcnSelChanging = 0U - 550U - 2U;
struct TabItem {                  // TCITEMW
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

} // namespace vn::user
