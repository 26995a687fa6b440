// Opening a web site's address from the program's menus. Only web pages and
// mail addresses are handed to the desktop's opener: an address from the
// registry must not be able to start a program or open a local file.
#pragma once

#include <afxwin.h>

#include <functional>

// True for "http://", "https://" and "mailto:" addresses (any letter case)
// with something after the scheme and no blanks or control characters.
bool IsOpenableWebAddress(const CString& address);

// Hands an openable address to the desktop's opener, as one argument; false
// (nothing started) for any other address or when the opener cannot start.
bool OpenWebAddress(const CString& address);

// Tests see the addresses that would be opened instead of starting the
// opener; the function answers whether the opener started.
using WebOpener = std::function<bool(const CString&)>;
void SetWebOpenerForTests(WebOpener opener);
