// What the import manager asks of the drawing view that owns it: where the
// view's current spread and client area lie in its layout, and how a
// rectangle is fitted and snapped into the view. The drawing view implements
// it; points are in layout units of the view's tiles.
#pragma once

#include <Q2DLtGeneral.h>
#include <atltypes.h>

class CSelection;
class CVectrineDoc;

class IImportView
{
public:
    virtual CVectrineDoc* GetImportDocument() const = 0;
    virtual int GetImportSpread() const = 0;
    virtual Q2DLtGeneral GetImportSpreadToLayout(int spread) const = 0;
    // The centre of the client area, layout units.
    virtual CPoint GetImportViewCentre() const = 0;
    // A rectangle of the size with its top-left at the layout point, fitted
    // inside the visible page area (flags 1 and 2 free an axis) and snapped:
    // the rectangle in units of the spread it landed on.
    virtual void FitImportRect(const CPoint& layout, const CSize& size, int flags, CRect& rect, int& spread) = 0;
    // With Shift only the larger move from the snapper's drag anchor stays;
    // answers the anchor (layout units) and the axis kept as fit flags.
    virtual CPoint ConstrainImportDrop(CPoint& layout, bool shift, int& fitFlags) = 0;
    // Whether the user edits text in the view.
    virtual bool IsImportTextEditing() const = 0;
    // The pasted objects become the view's selection.
    virtual void SelectImported(const CSelection& selection) = 0;

protected:
    ~IImportView() = default;
};
