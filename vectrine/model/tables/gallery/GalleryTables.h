// The process-wide fill gallery tables, one per kind of fill, each made on
// first use with its built-in entry and loaded from its file; the wizards'
// fill table, which the field/record database may lend; and fills named by
// a short description ("L:Sunset", "S:[255, 0, 0]").
#pragma once

#include <afx.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CFillTableBase;
class CFillTable;
class CTransTable;

CFillTable* GetLinearFillTable();
CFillTable* GetRadialFillTable();
CFillTable* GetEllipseFillTable();
CFillTable* GetConicalFillTable();
CFillTable* GetFractalFillTable();
CFillTable* GetSquareFillTable();
CFillTable* GetFourColourFillTable();
CFillTable* GetThreeColourFillTable();
CFillTable* GetMeshFillTable();
// Deletes the nine tables above (without saving them).
void DestroyFillTables();

// The wizards' table: made here on first use (one built-in solid fill, not
// loaded) unless a caller lent its own.
CFillTable* GetWizardFillTable();
bool HasWizardFillTable();
// Lends a table this module does not own (deleting its own first).
void SetWizardFillTable(CFillTable* table);
// Deletes the table when this module owns it, and forgets it either way.
void ReleaseWizardFillTable();

// The transparency galleries, made on first use with the built-in
// transparencies and loaded from their files: "WizardTrans" holds a flat 50%
// entry after the built-in ones.
CTransTable* GetWizardTransTable();
CTransTable* GetDefaultTransTable();
// Deletes both (without saving them).
void DestroyTransTables();

// A kind letter, a colon and an entry name of that kind's table, or for
// "S:" a bracketed colour. Null for anything else; description receives the
// whole text once it has the letter and colon. A fill of a table stays the
// table's; a solid fill is the caller's.
QuarnGDI::CFill* FillFromDescription(const CString& text, CString& description);
// The same reference resolved into a fill of the caller's own (a copy of a
// table's), with the text given back as its name; null for anything else.
std::unique_ptr<QuarnGDI::CFill> ResolveFillReference(const CString& text, CString& name);
QuarnGDI::CFill* FindFillByName(const CFillTableBase* table, LPCTSTR name);
// "[r, g, b": a new solid fill of those colours (low eight bits of each); null otherwise.
QuarnGDI::CFill* SolidFillFromText(const CString& text);
