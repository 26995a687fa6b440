#include "model/selection/Selection.h"

#include "model/document/DocHint.h"
#include "model/base/AddressSet.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/web/WebObjectVisitor.h"
#include "model/objects/BaseDo.h"
#include "model/objects/CurveEditInterface.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/selection/NodeRefList.h"
#include "model/selection/SelectionBox.h"
#include "Vectrine/ViewRes.h"

#include <Common/FF.h>
#include <Kernel/ArchiveMaps.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <Story/Root.h>

#include <algorithm>
#include <climits>
#include <utility>

IMPLEMENT_SERIAL(CSelection, CObject, 16)

namespace {

constexpr int kSelectionSchema = 16;

void UnionInto(CRect& into, const CRect& rect, bool& first)
{
    if (first)
        into = rect;
    else
        into.UnionRect(into, rect);
    first = false;
}

// One object's step of the selection's bounds: its outline and display
// bounds, both first or both united.
void UniteBounds(CRect& outline, CRect& display, const CBaseDo& object, bool& first)
{
    const bool wasFirst = first;
    UnionInto(outline, object.GetBoundsRect(0), first);
    first = wasFirst;
    UnionInto(display, object.GetBoundsRect(2), first);
}

// Asks memory for what working out the boxes of the objects a few places on
// reads, as a build of a layer's index does: each object's own bytes well
// ahead, then each level of what it points at (its lines and curves, a
// group's children; the curves, the children's own bytes; the points)
// nearer, once the level before has had time to arrive; as many levels as
// the pass reads (one for boxes already worked out). The selected objects
// of a large selection lie far apart, and each read would otherwise wait
// for memory in turn.
void PrefetchBoxesAhead(const CBaseDoVector& objects, size_t at, int levels = 4)
{
    constexpr size_t kAhead = 32;
    for (int step = 0; step < levels; ++step) {
        const size_t ahead = at + (kAhead >> step);
        if (ahead >= objects.size())
            continue;
        if (const CBaseDo* pAhead = objects[ahead].Get())
            step == 0 ? pAhead->PrefetchForRender(0) : pAhead->PrefetchForBounds(step);
    }
}

// Whether the object or anything inside it is a 3-D rotation. Objects of
// the class last seen to be none skip the walk up its bases.
bool ObjectHolds3dRotation(const CBaseDo& object, const CRuntimeClass*& pPlain)
{
    const CRuntimeClass* pClass = object.GetRuntimeClass();
    if (pClass != pPlain) {
        if (pClass->IsDerivedFrom(RUNTIME_CLASS(CRotate3dDo)))
            return true;
        pPlain = pClass;
    }
    const CDoContainer* pChildren = object.GetContainer();
    if (pChildren == nullptr)
        return false;
    for (int i = 0; i < pChildren->GetCount(); ++i)
        if (const CBaseDo* pChild = pChildren->GetItem(i); pChild != nullptr && ObjectHolds3dRotation(*pChild, pPlain))
            return true;
    return false;
}

} // namespace

CSelection::CSelection() : m_pNodes(std::make_unique<NodeRefList>()) {}

CSelection::CSelection(CVectrineDoc* pDoc) : m_pDoc(pDoc), m_pNodes(std::make_unique<NodeRefList>()) {}

CSelection::CSelection(const CSelection& other)
    : CObject(), CDoContainer(), m_pDoc(other.m_pDoc), m_objects(other.m_objects), m_key(other.m_key),
      m_boundsState(other.m_boundsState), m_outlineBounds(other.m_outlineBounds),
      m_displayBounds(other.m_displayBounds), m_lineBox(other.m_lineBox), m_lineBoxKnown(other.m_lineBoxKnown),
      m_pending(other.m_pending), m_pendingChanges(other.m_pendingChanges), m_spread(other.m_spread), m_centre(other.m_centre),
      m_pNodes(std::make_unique<NodeRefList>()), m_summaries(other.m_summaries)
{
}

CSelection& CSelection::operator=(const CSelection& other)
{
    if (this != &other) {
        CSelection copy(other);
        Swap(copy);
    }
    return *this;
}

