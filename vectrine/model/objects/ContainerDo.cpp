/*
 * Keeps an ordered list of child objects and answers for them as one drawing object. Attribute
 * setters hand the change to the children and then mark what was cached as stale, while queries
 * fold the children's answers into one. List edits, copying and loading change m_children and the
 * children's parent pointers together, and CalcBounds builds three rectangles from the children's
 * own. The 3-D group effect m_p3d has a member list of its own, which has to be refilled from
 * m_children when the effect is switched on, copied or loaded.
 */
#include "model/objects/ContainerDo.h"
#include "model/objects/connectors/ReconnectionVisitors.h"
#include "model/objects/DoRect.h"

#include "Vectrine/ObjectsRes.h"
#include "model/base/ResourceString.h"
#include "model/effects/Do3dGroupEffects.h"
#include "model/effects/DoFX.h"
#include "model/selection/SerializePtrVector.h"

#include <Common/FF.h>
#include <Q2DPolyPolyCurve.h>

#include <algorithm>
#include <map>
#include <unordered_set>

IMPLEMENT_DYNAMIC(CContainerDo, CBaseDo)

namespace {

// Makes no exception for an empty r, so callers must seed it with a real rectangle. Widening
// (0,0,0,0) by a child spanning 100 to 200 would give 0 to 200 and drag the union to the origin.
void Widen(CRect& r, const CRect& b)
{
    r.left = std::min(r.left, b.left);
    r.top = std::min(r.top, b.top);
    r.right = std::max(r.right, b.right);
    r.bottom = std::max(r.bottom, b.bottom);
}

CRect UnionBounds(const CBaseDoVector& children, int kind)
{
    CRect r(0, 0, 0, 0);
    // A flag marks the first child found, because the list may begin with null slots and the zero
    // rectangle must not take part in the union.
    bool first = true;
    for (const CBaseDoPtr& child : children) {
        if (!child)
            continue;
        const CRect& b = child->GetBoundsRect(kind);
        if (first) {
            r = b;
            first = false;
        } else {
            Widen(r, b);
        }
    }
    return r;
}

// The unions of the children's bounds of kinds 0 and 2, in one pass over
// them: the first read of a child works out all its kinds at once.
void UnionBounds02(const CBaseDoVector& children, CRect& kind0, CRect& kind2)
{
    kind0 = kind2 = CRect(0, 0, 0, 0);
    bool first = true;
    for (const CBaseDoPtr& child : children) {
        if (!child)
            continue;
        const CRect& b0 = child->GetBoundsRect(0);
        const CRect& b2 = child->GetBoundsRect(2);
        // One flag serves both unions, since each child supplies both kinds in the same turn.
        if (first) {
            kind0 = b0;
            kind2 = b2;
            first = false;
        } else {
            Widen(kind0, b0);
            Widen(kind2, b2);
        }
    }
}

// Unlike Widen, leaves an empty side out: (100,100,200,200) with (0,0,0,0) stays
// (100,100,200,200). IsRectEmpty also counts a rectangle of zero width or height as empty, so a
// flat one adds nothing to a side that has area.
CRect Unite(const CRect& a, const CRect& b)
{
    if (b.IsRectEmpty())
        return a;
    if (a.IsRectEmpty())
        return b;
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Asks memory for a container's children as a pass over it reads them: at
// step 1 their list, then (once the list has come) `ask` of each of the
// first few children.
template <typename Ask>
void PrefetchChildren(const CBaseDoVector& children, int step, size_t most, Ask ask)
{
    if (step == 1) {
        // A prefetch is only a hint and does not fault, so the list may be empty and its data
        // pointer null.
        __builtin_prefetch(children.data());
        return;
    }
    // Every step but 1 comes here and reads the pointers themselves. Children past `most` are
    // merely not asked for early; the results do not depend on it.
    const size_t count = std::min(children.size(), most);
    for (size_t i = 0; i < count; ++i)
        if (const CBaseDo* pChild = children[i].Get())
            ask(*pChild);
}

} // namespace

// The effect object exists for the container's whole life, even with no 3-D effect present, so the
// other methods use m_p3d without a null test.
CContainerDo::CContainerDo(int kind) : m_p3d(new CDo3dGroupEffects), m_kind(kind) {}

CContainerDo::CContainerDo(CBaseDoVector& objects, int kind) : CContainerDo(kind)
{
    AddAccepted(objects, false);
    // During construction this call reaches CContainerDo's own version, even if a derived class
    // overrides it.
    OnChildrenChanged();
}

CContainerDo::~CContainerDo()
{
    // The children go first, while the list and the effect object both still exist.
    RemoveAll();
    delete m_p3d;
}

// Null means either an index out of range or an empty slot, so a null result does not mark the end
// of the list.
CBaseDo* CContainerDo::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_children[index].Get() : nullptr;
}

