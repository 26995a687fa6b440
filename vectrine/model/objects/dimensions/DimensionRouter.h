// CDimensionRouter: the router of a dimension line. Instead of a path it
// draws the dimension's extension lines and dimension line, and it knows
// where the text goes: in its automatic place, or where the user dragged it,
// kept relative to the ends. This base class measures the straight distance;
// the horizontal, vertical, slanted and angular routers derive from it.
#pragma once

#include "model/objects/connectors/ConnectorRouter.h"

class CDimensionLineDo;
class Q2DLtGeneral;

class CDimensionRouter : public CConnectorRouter
{
    DECLARE_SERIAL(CDimensionRouter)
public:
    enum { KindHorizontal = 4, KindVertical = 5, KindSlanted = 6, KindAngular = 7 };

    CDimensionRouter() = default;

    CObjectWa* CopyFrom(const CObjectWa* pOther) override;
    bool UsesGraph() const override { return false; }
    bool IsConnectorRouter() const override { return false; }
    int GetSegmentHandles(Q2DArrayPoint&) const override { return 0; }
    void GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const override;
    void SerializeRouter(CArchive& ar) override;
    void SetNode(int index, const CPoint& point) override;
    void MoveSegment(int, const CPoint&) override {}
    void InsertNode(int, const CPoint&) override {}
    void DeleteNode(int) override {}
    void AddExtraOutline(Q2DOutline& outline) override;
    void GetTextOutline(Q2DOutline& outline) override;
    void SetNodes(const Q2DArrayPoint& points) override;
    void OnEndsChanged() override {}
    void ResetTextPosition() override { m_autoText = 1; }
    bool HasEditableNodes() const override { return true; }
    bool IsDimensionRouter() const override { return true; }

    virtual bool IsAngular() const { return false; }
    // The text's box grown by 5000 about the anchor (seen through the
    // transform), added as a rectangle and turned back.
    virtual void AddTextBox(Q2DOutline& outline, const Q2DLtGeneral& transform) const;
    virtual double Measure() const;
    virtual CPoint GetTextAnchor() const { return m_anchor; }
    virtual unsigned short GetTextAngle() const { return 0; }
    // Stores the dragged text position relative to the ends.
    virtual void SetOffsetPoint(const CPoint& point) { m_anchor = point; }
    virtual void SerializeData(CArchive& ar, int schema);
    // Extension lines, dimension line (cut for a text in it) and leaders,
    // laid out horizontally in the transform's frame.
    virtual void LayoutLinear(Q2DOutline& outline, bool textBox, const Q2DLtGeneral* pTransform) const;
    virtual void GetUnitChoices(CArray<int>& units) const;

    bool IsAutoText() const { return m_autoText != 0; }

protected:
    CDimensionLineDo* GetDimensionLine() const;
    // The untransformed box of the composed text (empty without a line).
    CRect GetTextBox() const;
    int GetTextPosition() const;
    CPoint GetEnd(int end) const;
    // The anchor in automatic mode: the middle of the box the ends span.
    CPoint GetEndsCentre() const;
    // How far a text's centre keeps from an extension line (its box's width
    // plus 10000, halved), and that width.
    void GetClearance(double& width, double& half) const;
    // Reads a stored double; a value that is no number is damage.
    static void SerializeDistance(CArchive& ar, double& value);

    int m_autoText { 1 };
    CPoint m_anchor { 0, 0 };
};

// The point at the angle (radians, counter-clockwise on the page) and radius
// from the centre, rounded half up.
CPoint PolarPoint(const CPoint& centre, double angle, double radius);
// The box grown by 5000 on every side, moved so that its centre is the point.
CRect TextRectAbout(const CRect& box, const CPoint& centre);