CSelection::~CSelection() = default;

void CSelection::Swap(CSelection& other)
{
    std::swap(m_pDoc, other.m_pDoc);
    m_objects.swap(other.m_objects);
    std::swap(m_key, other.m_key);
    std::swap(m_boundsState, other.m_boundsState);
    std::swap(m_outlineBounds, other.m_outlineBounds);
    std::swap(m_displayBounds, other.m_displayBounds);
    std::swap(m_lineBox, other.m_lineBox);
    std::swap(m_lineBoxKnown, other.m_lineBoxKnown);
    std::swap(m_pending, other.m_pending);
    std::swap(m_pendingChanges, other.m_pendingChanges);
    std::swap(m_spread, other.m_spread);
    std::swap(m_centre, other.m_centre);
    std::swap(m_pNodes, other.m_pNodes);
    std::swap(m_summaries, other.m_summaries);
}

// --- the child list -----------------------------------------------------------------

int CSelection::IndexOf(const CBaseDo* pObject) const
{
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].Get() == pObject)
            return static_cast<int>(i);
    return -1;
}

void CSelection::Add(CBaseDo* pObject)
{
    InsertAt(CBaseDoPtr(pObject), GetCount());
}

void CSelection::SetKeyObject(CBaseDo* pObject)
{
    if (pObject != nullptr && IndexOf(pObject) >= 0)
        m_key = pObject;
}

void CSelection::InsertAt(const CBaseDoPtr& object, int index)
{
    if (!object || IndexOf(object.Get()) >= 0)
        return;
    if (!m_spread)
        SetSpreadFromObject(object.Get());
    index = std::clamp(index, 0, GetCount());
    m_objects.insert(m_objects.begin() + index, object);
    m_key = object;
    ClearSelectedNodes();
    SetDirty();
}

void CSelection::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const CBaseDoPtr removed = m_objects[index];
    m_objects.erase(m_objects.begin() + index);
    if (m_objects.empty())
        m_spread = nullptr;
    if (m_key == removed)
        m_key = m_objects.empty() ? CBaseDoPtr() : m_objects.back();
    ClearSelectedNodes();
    SetDirty();
}

void CSelection::RemoveAll()
{
    m_objects.clear();
    m_key = nullptr;
    m_spread = nullptr;
    ClearSelectedNodes();
    SetDirty();
}

CBaseDo* CSelection::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_objects[index].Get() : nullptr;
}

// --- queries ------------------------------------------------------------------------

int CSelection::GetSpreadIndex() const
{
    if (!m_spread || m_pDoc == nullptr)
        return -1;
    return m_pDoc->GetSpreadIndex(m_spread.Get());
}

Story::CRoot* CSelection::GetStoryRoot() const
{
    return m_pDoc != nullptr ? &m_pDoc->GetStoryRoot() : nullptr;
}

bool CSelection::IsSameAs(const CSelection& other) const
{
    return m_objects.size() == other.m_objects.size() &&
           std::equal(m_objects.begin(), m_objects.end(), other.m_objects.begin(),
                      [](const CBaseDoPtr& a, const CBaseDoPtr& b) { return a.Get() == b.Get(); });
}

bool CSelection::HasSingleTransform() const
{
    return GetCount() == 1 && !m_objects.front()->GetTransform().IsIdentity();
}

Q2DLtGeneral CSelection::GetTransform() const
{
    return HasSingleTransform() ? m_objects.front()->GetTransform() : Q2DLtGeneral();
}

CPoint CSelection::GetCentre()
{
    // One object turns about its own centre of rotation.
    if (GetCount() == 1)
        return m_objects.front()->GetRotationCentre();
    return m_centre;
}

unsigned short CSelection::GetRotation() const
{
    return m_objects.empty() ? 0 : m_objects.front()->GetRotation();
}