void CContainerDo::InsertAt(const CBaseDoPtr& object, int index)
{
    // An object already in this list, or one that holds this list, is refused.
    if (!object || IndexOf(object) >= 0 || IsWithin(object))
        return;
    // Keeps the insert position valid: a negative index puts the object at the back, and with
    // three children an index of 99 becomes 3, which appends it.
    index = std::clamp(index, 0, GetCount());
    m_children.insert(m_children.begin() + index, object);
    object->SetParent(this, false);
    InvalidateCaches();
}

void CContainerDo::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // This copy of the pointer holds the child while its parent is cleared and its slot is erased.
    const CBaseDoPtr child = m_children[index];
    if (child)
        child->SetParent(nullptr, false);
    m_children.erase(m_children.begin() + index);
    InvalidateCaches();
}

void CContainerDo::OnChildrenChanged()
{
    // One locked child locks the container, but having none does not unlock it. The base's SetFlag
    // is called directly because this class's own would pass the lock on to every other child.
    if (AnyChildHasFlag(FlagLocked))
        CBaseDo::SetFlag(FlagLocked, true);
    InvalidateAll();
}

void CContainerDo::Relayout()
{
    // The caches are dropped before the layout pass, so that it does not work from bounds taken
    // before the change.
    InvalidateAll();
    CDoContainer::Relayout();
}

CString CContainerDo::GetTypeName() const
{
    static const std::map<int, UINT> names = {
        { KindImported, IDS_TYPE_IMPORTED_GROUP }, { KindBlend, IDS_TYPE_BLEND_GROUP },
        { KindContour, IDS_TYPE_CONTOUR_GROUP },   { KindLibrary, IDS_TYPE_LIBRARY_GROUP },
        { KindMonster, IDS_TYPE_MONSTER_GROUP },   { KindCrazyFace, IDS_TYPE_CRAZY_FACE_GROUP },
        { KindBackdrop, IDS_TYPE_BACKDROP_GROUP }, { KindWatermark, IDS_TYPE_WATERMARK_GROUP },
    };
    static std::map<UINT, CResourceString> loaded;
    const auto it = names.find(m_kind);
    // Kinds missing from the table, such as KindEnvelope and KindPorthole, take the plain group
    // name.
    const UINT id = it != names.end() ? it->second : IDS_TYPE_GROUP;
    // The second id is the argument for building the string, which happens only the first time an
    // id is asked for; later calls from any container find the entry.
    auto [entry, added] = loaded.try_emplace(id, id);
    return entry->second.Get();
}

void CContainerDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    // Covers kinds 3, 4 and 100 to 104. An imported group (2) is outlined child by child unless it
    // has more children than the limit; a count equal to the limit still draws each child.
    const bool boxOnly = m_kind == KindBlend || m_kind == KindContour || (m_kind >= KindLibrary && m_kind <= KindWatermark);
    if (boxOnly || GetCount() > GetWireBoxLimit()) {
        curves.AddRect(GetBoundsRect(0));
        return;
    }
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->AddOutline(curves);
}

void CContainerDo::ConvertToCurves(CBaseDoVector& curves) const
{
    // All children are given the caller's one vector, back to front, so no grouping is added here.
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->ConvertToCurves(curves);
}

// One closed child is enough, and an empty container counts as open.
bool CContainerDo::IsClosed() const
{
    return std::any_of(m_children.begin(), m_children.end(), [](const CBaseDoPtr& c) { return c && c->IsClosed(); });
}

bool CContainerDo::HasLine() const
{
    return std::any_of(m_children.begin(), m_children.end(), [](const CBaseDoPtr& c) { return c && c->HasLine(); });
}

CTextAtt* CContainerDo::FindTextAtt() const
{
    return CDoContainer::FindTextAtt();
}

// A single child without support rules it out for the whole container. Null slots are passed over,
// and an empty container answers true.
bool CContainerDo::Supports3dEffects() const
{
    return std::all_of(m_children.begin(), m_children.end(),
                       [](const CBaseDoPtr& c) { return !c || c->Supports3dEffects(); });
}

