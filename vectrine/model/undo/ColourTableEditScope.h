// Brackets a change to the document's colour table: one command group,
// with the table recorded for undo when a description is given, and the
// changed colour announced (DocHint::ColourTableEntry) at the end.
#pragma once

#include <afxstr.h>

class CObject;
class CVectrineDoc;

class CColourTableEditScope
{
public:
    CColourTableEditScope(CVectrineDoc& doc, CObject* pColour, const CString* pDescription);
    ~CColourTableEditScope();
    CColourTableEditScope(const CColourTableEditScope&) = delete;
    CColourTableEditScope& operator=(const CColourTableEditScope&) = delete;

private:
    CVectrineDoc& m_doc;
    CObject* m_pColour;
};