CRect CSelection::GetBox(bool withLine)
{
    if (!HasSingleTransform() && !withLine) {
        RecalcBounds();
        return m_outlineBounds;
    }
    if (GetCount() == 1)
        return m_objects.front()->GetLocalBox(withLine);
    // Two or more objects have no transform of their own: the box asked
    // for here is the one with lines, and it changes when the bounds do.
    if (m_lineBoxKnown && m_boundsState == BoundsClean)
        return m_lineBox;
    if (m_boundsState != BoundsComputing && TakePendingBoxes(true))
        return m_lineBox;
    // Bounds not yet worked out are worked out in the same pass, as
    // RecalcBounds would: the box is kept only with them.
    const bool bounds = m_boundsState == BoundsDirty;
    if (bounds) {
        m_boundsState = BoundsComputing;
        m_outlineBounds.SetRectEmpty();
        m_displayBounds.SetRectEmpty();
    }
    CRect box(0, 0, 0, 0);
    bool first = true;
    bool firstBounds = true;
    for (size_t at = 0; at < m_objects.size(); ++at) {
        PrefetchBoxesAhead(m_objects, at);
        const CBaseDoPtr& object = m_objects[at];
        if (bounds)
            UniteBounds(m_outlineBounds, m_displayBounds, *object, firstBounds);
        CRect local = object->GetLocalBox(withLine);
        object->GetTransform().ApplyToMaxRect(local);
        local.NormalizeRect();
        UnionInto(box, local, first);
    }
    if (bounds) {
        m_centre = m_outlineBounds.CenterPoint();
        m_boundsState = BoundsClean;
    }
    m_lineBoxKnown = m_boundsState == BoundsClean;
    m_lineBox = box;
    return box;
}

bool CSelection::IsLarge(int wireBoxLimit) const
{
    int remainder = wireBoxLimit;
    for (const CBaseDoPtr& object : m_objects) {
        if (remainder <= 0)
            break;
        const CDoContainer* pChildren = object->GetContainer();
        remainder -= pChildren != nullptr ? pChildren->GetCount() : 1;
    }
    return remainder <= 0;
}

void CSelection::GetOutline(Q2DPolyPolyCurve& outline)
{
    outline.DeleteAll();
    if (IsLarge(CBaseDo::GetWireBoxLimit())) {
        RecalcBounds();
        outline.AddRect(m_outlineBounds);
        return;
    }
    for (const CBaseDoPtr& object : m_objects)
        object->AddOutline(outline);
}

void CSelection::GetOutlineUntransformed(Q2DPolyPolyCurve& outline)
{
    GetOutline(outline);
    outline.Transform(GetTransform().GetInverse());
}

CString CSelection::GetDescription() const
{
    if (m_objects.empty())
        return CResourceString(IDS_SELECTION_EMPTY).Get();
    if (GetCount() == 1) {
        const CBaseDo& object = *m_objects.front();
        return object.GetName().IsEmpty() ? object.GetTypeName() : object.GetName();
    }
    CString text;
    text.Format(CResourceString(IDS_SELECTION_OBJECTS).Get(), GetCount());
    return text;
}

bool CSelection::AnyLocked() const
{
    return std::any_of(m_objects.begin(), m_objects.end(),
                       [](const CBaseDoPtr& o) { return o->HasFlag(CBaseDo::FlagLocked); });
}

bool CSelection::AnyInContainer() const
{
    return std::any_of(m_objects.begin(), m_objects.end(),
                       [](const CBaseDoPtr& o) { return o->GetOutermostContainer(true) != nullptr; });
}

bool CSelection::ContainsWebObjects(bool slices, bool hotspots) const
{
    std::unique_ptr<CWebExistanceVisitor> pVisitor;
    if (slices && hotspots)
        pVisitor = std::make_unique<CWebExistanceVisitor>();
    else if (slices)
        pVisitor = std::make_unique<CImageSliceExistanceVisitor>();
    else if (hotspots)
        pVisitor = std::make_unique<CImageMapExistanceVisitor>();
    else
        return false;
    pVisitor->VisitSelection(const_cast<CSelection*>(this));
    return pVisitor->IsFound();
}

bool CSelection::Holds3dRotation() const
{
    Summarise();
    return m_summaries.rotation;
}

