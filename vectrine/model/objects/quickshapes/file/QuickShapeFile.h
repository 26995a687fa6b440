// CQuickShapeFile: the QuickShapes of kinds 31 to 36, drawn from the symbol
// library: shape i is the library's category i, and the one handle picks
// the variant (a symbol of that category). The symbol's curves are
// stretched to fill the design rectangle; its fill and line are not used.
// Without a symbols file every file kind draws the library's fallback
// square.
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeFile : public CQuickShapeInfo
{
public:
    CQuickShapeFile();

    // Makes this geometry file shape i (kind 31 + i).
    void AssignFileShape(int index);
    int GetFileIndex() const { return m_fileIndex; }
    // The library's name of file shape i.
    static CString GetFileShapeName(int index);
    // Loads the symbols file named in the registry, once, when the library
    // is empty.
    static void EnsureShapeLibrary();

    CQuickShapeInfo* CreateNew() const override;
    void BuildCurves(Q2DPolyPolyCurve& out) const override;
    void GetLabel(CString& out, int n) const override;
    void Reset(int n) override;
    void GetHandleName(CString& out, int n) const override;
    int GetDisplayUnit(int n) const override;
    void GetDisplayValue(int n, QCUnit& out) const override;
    void SetDisplayValue(int n, const QCUnit& value) override;

private:
    int m_fileIndex { -1 };
};
