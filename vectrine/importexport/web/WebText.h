// Document texts (names, links, alternative texts, file names) made safe for
// the place in a web page where they land. Characters that a page cannot
// carry at all (control characters but tab, line feed and carriage return,
// surrogates, noncharacters) are left out of attribute values.
#pragma once

#include <afxstr.h>

// The value of a double-quoted attribute: it cannot end the quotes or the
// tag, and line breaks and tabs come back as they were.
CString HtmlAttributeText(const CString& text);
// The inside of a quoted script string literal (single or double quotes):
// it cannot end the literal, the line or the script element.
CString ScriptStringText(const CString& text);
// A file name as a relative address: the characters that would make part of
// it a scheme, a query, a fragment or an escape are percent-encoded (UTF-8).
CString FileNameAddress(const CString& fileName);
// Whether a page can carry the character at all.
bool IsPageCharacter(unsigned int c);