CRuntimeClass* CSelection::GetAgreedSelectTool() const
{
    Summarise();
    return m_summaries.pTool;
}

const std::vector<CBaseDo*>& CSelection::GetTextObjects() const
{
    Summarise();
    return *m_summaries.texts;
}

void CSelection::Summarise() const
{
    if (m_summaries.known)
        return;
    // One pass for all three: the redraw that asks for one asks for the
    // others, and a pass over many objects costs mostly in reaching them.
    // The tool follows the object's class: a run of one class is asked
    // once, and the first that differs settles it.
    auto texts = std::make_shared<std::vector<CBaseDo*>>();
    bool rotation = false;
    const CRuntimeClass* pPlain = nullptr;
    bool agreeing = true;
    CRuntimeClass* pAgreed = nullptr;
    const CRuntimeClass* pAsked = nullptr;
    for (size_t at = 0; at < m_objects.size(); ++at) {
        // The objects, and a group's children, ahead.
        PrefetchBoxesAhead(m_objects, at, 3);
        const CBaseDoPtr& object = m_objects[at];
        if (object->GetTextAtt() != nullptr)
            texts->push_back(object.Get());
        if (!rotation)
            rotation = ObjectHolds3dRotation(*object, pPlain);
        if (!agreeing)
            continue;
        const CRuntimeClass* pClass = object->GetRuntimeClass();
        if (pClass == pAsked)
            continue;
        CRuntimeClass* pTool = object->GetSelectToolClass();
        if (pAsked != nullptr && pTool != pAgreed) {
            pAgreed = nullptr;
            agreeing = false;
            continue;
        }
        pAgreed = pTool;
        pAsked = pClass;
    }
    m_summaries.known = true;
    m_summaries.pTool = pAgreed;
    m_summaries.rotation = rotation;
    m_summaries.texts = std::move(texts);
}

// --- changes ------------------------------------------------------------------------

void CSelection::SetSpread(int index)
{
    m_spread = m_pDoc != nullptr ? m_pDoc->GetSpread(index) : nullptr;
}

void CSelection::SetSpreadFromObject(const CBaseDo* pObject)
{
    CSpread* pSpread = GetSpreadOfObject(pObject);
    if (pSpread != nullptr && m_pDoc != nullptr && m_pDoc->GetSpreadIndex(pSpread) >= 0)
        m_spread = pSpread;
}

void CSelection::Add(CBaseDo* pObject, int spread)
{
    SetSpread(spread);
    Add(pObject);
}

void CSelection::AddObjects(const CBaseDoVector& objects, int spread)
{
    const CSpread* pWanted = m_pDoc != nullptr ? m_pDoc->GetSpread(spread) : nullptr;
    if (!m_spread || m_spread.Get() != pWanted) {
        m_objects.clear();
        m_key = nullptr;
    }
    SetSpread(spread);
    CAddressSet present(m_objects.size() + objects.size());
    for (const CBaseDoPtr& object : m_objects)
        present.Insert(object.Get());
    m_objects.reserve(m_objects.size() + objects.size());
    for (const CBaseDoPtr& object : objects)
        if (object && present.Insert(object.Get()))
            m_objects.push_back(object);
    m_key = m_objects.empty() ? CBaseDoPtr() : m_objects.back();
    ClearSelectedNodes();
    SetDirty();
}

void CSelection::ToggleObjects(const CBaseDoVector& objects, int spread)
{
    CAddressSet listed(objects.size());
    for (const CBaseDoPtr& object : objects)
        if (object)
            listed.Insert(object.Get());
    CAddressSet present(m_objects.size() + objects.size());
    CBaseDoVector kept;
    kept.reserve(m_objects.size() + objects.size());
    for (const CBaseDoPtr& object : m_objects) {
        present.Insert(object.Get());
        if (!listed.Contains(object.Get()))
            kept.push_back(object);
    }
    const bool keyLeft = m_key && listed.Contains(m_key.Get());
    CBaseDoPtr added;
    for (const CBaseDoPtr& object : objects)
        if (object && present.Insert(object.Get())) {
            kept.push_back(object);
            added = object;
        }
    if (kept.size() == m_objects.size() && !added && !keyLeft)
        return;
    m_objects.swap(kept);
    if (added) {
        SetSpread(spread);
        m_key = added;
    } else if (keyLeft) {
        m_key = m_objects.empty() ? CBaseDoPtr() : m_objects.back();
    }
    if (m_objects.empty())
        m_spread = nullptr;
    ClearSelectedNodes();
    SetDirty();
}