// Speaks for the back child alone, whatever styles the others have. Callers must expect null when
// the list is empty or its first slot is.
QuarnGDI::CLineStyle* CContainerDo::GetLineStyle()
{
    return m_children.empty() || !m_children.front() ? nullptr : m_children.front()->GetLineStyle();
}

const QuarnGDI::CLineStyle* CContainerDo::GetLineStyle() const
{
    // The cast picks the const overload; through the plain pointer the call would go to the
    // non-const one, even inside this const method.
    return m_children.empty() || !m_children.front() ? nullptr
                                                     : static_cast<const CBaseDo*>(m_children.front().Get())->GetLineStyle();
}

CDo3dBaseEffects* CContainerDo::Get3dEffects()
{
    return m_p3d;
}

const CDo3dBaseEffects* CContainerDo::Get3dEffects() const
{
    return m_p3d;
}

void CContainerDo::PrefetchHeld(int step) const
{
    CBaseDo::PrefetchHeld(step);
    // The children draw with their container: their list first, then their
    // own bytes, as the layer asks for its objects'.
    PrefetchChildren(m_children, step, 4, [](const CBaseDo& child) { child.PrefetchForRender(0); });
}

void CContainerDo::Set3dEffectsEnabled(bool on)
{
    m_p3d->SetPresent(on);
    // The member list is emptied before it is refilled, so switching the effect on twice does not
    // list a child twice, and switching it off leaves no members.
    m_p3d->RemoveGroupEffects();
    for (const CBaseDoPtr& child : m_children) {
        if (!child)
            continue;
        child->Set3dEffectsEnabled(on);
        if (on)
            m_p3d->AddMember(child);
    }
}

void CContainerDo::CopyConnections(const CBaseDo& other)
{
    CBaseDo::CopyConnections(other);
    const CContainerDo* pOther = dynamic_cast<const CContainerDo*>(&other);
    if (pOther == nullptr || pOther == this)
        return;
    // Children are paired by position and the surplus is left alone: with five here and three in
    // the other, the first three are updated.
    const int n = std::min(GetCount(), pOther->GetCount());
    for (int i = 0; i < n; ++i)
        if (m_children[i] && pOther->m_children[i])
            m_children[i]->CopyConnections(*pOther->m_children[i]);
}

CBaseDo* CContainerDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CBaseDo::CopyFrom(other);
    const CContainerDo* pOther = dynamic_cast<const CContainerDo*>(&other);
    if (pOther == nullptr)
        return this;
    m_kind = pOther->m_kind;
    // The flag chooses between replacing the list with clones and copying onto the children
    // already here, which keeps those objects in place.
    if (m_copyChildren) {
        RemoveAll();
        for (const CBaseDoPtr& child : pOther->m_children) {
            if (!child)
                continue;
            CBaseDoPtr clone = child->Clone();
            if (!clone)
                continue;
            // A fresh clone cannot already be in this list, so InsertAt's checks are not needed,
            // and the caches are invalidated once at the end.
            m_children.push_back(clone);
            clone->SetParent(this, false);
        }
        // Connectors copied with the objects they join stay glued to the copies.
        CVReconnectGroup reconnect(pOther, this);
        // Has to wait until every child is cloned, since a connector can join an object that comes
        // after it in the list.
        reconnect.VisitChildren(const_cast<CContainerDo*>(pOther));
    } else {
        // The two containers hold matching children.
        const int n = std::min(GetCount(), pOther->GetCount());
        for (int i = 0; i < n; ++i)
            if (m_children[i] && pOther->m_children[i])
                m_children[i]->CopyFrom(*pOther->m_children[i]);
    }
    m_p3d->CopyFrom(*pOther->m_p3d);
    m_p3d->CopyApplet(*pOther->m_p3d);
    m_p3d->SetEnabled(pOther->m_p3d->IsEnabled());
    // The effect's members must be this container's children, not the source's, so they are added
    // again from m_children. This is skipped while a derived class has set m_distorting.
    if (m_p3d->IsPresent() && !m_distorting) {
        m_p3d->RemoveGroupEffects();
        for (const CBaseDoPtr& child : m_children)
            m_p3d->AddMember(child);
    }
    InvalidateCaches();
    return this;
}

bool CContainerDo::SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask)
{
    // The call stands left of && so that every child gets the style. If three children return
    // true, false and true, all three are styled and the result is false; an empty container
    // returns true.
    bool none = true;
    for (const CBaseDoPtr& child : m_children)
        if (child)
            none = child->SetLineStyle(style, mask) && none;
    // A new line style can change how far the children reach, so more than the rendering is
    // invalidated here, unlike in the fill and shade setters below.
    InvalidateCaches();
    return none;
}

