// The database as the text the Edit Database dialog shows: one line a field,
// "[descriptor] Name=value" with the first record's value, and back.
#pragma once

#include <afx.h>

class CDatabase;

// Lines end with "\r\n"; an empty database gives an empty text.
CString DatabaseToText(const CDatabase& database);
// Replaces the fields and records (the picture fills stay) with those of
// the text: one record holding each kept field's value. Any text is taken;
// a line with neither a name nor a value is dropped.
void TextToDatabase(const CString& text, CDatabase& database);