void CSelection::SetObjects(const CBaseDoVector& objects, int spread)
{
    // The objects it holds, in their order, on its spread: left as selecting
    // them again would leave it, without the set that drops repeats.
    if (m_spread && m_pDoc != nullptr && m_spread.Get() == m_pDoc->GetSpread(spread) &&
        objects.size() == m_objects.size() &&
        std::equal(objects.begin(), objects.end(), m_objects.begin(),
                   [](const CBaseDoPtr& a, const CBaseDoPtr& b) { return a.Get() == b.Get(); })) {
        m_key = m_objects.empty() ? CBaseDoPtr() : m_objects.back();
        ClearSelectedNodes();
        SetDirty();
        return;
    }
    RemoveAll();
    AddObjects(objects, spread);
}

void CSelection::SetSingle(CBaseDo* pObject, int spread)
{
    SetSpread(spread);
    m_objects.clear();
    m_key = nullptr;
    if (pObject != nullptr) {
        m_objects.emplace_back(pObject);
        m_key = m_objects.back();
        if (!m_spread)
            SetSpreadFromObject(pObject);
    }
    ClearSelectedNodes();
    SetDirty();
}

void CSelection::SetCentre(const CPoint& centre)
{
    if (GetCount() == 1) {
        m_objects.front()->SetRotationCentre(centre);
        return;
    }
    RecalcBounds();
    m_centre = centre;
}

void CSelection::ResetCentre()
{
    if (GetCount() == 1) {
        m_objects.front()->ResetRotationCentre();
        return;
    }
    RecalcBounds();
    m_centre = m_outlineBounds.CenterPoint();
}

void CSelection::Transform(const Q2DLtGeneral& transform, int angle)
{
    Transform(transform, angle, nullptr);
}

void CSelection::Transform(const Q2DLtGeneral& transform, int angle, const std::function<void(CBaseDo*)>& before)
{
    const bool moveCentre = GetCount() >= 2 && m_boundsState == BoundsClean;
    // One object's centre is its own, fixed by asking for it: shown first as
    // it was before that.
    const bool single = GetCount() == 1;
    if (before && single)
        before(m_objects.front().Get());
    CPoint centre = GetCentre();
    transform.ApplyTo(centre);
    // A move by whole units keeps most objects' bounds, moved: the boxes
    // are united as it goes. Boxes not worked out keep the centre as set
    // until they are.
    const bool move = m_boundsState == BoundsClean && angle == 0 && CBaseDo::IsWholeMove(transform);
    CBoxUnion boxes(move && KnowsLineBox());
    // The objects ahead are asked for as a drawing asks for them: each
    // itself sixteen ahead, what it holds (fills, lines, effects) eight
    // ahead, which a transform and a move's record read too.
    constexpr size_t kAhead = 8;
    const size_t count = m_objects.size();
    for (size_t at = 0; at < count; ++at) {
        for (int step = 0; step < 2; ++step) {
            const size_t ahead = at + kAhead * static_cast<size_t>(2 - step);
            if (ahead < count)
                m_objects[ahead]->PrefetchForRender(step);
        }
        const CBaseDoPtr& object = m_objects[at];
        if (before && !single)
            before(object.Get());
        object->AddRotation(static_cast<unsigned short>(angle));
        object->Transform(transform);
        if (move)
            boxes.Add(*object, true);
    }
    if (move) {
        // A move leaves the answers over the objects as they were.
        const Summaries summaries = m_summaries;
        boxes.Give(*this);
        m_summaries = summaries;
    } else {
        SetDirty();
    }
    if (moveCentre)
        SetCentre(centre);
}

