// CSelection: the document's selected objects, all on one spread, with a key
// object, cached bounds and a centre of rotation, and the selected curve
// nodes. A child list over the selected objects that does not become their
// parent: the objects stay in their layers and groups while selected.
#pragma once

#include "model/objects/DoContainer.h"
#include "model/selection/NodeRef.h"

#include <Q2DLtGeneral.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <afx.h>
#include <atltypes.h>

#include <functional>
#include <memory>
#include <vector>

class CSpread;
class CVectrineDoc;
class NodeRefList;
class Q2DCurve;
class Q2DPolyCurve;
class Q2DPolyPolyCurve;
struct CSelectionBox;

class CSelection : public CObject, public CDoContainer
{
    DECLARE_SERIAL(CSelection)
public:
    // Bounds states.
    enum { BoundsClean = 0, BoundsDirty = 1, BoundsComputing = 2 };
    // Sort orders.
    enum { SortStacking = 0, SortLeft = 1, SortTop = 2 };

    CSelection();
    explicit CSelection(CVectrineDoc* pDoc);
    // A copy has its own, empty node list.
    CSelection(const CSelection& other);
    CSelection& operator=(const CSelection& other);
    ~CSelection() override;
    void Swap(CSelection& other);
    virtual CSelection* Clone() const { return new CSelection(*this); }

    // The child list.
    int GetCount() const override { return static_cast<int>(m_objects.size()); }
    int IndexOf(const CBaseDo* pObject) const override;
    // Appends; an object already selected is not added twice.
    void Add(CBaseDo* pObject) override;
    void InsertAt(const CBaseDoPtr& object, int index) override;
    void RemoveAt(int index) override;
    void RemoveAll() override;
    CBaseDo* GetItem(int index) const override;
    const CBaseDoVector& GetObjects() const { return m_objects; }
    CBaseDo* GetKeyObject() const { return m_key.Get(); }
    // One of the selected objects; anything else leaves the key as it is.
    void SetKeyObject(CBaseDo* pObject);

    // Queries.
    CVectrineDoc* GetDocument() const { return m_pDoc; }
    CSpread* GetSpread() const { return m_spread.Get(); }
    int GetSpreadIndex() const;
    Story::CRoot* GetStoryRoot() const;
    bool IsSameAs(const CSelection& other) const;
    bool HasSingleTransform() const;
    Q2DLtGeneral GetTransform() const;
    CPoint GetCentre();
    unsigned short GetRotation() const;
    CRect GetBox(bool withLine);
    void GetOutline(Q2DPolyPolyCurve& outline);
    void GetOutlineUntransformed(Q2DPolyPolyCurve& outline);
    CString GetDescription() const;
    bool AnyLocked() const;
    bool AnyInContainer() const;
    bool ContainsWebObjects(bool slices, bool hotspots) const;
    // Whether a selected object, or anything inside one, is a 3-D rotation.
    bool Holds3dRotation() const;
    // The select tool every selected object names; null when they differ
    // or none is selected.
    CRuntimeClass* GetAgreedSelectTool() const;
    // The selected objects that have a text frame of their own (GetTextAtt),
    // in the selection's order.
    const std::vector<CBaseDo*>& GetTextObjects() const;
    // Whether the objects count as many for drag outlines against the limit.
    bool IsLarge(int wireBoxLimit) const;

    // Changes.
    void SetSpread(int index);
    void Add(CBaseDo* pObject, int spread);
    // A different spread replaces the selection instead of extending it.
    void AddObjects(const CBaseDoVector& objects, int spread);
    void SetObjects(const CBaseDoVector& objects, int spread);
    // Each object (listed once) leaves the selection when it is in it and
    // joins it at the end when not, as removing or adding them one by one
    // would; on the selection's own spread.
    void ToggleObjects(const CBaseDoVector& objects, int spread);
    // On the spread the selection has now.
    void SetObjects(const CBaseDoVector& objects) { SetObjects(objects, GetSpreadIndex()); }
    void SetSingle(CBaseDo* pObject, int spread);
    void SetSingle(CBaseDo* pObject) { SetSingle(pObject, GetSpreadIndex()); }
    // The objects or their state changed: the bounds and the summaries
    // over the objects are worked out again when next asked for.
    void SetDirty()
    {
        m_boundsState = BoundsDirty;
        m_lineBoxKnown = false;
        m_summaries = Summaries();
        m_pending = Boxes();
    }
    bool IsDirty() const { return m_boundsState != BoundsClean; }
    void SetCentre(const CPoint& centre);
    void ResetCentre();
    void Transform(const Q2DLtGeneral& transform, int angle);
    // The same, showing each object to `before` just before it changes (one
    // pass over the objects for a record of what changes).
    void Transform(const Q2DLtGeneral& transform, int angle, const std::function<void(CBaseDo*)>& before);
    // The boxes worked out for the selected objects (known while the
    // selection is clean), and giving them back to the same objects.
    struct Boxes {
        bool known { false };
        CRect outline, display, line;
        bool lineKnown { false };
    };
    Boxes GetBoxes() const;
    void RestoreBoxes(const Boxes& boxes);
    // Unites the selected objects' boxes as a change visits them in turn,
    // each just after it changed (while it is at hand), and gives them to
    // the selection at the end: what RecalcBounds, and GetBox with lines
    // when asked for, would give then, without a pass of their own. An
    // object whose bounds are not worked out yet is worked out at the end;
    // one inside a selected container gives up (the boxes are worked out
    // again when next asked for), and so does one watched by others (the
    // connectors glued to it) unless its change left every other object as
    // it was (othersKept: a transform, a placement put back, or a copy put
    // back into an object with nothing inside it, none of which tells any
    // watcher; a container's copy put back glues its members' watchers
    // again), and only where every change it united kept the others.
    // The watchers change later, when they hear of the edit: boxes united
    // over watched objects are not given as known but held aside, and the
    // first ask takes them rather than work them out only while no
    // connector has changed since (CConnectorDo::GetBoxChanges), so that
    // they are what working them out at that ask gives. The box with lines
    // is then not united (the watchers most often route again before it is
    // asked for), only given back where known.
    // A change that gives the objects back a state whose boxes were known
    // (a record's undo and redo) gives back the box with lines known with
    // them rather than working it out from every object's lines: taken when
    // the outline and display boxes united come out as those known with it.
    class CBoxUnion
    {
    public:
        explicit CBoxUnion(bool lines) : m_lines(lines) {}
        void Add(CBaseDo& object, bool othersKept = false);
        void Give(CSelection& selection);
        // The boxes known for the objects as the change leaves them.
        void GiveBackLineBox(const Boxes& known);

