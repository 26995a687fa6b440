// Brackets an edit of the selected objects: one command group, with
// DocHint::BeginEdit and DocHint::EndEdit around it when anything is selected,
// and, when a description is given, an undo record of the selected objects'
// state before the edit. Create it before changing the objects.
#pragma once

#include <afxstr.h>

class CVectrineDoc;

class CDocEditScope
{
public:
    // description: the step's text in the undo and redo menus; null records
    // nothing.
    explicit CDocEditScope(CVectrineDoc& doc, const CString* pDescription = nullptr);
    ~CDocEditScope();
    CDocEditScope(const CDocEditScope&) = delete;
    CDocEditScope& operator=(const CDocEditScope&) = delete;

private:
    CVectrineDoc& m_doc;
    bool m_bEmpty;
};