CSelection::Boxes CSelection::GetBoxes() const
{
    Boxes boxes;
    boxes.known = m_boundsState == BoundsClean;
    boxes.outline = m_outlineBounds;
    boxes.display = m_displayBounds;
    boxes.line = m_lineBox;
    boxes.lineKnown = m_lineBoxKnown;
    return boxes;
}

void CSelection::RestoreBoxes(const Boxes& boxes)
{
    if (!boxes.known) {
        SetDirty();
        return;
    }
    m_pending = Boxes();
    m_boundsState = BoundsClean;
    m_outlineBounds = boxes.outline;
    m_displayBounds = boxes.display;
    m_lineBox = boxes.line;
    m_lineBoxKnown = boxes.lineKnown;
    m_centre = m_outlineBounds.CenterPoint();
}

void CSelection::CBoxUnion::Add(CBaseDo& object, bool othersKept)
{
    if (!m_valid)
        return;
    // A selected container's change would change its members after them,
    // and a watched object's (unless it kept the others) the objects
    // watching it.
    const CDoContainer* pParent = object.GetParent();
    const CRuntimeClass* pHolder = pParent != nullptr ? pParent->GetRuntimeClass() : nullptr;
    if (pHolder != nullptr && pHolder->IsDerivedFrom(RUNTIME_CLASS(CBaseDo))) {
        m_valid = false;
        return;
    }
    if (object.GetObserverCount() > 0) {
        if (!othersKept) {
            m_valid = false;
            return;
        }
        // Its watchers most often change before the box with lines is
        // asked for (they route again): it is not worked out meanwhile.
        m_watched = true;
        m_lines = false;
    }
    m_othersTouched = m_othersTouched || !othersKept;
    if (object.HasCurrentBounds())
        Unite(object);
    else
        m_later.push_back(&object);
}

void CSelection::CBoxUnion::Unite(CBaseDo& object)
{
    const CRect& outline = object.GetBoundsRect(0);
    const CRect& display = object.GetBoundsRect(2);
    CRect line(0, 0, 1, 1);
    if (m_lines) {
        line = object.GetLocalBox(true);
        object.GetTransform().ApplyToMaxRect(line);
        line.NormalizeRect();
    }
    // Empty boxes unite by the order they come in: left to RecalcBounds.
    if (outline.IsRectEmpty() || display.IsRectEmpty() || line.IsRectEmpty()) {
        m_valid = false;
        return;
    }
    if (m_first) {
        m_outline = outline;
        m_display = display;
        m_line = line;
        m_first = false;
        return;
    }
    m_outline.UnionRect(m_outline, outline);
    m_display.UnionRect(m_display, display);
    m_line.UnionRect(m_line, line);
}

void CSelection::CBoxUnion::Give(CSelection& selection)
{
    for (CBaseDo* pObject : m_later) {
        if (!m_valid)
            break;
        Unite(*pObject);
    }
    m_later.clear();
    if (!m_valid || m_first) {
        selection.SetDirty();
        return;
    }
    Boxes boxes;
    boxes.known = true;
    boxes.outline = m_outline;
    boxes.display = m_display;
    boxes.line = m_line;
    boxes.lineKnown = m_lines && selection.GetCount() >= 2;
    if (!m_lines && m_known.known && m_known.lineKnown && m_known.outline == m_outline &&
        m_known.display == m_display) {
        boxes.line = m_known.line;
        boxes.lineKnown = selection.GetCount() >= 2;
    }
    if (m_watched) {
        // Held aside until asked for: the watchers may change first. A
        // change that may have changed other objects (a watched object's
        // watchers met before it among them) leaves nothing held.
        selection.SetDirty();
        if (m_othersTouched)
            return;
        selection.m_pending = boxes;
        selection.m_pendingChanges = CConnectorDo::GetBoxChanges();
        return;
    }
    selection.RestoreBoxes(boxes);
}

void CSelection::CBoxUnion::GiveBackLineBox(const Boxes& known)
{
    // Each object's box with lines is worked out from its own state alone:
    // objects given back their state give back their boxes.
    m_known = known;
    m_lines = false;
}