// The container stores no fill, shade or text attributes of its own in these setters. The value
// goes to the children present now, and a nested container passes it on in turn.
void CContainerDo::SetLineFill(const QuarnGDI::CFill& fill)
{
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->SetLineFill(fill);
    InvalidateRendering();
}

void CContainerDo::SetFill(const QuarnGDI::CFill& fill, bool text, bool selectionOnly)
{
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->SetFill(fill, text, selectionOnly);
    InvalidateRendering();
}

void CContainerDo::SetTransparency(const QuarnGDI::CFill& transparency)
{
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->SetTransparency(transparency);
    InvalidateRendering();
}

void CContainerDo::SetShade(int shade)
{
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->SetShade(shade);
    InvalidateRendering();
}

void CContainerDo::AdjustShade(int percent)
{
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->AdjustShade(percent);
    InvalidateRendering();
}

void CContainerDo::SetFillShade(int shade, bool text, bool selectionOnly)
{
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->SetFillShade(shade, text, selectionOnly);
    InvalidateRendering();
}

void CContainerDo::SetLineShade(int shade)
{
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->SetLineShade(shade);
    InvalidateRendering();
}

void CContainerDo::SetTextAttributes(const CTextAtt& attributes, int mask)
{
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->SetTextAttributes(attributes, mask);
    InvalidateRendering();
}

// Only the lock travels down, both when set and when cleared, so unlocking the container also
// reaches children that were locked one by one. Other bits stay with the container.
void CContainerDo::SetFlag(int bit, bool on)
{
    CBaseDo::SetFlag(bit, on);
    if (bit == FlagLocked)
        SetFlagAll(bit, on);
}

void CContainerDo::SetCopyChildren(bool on)
{
    m_copyChildren = on;
    // Only children that are containers themselves need the setting, as it decides how their own
    // CopyFrom treats their lists.
    for (const CBaseDoPtr& child : m_children)
        if (child && child->GetContainer() != nullptr)
            child->SetCopyChildren(on);
}

void CContainerDo::AcceptAttributeVisitor(QuarnGDI::CColourVisitor& visitor)
{
    CBaseDo::AcceptAttributeVisitor(visitor);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->AcceptAttributeVisitor(visitor);
}

void CContainerDo::Transform(const Q2DLtGeneral& t)
{
    // Must be taken before the base or any child moves, because KeepBoundsMoved works from it once
    // they have.
    const MovedBounds moved = BoundsBeforeMove(t);
    CBaseDo::Transform(t);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->Transform(t);
    KeepBoundsMoved(moved);
}

bool CContainerDo::ChildrenBoundsFollowMove(const CSize& offset) const
{
    // CalcBounds works these effects into the kind 2 rectangle, so the children's bounds alone
    // cannot show that it follows the move.
    if (m_p3d->IsPresent() || HasLayerEffects())
        return false;
    for (const CBaseDoPtr& child : m_children)
        if (child && !child->KeepsBoundsAcrossMove(offset))
            return false;
    return true;
}

void CContainerDo::TransformEffects(const Q2DLtGeneral& t)
{
    CBaseDo::TransformEffects(t);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->TransformEffects(t);
}

void CContainerDo::AddRotation(unsigned short angle)
{
    CBaseDo::AddRotation(angle);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->AddRotation(angle);
}

void CContainerDo::SetDocumentRoot(Story::CRoot* pRoot)
{
    CDoContainer::SetDocumentRoot(pRoot);
}

void CContainerDo::Toggle3dEffects(CRect* pInvalid, bool from)
{
    CBaseDo::Toggle3dEffects(pInvalid, from);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->Toggle3dEffects(pInvalid, from);
}

void CContainerDo::NotifyObservers(int code, void* pArg)
{
    CBaseDo::NotifyObservers(code, pArg);
    // An observer may add or remove children in response, which would upset a loop over m_children
    // itself. The copy also holds each child until the loop ends; a child removed midway is still
    // notified, and one added is not.
    const CBaseDoVector children = m_children;
    for (const CBaseDoPtr& child : children)
        if (child)
            child->NotifyObservers(code, pArg);
}

bool CContainerDo::HitTest(const CPoint& point, int tolerance) const
{
    // The kind 2 box takes in the children and the effects, so a point outside it, allowing for
    // the tolerance, is turned down without asking any child. Being inside is not enough: with
    // children at 0 to 10 and 90 to 100, a point at 50 lies in the box but hits neither.
    const CRect& r = GetBoundsRect(2);
    if (!DoRect::ContainsGrown(r, point, tolerance))
        return false;
    for (const CBaseDoPtr& child : m_children)
        if (child && child->HitTest(point, tolerance))
            return true;
    return false;
}

