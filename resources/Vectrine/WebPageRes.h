// The web page's scripts and spacer image (WebPage.rc2), "RAW" resources of
// the program's own module.
#pragma once

#define IDR_WEB_SCRIPT_NAVBAR 8068
#define IDR_WEB_SCRIPT_LOADHOOK 474
#define IDR_WEB_SHIM 468