void CSelection::Set3dEffects(bool on)
{
    CRect changed(0, 0, 0, 0);
    for (const CBaseDoPtr& object : m_objects)
        object->Toggle3dEffects(&changed, !on);
    if (changed.IsRectEmpty())
        return;
    SetDirty();
    if (m_pDoc == nullptr)
        return;
    m_pDoc->OpenCmdGroup();
    CSpreadRect area(GetSpreadIndex(), changed);
    m_pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
    m_pDoc->CloseCmdGroup();
}

void CSelection::Sort(int order)
{
    if (!m_spread)
        return;
    const CSpread& spread = *m_spread;
    auto byLeft = [](const CBaseDoPtr& a, const CBaseDoPtr& b) {
        return a->GetBoundsRect(0).left < b->GetBoundsRect(0).left;
    };
    auto byTop = [](const CBaseDoPtr& a, const CBaseDoPtr& b) {
        return a->GetBoundsRect(0).top < b->GetBoundsRect(0).top;
    };
    if (order == SortLeft)
        std::sort(m_objects.begin(), m_objects.end(), byLeft);
    else if (order == SortTop)
        std::sort(m_objects.begin(), m_objects.end(), byTop);
    else
        SortByStacking(spread);
    // The text objects are listed in the selection's order.
    m_summaries = Summaries();
    ClearSelectedNodes();
}

void CSelection::SortByStacking(const CSpread& spread)
{
    // The objects' places found in one pass, then sorted by them: the
    // layer's index in the spread and the index in that layer. Objects in no
    // layer of the spread (the web layer's, a group's) go last.
    const std::vector<CSpread::Place> places = spread.FindPlacesOfObjects(m_objects);
    std::vector<std::pair<std::pair<int, int>, size_t>> keyed(m_objects.size());
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const CSpread::Place& place = places[i];
        keyed[i].first = place.layer >= 0 && place.index >= 0 ? std::make_pair(place.layer, place.index)
                                                               : std::make_pair(INT_MAX, INT_MAX);
        keyed[i].second = i;
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    CBaseDoVector sorted;
    sorted.reserve(m_objects.size());
    for (const auto& entry : keyed)
        sorted.push_back(std::move(m_objects[entry.second]));
    m_objects.swap(sorted);
}

void CSelection::Render(QuarnGDI::CRenderContextStack* pStack)
{
    for (const CBaseDoPtr& object : m_objects)
        object->RenderEffects(pStack);
}

bool CSelection::SetupSelectionBox(CSelectionBox& box, const Q2DLtGeneral* pTransform)
{
    box.m_nSpread = GetSpreadIndex();
    box.m_box = GetBox(false);
    box.m_transform = pTransform != nullptr ? *pTransform : GetTransform();
    box.m_rotation = GetRotation();
    bool horizontal = !m_objects.empty();
    bool vertical = horizontal;
    for (const CBaseDoPtr& object : m_objects) {
        if (dynamic_cast<const CPolyCurveDo*>(object.Get()) == nullptr) {
            horizontal = vertical = false;
            break;
        }
        const CRect local = object->GetLocalBox(false);
        if (local.Height() >= 2)
            horizontal = false;
        if (local.Width() >= 2)
            vertical = false;
    }
    box.m_bAllHorizontalLines = horizontal;
    box.m_bAllVerticalLines = vertical;
    box.m_nLayerPosition = -1;
    if (GetCount() == 1)
        if (const auto* pLayer = dynamic_cast<const CLayer*>(m_objects.front()->GetParent()))
            box.m_nLayerPosition = pLayer->IndexOf(m_objects.front().Get());
    return true;
}

// --- bounds -------------------------------------------------------------------------

void CSelection::RecalcBounds()
{
    if (m_boundsState == BoundsClean)
        return;
    if (m_boundsState == BoundsDirty && TakePendingBoxes(false))
        return;
    m_boundsState = BoundsComputing;
    m_lineBoxKnown = false;
    m_outlineBounds.SetRectEmpty();
    m_displayBounds.SetRectEmpty();
    bool first = true;
    for (size_t at = 0; at < m_objects.size(); ++at) {
        PrefetchBoxesAhead(m_objects, at, 1);
        UniteBounds(m_outlineBounds, m_displayBounds, *m_objects[at], first);
    }
    m_centre = m_outlineBounds.CenterPoint();
    m_boundsState = BoundsClean;
}