CBaseDoPtr CContainerDo::TakeSingleChild()
{
    if (m_children.empty())
        return nullptr;
    if (m_children.size() == 1) {
        // Copied before the removal, which drops the list's own pointer to the child.
        CBaseDoPtr child = m_children.front();
        Remove(child);
        return child;
    }
    return this;
}

CRect CContainerDo::GetChildrenBounds(int kind) const
{
    return UnionBounds(m_children, kind);
}

void CContainerDo::PrefetchForBounds(int step) const
{
    CBaseDo::PrefetchForBounds(step);
    // The children's pointers, then the first few children's own bytes
    // (without a call through them, which would wait for those very bytes),
    // then what those point at.
    PrefetchChildren(m_children, step, 8, [step](const CBaseDo& child) {
        // Step 1 never gets here, as PrefetchChildren returns first. Later steps start the child's
        // own sequence at 1, so a nested container then asks for its list.
        step == 2 ? child.PrefetchForRender(0) : child.PrefetchForBounds(1);
    });
}

void CContainerDo::CalcBounds()
{
    CRect kind0, children2;
    // Kind 1 is built from the children's kind 2, not their kind 1. If the children's kind 0 spans
    // 0 to 100 and their kind 2 spans -10 to 110, this container's kind 0 is 0 to 100 and its kind
    // 1 is -10 to 110.
    UnionBounds02(m_children, kind0, children2);
    SetCachedBounds(0, kind0);
    const CRect kind1 = Unite(kind0, children2);
    SetCachedBounds(1, kind1);
    CRect box3d;
    CRect effects;
    // With a 3-D box, layer effects are applied to that box instead of to kind 1; without layer
    // effects the box is used as it is.
    if (m_p3d->GetBoundingBox(true, box3d))
        effects = HasLayerEffects() ? GetEffectsHolder()->GetOutputRect(box3d) : box3d;
    else
        effects = GetEffectsHolder()->GetOutputRect(kind1);
    // Uniting with kind 1 keeps the children covered even where the effect's output is smaller or
    // lies to one side. With kind 1 at -10 to 110 and output at 20 to 130, kind 2 is -10 to 130.
    SetCachedBounds(2, Unite(kind1, effects));
}

void CContainerDo::Serialize(CArchive& ar)
{
    SerializeBody(ar, QCFF::SerializeSchema(ar, 10, 13));
}

void CContainerDo::SerializeBody(CArchive& ar, int schema)
{
    CBaseDo::Serialize(ar);
    if (ar.IsStoring()) {
        SerializePtrVector(ar, m_children);
        // The loading half tests the same schema numbers in the same order; the two must change
        // together or the fields after them are misread.
        if (schema >= 12)
            QCFF::SerializeAsDWord(ar, m_kind);
        if (schema >= 13)
            m_p3d->Serialize(ar);
        return;
    }
    // Read into a local list, so that a refused record throws before the present children are
    // touched.
    CBaseDoVector children;
    SerializePtrVector(ar, children);
    // A child that is this container, holds it, or already has a list is no
    // tree: such a record is refused.
    std::unordered_set<const CBaseDo*> seen;
    seen.reserve(children.size());
    for (const CBaseDoPtr& child : children) {
        if (!child)
            continue;
        // The set catches an object listed twice in one record: its second insert reports false.
        // The parent test cannot, because no parent is set until the whole list has passed.
        if (child->GetParent() != nullptr || IsWithin(child) || !seen.insert(child.Get()).second)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    RemoveAll();
    m_children.swap(children);
    // Records older than schema 12 hold no kind and load as KindGroup.
    m_kind = 0;
    if (schema >= 12)
        QCFF::SerializeAsDWord(ar, m_kind);
    // Must come before the next loop, which calls through each child without a null test.
    RemoveEmpty();
    for (const CBaseDoPtr& child : m_children)
        child->SetParent(this, true);
    if (schema >= 13) {
        m_p3d->Serialize(ar);
        // The children are in place by now, so the members can be rebuilt from them, and each
        // child's own effect is switched on as well.
        if (m_p3d->IsPresent())
            Set3dEffectsEnabled(true);
        else
            m_p3d->RemoveGroupEffects();
    }
    InvalidateCaches();
}
