// Runs an attribute edit of the selected objects inside a document edit
// scope (one command group, BeginEdit and EndEdit), with the objects' state
// recorded under the description when one is given. When the edit throws,
// every object it changed gets its state back and the group closes with
// nothing recorded in it, before the exception goes on: the document and
// its history stand as before.
#pragma once

#include <afxstr.h>

#include <functional>

class CVectrineDoc;

void EditSelection(CVectrineDoc& doc, const CString* pDescription, const std::function<void()>& edit);