bool CSelection::TakePendingBoxes(bool lines)
{
    if (!m_pending.known)
        return false;
    // A connector changed since: they may no longer be what working them
    // out gives.
    if (m_pendingChanges != CConnectorDo::GetBoxChanges()) {
        m_pending = Boxes();
        return false;
    }
    if (lines && !m_pending.lineKnown)
        return false;
    if (m_boundsState == BoundsDirty) {
        m_outlineBounds = m_pending.outline;
        m_displayBounds = m_pending.display;
        m_centre = m_outlineBounds.CenterPoint();
        m_boundsState = BoundsClean;
        m_lineBoxKnown = false;
    }
    if (lines) {
        m_lineBox = m_pending.line;
        m_lineBoxKnown = true;
        m_pending = Boxes();
    }
    return true;
}


// --- selected nodes -----------------------------------------------------------------

void CSelection::ClearSelectedNodes()
{
    m_pNodes->Clear();
}

const Q2DPolyCurve* CSelection::GetNodeCurves(const NodeRef& ref) const
{
    const CBaseDo* pObject = GetItem(ref.object);
    const auto* pEdit = dynamic_cast<const CCurveEditInterface*>(pObject);
    if (pEdit == nullptr || !pEdit->IsCurveEditable())
        return nullptr;
    return pEdit->GetEditCurves();
}

const Q2DCurve* CSelection::GetNodeCurve(const NodeRef& ref) const
{
    const Q2DPolyCurve* pCurves = GetNodeCurves(ref);
    if (pCurves == nullptr || ref.curve < 0 || ref.curve >= pCurves->GetSize())
        return nullptr;
    return pCurves->GetAt(ref.curve);
}

// --- archive form -------------------------------------------------------------------

void CSelection::Serialize(CArchive& ar)
{
    Persist::CArchiveMaps& maps = Persist::CArchiveMaps::Instance();
    maps.OpenArchive(ar);
    try {
        if (ar.IsStoring()) {
            Sort(SortStacking);
            QCFF::SerializeSchema(ar, kSelectionSchema, kSelectionSchema);
            if (Story::CRoot* pRoot = GetStoryRoot())
                ar.MapObject(pRoot);
            ar << static_cast<DWORD>(m_objects.size());
            for (const CBaseDoPtr& object : m_objects)
                ar.WriteObject(object.Get());
            ar.WriteObject(m_key.Get());
        } else {
            RemoveAll();
            QCFF::SerializeSchema(ar, kSelectionSchema, kSelectionSchema);
            if (Story::CRoot* pRoot = GetStoryRoot())
                ar.MapObject(pRoot);
            DWORD count = 0;
            ar >> count;
            // Every object takes at least the two bytes of a tag.
            if (count > ar.GetAvailableBound() / 2)
                AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
            CBaseDoVector objects;
            objects.reserve(count);
            for (DWORD i = 0; i < count; ++i) {
                CBaseDo* pObject = nullptr;
                ar >> pObject;
                // A selection holds drawing objects only, never a gap.
                if (pObject == nullptr)
                    AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
                objects.emplace_back(pObject);
            }
            CBaseDo* pKey = nullptr;
            ar >> pKey;
            // Held at once: a key object that is none of the listed ones goes
            // when this does.
            const CBaseDoPtr key(pKey);
            // Kept only once the whole stream has been read.
            m_objects.swap(objects);
            m_key = key && IndexOf(key.Get()) >= 0 ? key
                    : m_objects.empty()           ? CBaseDoPtr()
                                                  : m_objects.back();
            SetDirty();
            m_spread = nullptr;
            ClearSelectedNodes();
        }
    } catch (...) {
        maps.CloseArchive(ar);
        throw;
    }
    maps.CloseArchive(ar);
}
