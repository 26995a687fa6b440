// CGradientFillMt: the base of the editors of fills with colour keys. Keys
// lie along the fill's main segment at positions 0 to 10000; the editor moves
// them along it, adds one where the path is clicked or a colour is dropped,
// removes a middle key dragged far off the path or deleted with the Delete
// key, and recolours keys from the context toolbar and the studio's drops.
// For a transparency a key's colour is an opacity (a grey level, 255
// opaque): a colour given to a key there stores 255 minus its intensity.
#pragma once

#include "tools/fill/FillSubMt.h"

#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {
class CFillGradient;
}

class CGradientFillMt : public CFillSubMt
{
    DECLARE_DYNAMIC(CGradientFillMt)
public:
    CGradientFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CFillSubMt(pOwner, fill) {}

    int GetKeyCount() const override;
    int GetLevel(int key) const override;
    void SetLevel(int level, int key) override;
    void OnKeyDown(CVectrineView*, UINT key, UINT repeat, UINT flags) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    void GetHandlePoints(std::vector<CPoint>& points) const override;
    void FillContextToolbarIds() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    bool IsTransparency() const;
    // The key position (0..10000) a layout point projects to; -1 for none.
    virtual int GetKeyPosition(const CPoint& /*layout*/) const { return -1; }

    // Sets the key's position and sorts the keys; answers its new index.
    int MoveKey(int key, int position);
    void SetKeyColour(int key, const QuarnGDI::CColour& colour);
    // The colour selector on the key's colour; the choice is one step.
    void PickKeyColour(int key);
    void AddKey(const QuarnGDI::CColour& colour, int position);
    // A key with the colour the gradient already has at the position.
    void InsertKeyAt(int position);
    void DeleteSelectedKey();
    // One handle per key along start to end, in the same space as the ends.
    void AddKeyHandles(std::vector<CPoint>& points, const CPoint& start, const CPoint& end) const;
    static int PositionOnSegment(const CPoint& start, const CPoint& point, const CPoint& end);
    static bool IsNearSegment(const CPoint& start, const CPoint& point, const CPoint& end, int tolerance);
    // The fill laid out over the selection's bounds again; with keepAspect a
    // bitmap keeps its proportions and covers the whole shape.
    void FitFillToSelection(bool keepAspect);

    // Studio notifications (control id 153) the editor answers; false
    // leaves the code to the next handler.
    bool OnStudioNotify(UINT code, const NMHDR* pNotify, LRESULT* pResult);

    // The fill's control points in spread coordinates, in the editor's order.
    virtual std::vector<CPoint> GetControlPoints() const;
    virtual void SetControlPoints(const std::vector<CPoint>& points);
    // The handles in spread coordinates, in index order.
    virtual void GetSpreadHandles(std::vector<CPoint>& points) const = 0;
    // Where the second axis (or corner) ends given the first: the dragged
    // point p1 may move onto a whole number of bitmap tiles. kind: -1 a new
    // fill, 1 the first axis's end, 2 the second's, 0 otherwise.
    CPoint ConstrainAxes(const CPoint& c, const CPoint& a, const CPoint& b, const CPoint& p0, CPoint& p1, UINT flags,
                         int kind) const;

protected:
    // The anchor of Shift's 15-degree rays for the drag, and the point the
    // drag counts from (p0 is the drag start on entry).
    virtual void GetShiftAnchor(CPoint& anchor, CPoint& p0) const;
    // The control points a drag step gives from those at the drag's start;
    // false when the step moved a key and the controls stay.
    virtual bool DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& controls) = 0;
    // A middle key's handle dragged to the spread point: the key moves along
    // the segment start-end and the handle stays with it.
    void DragKeyAlong(const CPoint& start, const CPoint& point, const CPoint& end);
    bool IsNewFillDrag() const { return m_nHitCode == HitRectDrag; }
    CPoint LayoutToSpread(const CPoint& layout) const;
    CPoint SpreadToLayout(const CPoint& spread) const;

    QuarnGDI::CFillGradient* Gradient() const;
    // The layout point under the mouse cursor.
    CPoint CursorLayout() const;
    // Inside an edit scope named "Fill".
    void ColourAtPoint(const CPoint& layout, const QuarnGDI::CColour* pColour);
    void ColourKey(int key, const QuarnGDI::CColour& colour);

    // The control points at the drag's start.
    std::vector<CPoint> m_start;
};
