// Fills and transparencies of the older evaluator family (objects of
// schemas 12 to 17 and the older gallery tables) become the rendering
// library's fills of the same kind, with the same points, stops and
// settings. Points of the older objects are in twips: they are multiplied by
// 50 into document units unless the caller keeps them as they are.
#pragma once

#include <afx.h>

#include <memory>

class CFillTableBase;
class WinDEFill;
class WinDETrans;
namespace QuarnGDI {
class CFill;
}

// A new fill the caller owns; null for null. A kind that is not handled
// gives a default solid fill.
QuarnGDI::CFill* ConvertEvaluatorFill(const WinDEFill* pOld, bool keep);
// A new transparency the caller owns; never null (null gives none).
QuarnGDI::CFill* ConvertEvaluatorTransparency(const WinDETrans* pOld, bool keep);

// One older fill or transparency object read from the archive and converted
// (points scaled), replacing what the pointer held.
void ReadOldFill(CArchive& ar, std::unique_ptr<QuarnGDI::CFill>& fill);
void ReadOldTransparency(CArchive& ar, std::unique_ptr<QuarnGDI::CFill>& transparency);

// An array of older fills or transparencies (the framework's object array
// form), each converted with the keep flag and appended to the table.
void ReadOldFillArray(CArchive& ar, CFillTableBase& table, bool keep);
void ReadOldTransparencyArray(CArchive& ar, CFillTableBase& table, bool keep);
