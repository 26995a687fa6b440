// The object hit testers of the drawing view: visitors over one spread that
// meet the topmost object first and collect what lies under a point or
// inside a marquee. Only the current layer is visited unless every layer
// may be edited; locked and hidden layers never are.
#pragma once

#include "model/base/AddressSet.h"
#include "model/objects/ObjectVisitor.h"
#include "model/objects/ObjectsForward.h"

#include <atltypes.h>

#include <functional>

// Where a walk under a point may end, for a click that wants one object and
// not the whole stack: once it has listed an object that `accept` takes (any
// object when it is empty), or, while `pAfter` is under the point, once it
// has listed such an object after `pAfter`. What it listed up to there is
// what a whole walk lists first, in the same order.
struct CHitStop {
    std::function<bool(CBaseDo&)> accept;
    const CBaseDo* pAfter { nullptr };
};

class CVHitTester : public CObjectVisitor
{
public:
    void VisitLayer(CLayer* pLayer) override;
    void VisitSpread(CSpread* pSpread) override;

protected:
    CVHitTester(bool allLayers, CBaseDoVector& results, bool objectItself);
    // Appends the object, or its outermost container when that is what is
    // reported; nothing when it is already there.
    void Report(CBaseDo* pObject);
    // The rectangle that holds every point where this test finds an object:
    // the layer's index offers only the objects near it.
    virtual CRect GetSearchRect() const = 0;
    // True once the walk has found what it was stopped at.
    bool IsDone() const { return m_bDone; }

    bool m_bAllLayers;
    CBaseDoVector& m_results;
    bool m_bObjectItself;
    CSpread* m_pSpread { nullptr };
    bool m_bStops { false };
    CHitStop m_stop;

private:
    // The layer's objects near the search rectangle, topmost first.
    void VisitObjectsNear(CLayer* pLayer);
    // A walk lists each object it meets once: what one object of a layer
    // reports (itself, or its container for each hit child) is all in its
    // own visit, so only that visit's list and what was listed before the
    // walk began need looking at.
    bool IsListed(const CBaseDo* pObject);
    void NoteListedBefore();
    void StartVisit();

    CAddressSet m_listedBefore;
    size_t m_nKnown { 0 };
    size_t m_nVisitFirst { 0 };
    CAddressSet m_visitSet;
    size_t m_nVisitSetEnd { 0 };
    bool m_bDone { false };
};

class CVHitTesterPoint : public CVHitTester
{
public:
    CVHitTesterPoint(bool allLayers, const CPoint& point, CBaseDoVector& results, int tolerance, bool objectItself)
        : CVHitTester(allLayers, results, objectItself), m_point(point), m_nTolerance(tolerance)
    {
    }
    // A walk that ends where the stop says, testing from the top; without
    // one it lists every object under the point.
    CVHitTesterPoint(bool allLayers, const CPoint& point, CBaseDoVector& results, int tolerance, bool objectItself,
                     const CHitStop& stop);
    // A hit child reports its outermost container only when the container
    // is hit there too; a container is reported once, however many of its
    // children are hit, so that click cycling moves past it.
    void VisitObject(CBaseDo* pObject) override;

protected:
    CRect GetSearchRect() const override;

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

protected:
    CRect GetSearchRect() const override { return m_rect; }

private:
    CRect m_rect;
};
