// What the property sheet's files share: dialog templates written out from
// their parsed form (the sheet's own, and pages with the styles a page
// needs).
#pragma once
#include <user/Window.h>
#include <vnresformat.h>
#include <commctrl.h>
#include <prsht.h>
#include <vector>

namespace vn::user {

// An extended dialog template's bytes (DLGTEMPLATEEX and its items).
std::vector<BYTE> WriteDialogTemplate(const VnRes::DialogTemplate &tpl);
// A page's template as given (a resource of the page's module, or memory
// with PSP_DLGINDIRECT); false when there is none or it is damaged.
bool ReadPageTemplate(const PROPSHEETPAGEW &psp, VnRes::DialogTemplate &tpl);

} // namespace vn::user
