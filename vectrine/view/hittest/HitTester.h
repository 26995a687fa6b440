// The object hit testers of the drawing view: visitors over one spread that
// meet the topmost object first and collect what lies under a point or
// inside a marquee. Only the current layer is visited unless every layer
// may be edited; locked and hidden layers never are.
#pragma once

#include "model/objects/ObjectVisitor.h"
#include "model/objects/ObjectsForward.h"

#include <atltypes.h>

#include <unordered_set>

class CVHitTester : public CObjectVisitor
{
public:
    void VisitLayer(CLayer* pLayer) override;
    void VisitSpread(CSpread* pSpread) override;

protected:
    CVHitTester(bool allLayers, CBaseDoVector& results, bool objectItself)
        : m_bAllLayers(allLayers), m_results(results), m_bObjectItself(objectItself)
    {
    }
    // Appends the object, or its outermost container when that is what is
    // reported; nothing when it is already there.
    void Report(CBaseDo* pObject);

    bool m_bAllLayers;
    CBaseDoVector& m_results;
    bool m_bObjectItself;
    CSpread* m_pSpread { nullptr };

private:
    // What the results hold, filled on the first report.
    std::unordered_set<const CBaseDo*> m_reported;
    bool m_bReportedFilled { false };
};

class CVHitTesterPoint : public CVHitTester
{
public:
    CVHitTesterPoint(bool allLayers, const CPoint& point, CBaseDoVector& results, int tolerance, bool objectItself)
        : CVHitTester(allLayers, results, objectItself), m_point(point), m_nTolerance(tolerance)
    {
    }
    // A hit child reports its outermost container only when the container
    // is hit there too; a container is reported once, however many of its
    // children are hit, so that click cycling moves past it.
    void VisitObject(CBaseDo* pObject) override;

private:
    CPoint m_point;
    int m_nTolerance;
};

class CVHitTesterRect : public CVHitTester
{
public:
    CVHitTesterRect(bool allLayers, const CRect& rect, CBaseDoVector& results, bool objectItself)
        : CVHitTester(allLayers, results, objectItself), m_rect(rect)
    {
    }
    // Inside when both corners of the outline bounds are (right and bottom
    // edges of the marquee excluded).
    void VisitObject(CBaseDo* pObject) override;

private:
    CRect m_rect;
};