    private:
        void Unite(CBaseDo& object);

        bool m_valid { true };
        bool m_watched { false };
        bool m_othersTouched { false };
        bool m_lines;
        Boxes m_known;
        bool m_first { true };
        CRect m_outline { 0, 0, 0, 0 }, m_display { 0, 0, 0, 0 }, m_line { 0, 0, 0, 0 };
        std::vector<CBaseDo*> m_later;
    };
    // Answers over every selected object, worked out together once until
    // the objects change (SetDirty, which every change of the list calls).
    struct Summaries {
        bool known { false };
        CRuntimeClass* pTool { nullptr };
        bool rotation { false };
        // Shared by copies of the selection, which hold the same objects.
        std::shared_ptr<const std::vector<CBaseDo*>> texts;
    };
    // A move leaves them as they were (which objects have text, the tool
    // they agree on, 3-D rotations): its record takes them before it selects
    // the same objects again and gives them back after.
    const Summaries& GetSummaries() const { return m_summaries; }
    void RestoreSummaries(const Summaries& summaries) { m_summaries = summaries; }
    // Whether the box with lines of two or more objects is known.
    bool KnowsLineBox() const { return m_lineBoxKnown && m_boundsState == BoundsClean && GetCount() >= 2; }
    void Set3dEffects(bool on);
    void Sort(int order = SortStacking);
    void Render(QuarnGDI::CRenderContextStack* pStack);
    bool SetupSelectionBox(CSelectionBox& box, const Q2DLtGeneral* pTransform);

    // Bounds.
    void RecalcBounds();
    // The outline bounds (kind 0).
    const CRect& GetBounds() const { return m_outlineBounds; }
    const CRect& GetOutlineBounds() const { return m_outlineBounds; }
    // With lines and effects (kind 2).
    const CRect& GetDisplayBounds() const { return m_displayBounds; }

    // Selected curve nodes.
    NodeRefList& GetSelectedNodes() { return *m_pNodes; }
    const NodeRefList& GetSelectedNodes() const { return *m_pNodes; }
    void ClearSelectedNodes();
    const Q2DPolyCurve* GetNodeCurves(const NodeRef& ref) const;
    const Q2DCurve* GetNodeCurve(const NodeRef& ref) const;

    void Serialize(CArchive& ar) override;

private:
    void SetSpreadFromObject(const CBaseDo* pObject);
    // Takes the boxes held aside, where they still hold, for a selection
    // whose bounds are not worked out: the bounds, and the box with lines
    // too when asked.
    bool TakePendingBoxes(bool lines);
    void SortByStacking(const CSpread& spread);

    CVectrineDoc* m_pDoc { nullptr };
    CBaseDoVector m_objects;
    CBaseDoPtr m_key;
    int m_boundsState { BoundsDirty };
    CRect m_outlineBounds { 0, 0, 0, 0 };
    CRect m_displayBounds { 0, 0, 0, 0 };
    // The box with lines of two or more objects, kept while the bounds are.
    CRect m_lineBox { 0, 0, 0, 0 };
    bool m_lineBoxKnown { false };
    // Boxes a change united over watched objects, held aside with the count
    // of connector changes when they were made.
    Boxes m_pending;
    unsigned long long m_pendingChanges { 0 };
    Kernel::CPtr<CSpread> m_spread;
    CPoint m_centre { 0, 0 };
    std::unique_ptr<NodeRefList> m_pNodes;
    void Summarise() const;
    mutable Summaries m_summaries;
};
