#include "model/document/Layer.h"

#include "model/objects/BaseDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/ObjectVisitor.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/selection/SerializePtrVector.h"

#include <Common/FF.h>

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <Q2DLtGeneral.h>
#include <Q2DLtScale.h>

#include <algorithm>
#include <climits>
#include <cmath>

IMPLEMENT_SERIAL(CLayer, CObject, VERSIONABLE_SCHEMA | 17)

using QuarnGDI::CFill;

namespace {

// The world rectangle within which anything the stack shows must lie, with a
// device pixel and a unit to spare for rounding; false where the transform
// turns or shears, so that a rectangle of the clip is no rectangle of the world.
bool GetVisibleArea(const QuarnGDI::CRenderContextStack& stack, CRect& area)
{
    const Q2DLtGeneral t = stack.GetDeviceTransform();
    if (t.IsRotateOrShear() || !t.HasInverse())
        return false;
    const CRect clip = stack.GetDeviceClip();
    if (clip.IsRectEmpty())
        return false;
    area = stack.GetVisibleRect();
    area.NormalizeRect();
    const Q2DLtScale scale = t.GetScale();
    const double smallest = std::min(std::fabs(scale.GetScaleX()), std::fabs(scale.GetScaleY()));
    if (!(smallest > 0))
        return false;
    const long long spare = static_cast<long long>(std::ceil(std::min(1.0 / smallest, 1e9))) + 2;
    const auto clamp = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    area = CRect(clamp(area.left - spare), clamp(area.top - spare), clamp(area.right + spare),
                 clamp(area.bottom + spare));
    return true;
}

// Layers drawing fewer objects than this are drawn without looking for
// the ones hidden: their drawing takes too little time to gain from it.
constexpr size_t kHideFrom = 4096;

// Whether what the object draws goes only through the stack's fills,
// curves and text, within its bounds: the kinds a settling pass may draw
// and pass over (any other kind ends it: it might draw by other ways).
bool DrawsOnlyThroughStack(const CBaseDo& object)
{
    if (object.HasOwnEffectsHolder() || object.Has3dEffects())
        return false;
    const CRuntimeClass* kind = object.GetRuntimeClass();
    if (kind == RUNTIME_CLASS(CPolyCurveDo) || kind == RUNTIME_CLASS(CArtTextDo) || kind == RUNTIME_CLASS(CQShapeDo) ||
        kind == RUNTIME_CLASS(CConnectorDo))
        return true;
    if (kind != RUNTIME_CLASS(CGroupDo))
        return false;
    const auto& group = static_cast<const CGroupDo&>(object);
    for (int i = 0; i < group.GetCount(); ++i)
        if (const CBaseDo* pChild = group.GetItem(i); pChild != nullptr && !DrawsOnlyThroughStack(*pChild))
            return false;
    return true;
}

} // namespace

CLayer::CLayer() : m_nFlags(0)
{
}

CLayer::CLayer(const CString& name) : m_strName(name), m_nFlags(kDefaultFlags)
{
}

CLayer::~CLayer()
{
    for (const CBaseDoPtr& object : m_objects)
        if (object && object->GetParent() == this)
            object->SetParent(nullptr, true);
}

void CLayer::Accept(CObjectVisitor& visitor)
{
    visitor.VisitLayer(this);
}

bool CLayer::ContainsAny(const CDoContainer& list) const
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (Contains(list.GetAt(i)))
            return true;
    return false;
}

void CLayer::MoveObject(CBaseDo* pObject, int index)
{
    const int from = IndexOf(pObject);
    if (from < 0 || from == index)
        return;
    const CBaseDoPtr held = pObject;
    m_objects.erase(m_objects.begin() + from);
    m_index.NoteRemoved(from);
    index = std::clamp(index, 0, GetCount());
    m_objects.insert(m_objects.begin() + index, held);
    m_index.NoteInserted(index);
}

void CLayer::Render(QuarnGDI::CRenderContextStack& stack)
{
    const int mode = stack.GetDrawMode();
    const bool printing = mode == 1 || mode == 2;
    if (!HasFlag(printing ? FlagPrintable : FlagVisible))
        return;
    // Where the clip maps back to a rectangle, only the objects near it are
    // visited: the others would find themselves out of sight. A rectangle
    // round everything visits the whole list without listing it.
    CRect visible;
    std::vector<int> positions;
    std::vector<CRect> boxes;
    bool culled = GetVisibleArea(stack, visible) && !m_index.FindsAll(m_objects, visible);
    if (culled)
        m_index.Find(m_objects, visible, positions, boxes);
    // Seen whole, a large drawing lies many objects deep: those wholly under
    // others are left out, and those settling kept are blended from what it
    // kept (records[i] for positions[i]; -1: drawn as ever).
    std::vector<int> records;
    struct CSettled {
        QuarnGDI::CRenderContextStack& stack;
        bool on;
        ~CSettled()
        {
            if (on)
                stack.DropSettled();
        }
    } settled { stack, false };
    if (!printing && FindHidden(stack, positions, culled ? &boxes : nullptr, records)) {
        settled.on = true;
        culled = true;
    }
    const size_t count = culled ? positions.size() : m_objects.size();
    const auto recorded = [&](size_t i) { return !records.empty() && records[i] >= 0; };
    // A drawing of many small objects waits on memory more than it works:
    // the objects a few places on are asked into the cache while this one
    // draws. Hints only: nothing changes. (Half those distances drew no
    // faster.)
    const auto ahead = [&](size_t i) {
        // Sixteen places on the object's own bytes, eight on what it points
        // at, four on what that points at.
        for (int step = 0; step < 3; ++step) {
            const size_t k = i + (size_t(16) >> step);
            if (k >= count || recorded(k))
                continue;
            const size_t at = culled ? static_cast<size_t>(positions[k]) : k;
            if (at < m_objects.size())
                if (const CBaseDo* pNext = m_objects[at].Get())
                    pNext->PrefetchForRender(step);
        }
    };
    if (stack.IsConcurrent()) {
        // A tile drawn beside others: nobody edits the document meanwhile, and
        // holding each object would only make the threads fight over the counts.
        for (size_t i = 0; i < count; ++i) {
            if (recorded(i)) {
                stack.DrawSettled(records[i]);
                continue;
            }
            ahead(i);
            if (const CBaseDoPtr& object = m_objects[culled ? static_cast<size_t>(positions[i]) : i])
                object->RenderEffects(&stack);
        }
        return;
    }
    // Each object is held while it draws, and the pass ends if drawing
    // changes the list: the places it visits would no longer be the list's.
    const uint64_t changes = m_index.GetListChanges();
    for (size_t i = 0; i < count && m_index.GetListChanges() == changes; ++i) {
        if (recorded(i)) {
            stack.DrawSettled(records[i]);
            continue;
        }
        const size_t at = culled ? static_cast<size_t>(positions[i]) : i;
        if (at >= m_objects.size())
            break;
        ahead(i);
        if (const CBaseDoPtr object = m_objects[at])
            object->RenderEffects(&stack);
    }
}

bool CLayer::FindHidden(QuarnGDI::CRenderContextStack& stack, std::vector<int>& positions,
                        const std::vector<CRect>* pBoxes, std::vector<int>& records) const
{
    const bool listed = pBoxes != nullptr;
    const size_t count = listed ? positions.size() : m_objects.size();
    if (count < kHideFrom || !stack.BeginSettling())
        return false;
    // From the front: an object is hidden where those in front of it settled
    // every pixel it could change, or, drawn settling, all it covers. Stopping
    // anywhere leaves what was found true: the objects further back are then
    // all drawn as ever.
    constexpr int kHidden = -2;
    // Found settled over while still a few places on: hidden, and not asked
    // of memory.
    constexpr int kSeenHidden = -3;
    std::vector<int> found(count, -1);
    size_t hidden = 0, drawn = 0;
    // Where little lies hidden the settling drawing is work done twice:
    // given up once it has drawn a sixteenth of the objects while finding
    // fewer hidden than it drew.
    const size_t trial = count / 16 + 64;
    const uint64_t changes = m_index.GetListChanges();
    const auto objectAt = [&](size_t i) -> const CBaseDo* {
        const size_t at = listed ? static_cast<size_t>(positions[i]) : i;
        return at < m_objects.size() ? m_objects[at].Get() : nullptr;
    };
    // The index's boxes hold each object's bounds (and more) without reading
    // the object, while no object has said its bounds changed since.
    const bool boxed = listed && pBoxes->size() == count;
    const uint64_t notices = m_index.GetBoundsNotices();
    const auto indexBox = [&](size_t i) -> const CRect* {
        return boxed && m_index.GetBoundsNotices() == notices ? &(*pBoxes)[i] : nullptr;
    };
    bool changed = false;
    size_t stopped = 0;
    for (size_t i = count; i-- > 0;) {
        for (int step = 0; step < 3; ++step) {
            if (i < (size_t(16) >> step))
                continue;
            const size_t k = i - (size_t(16) >> step);
            if (found[k] == kSeenHidden)
                continue;
            if (const CRect* pBox = step == 0 ? indexBox(k) : nullptr; pBox && stack.IsSettled(*pBox)) {
                found[k] = kSeenHidden;
                continue;
            }
            if (const CBaseDo* pAhead = objectAt(k))
                pAhead->PrefetchForRender(step);
        }
        const CBaseDo* pObject = objectAt(i);
        if (pObject == nullptr && found[i] != kSeenHidden)
            continue;
        const CRect* pBox = indexBox(i);
        if (found[i] == kSeenHidden || stack.IsSettled(pBox ? *pBox : pObject->GetBoundsRect(2))) {
            found[i] = kHidden;
            ++hidden;
            continue;
        }
        if ((++drawn > trial && hidden < drawn) || !DrawsOnlyThroughStack(*pObject)) {
            stopped = i + 1;
            break;
        }
        const CBaseDoPtr held(const_cast<CBaseDo*>(pObject));
        stack.BeginSettlingObject();
        held->RenderEffects(&stack);
        found[i] = stack.EndSettlingObject();
        if (found[i] == kHidden)
            ++hidden;
        if (m_index.GetListChanges() != changes) {
            changed = true;
            break;
        }
    }
    stack.EndSettling();
    // Behind where the walk stopped everything is drawn as ever, even what
    // was seen hidden on the way.
    for (size_t k = 0; k < stopped; ++k)
        if (found[k] == kSeenHidden)
            found[k] = -1;
    if (changed || (hidden == 0 && std::none_of(found.begin(), found.end(), [](int r) { return r >= 0; }))) {
        stack.DropSettled();
        return false;
    }
    std::vector<int> shown;
    shown.reserve(count - hidden);
    records.clear();
    records.reserve(count - hidden);
    for (size_t i = 0; i < count; ++i)
        if (found[i] != kHidden) {
            shown.push_back(listed ? positions[i] : static_cast<int>(i));
            records.push_back(found[i]);
        }
    positions.swap(shown);
    return true;
}

void CLayer::CopyValues(const CLayer& other)
{
    m_strName = other.m_strName;
    m_nFlags = other.m_nFlags;
    m_nFrameDuration = other.m_nFrameDuration;
    m_nFrameStyle = other.m_nFrameStyle;
}

void CLayer::SetFlag(int bit, bool on)
{
    if (on)
        m_nFlags |= 1 << bit;
    else
        m_nFlags &= ~(1 << bit);
}

void CLayer::SetSpread(CSpread* pSpread)
{
    m_pSpread = pSpread;
    for (const CBaseDoPtr& object : m_objects)
        if (object)
            object->SetParent(this, false);
}

void CLayer::SetPaperTexture(QuarnGDI::CFill* pTexture, double scale, bool opaque)
{
    m_pTexture = pTexture;
    m_dTextureScale = scale;
    m_nTextureOpaque = opaque ? 1 : 0;
}

CLayer* CLayer::CloneEmpty() const
{
    auto* pLayer = static_cast<CLayer*>(GetRuntimeClass()->CreateObject());
    pLayer->CopyValues(*this);
    return pLayer;
}

CLayer* CLayer::Clone() const
{
    CLayer* pLayer = CloneEmpty();
    pLayer->m_pSpread = m_pSpread;
    for (const CBaseDoPtr& object : m_objects) {
        if (!object)
            continue;
        CBaseDoPtr copy = object->Clone();
        if (copy) {
            pLayer->m_objects.push_back(copy);
            pLayer->m_index.NoteInserted(pLayer->GetCount() - 1);
            copy->SetParent(pLayer, false);
        }
    }
    if (m_pTexture)
        pLayer->m_pTexture = m_pTexture->Clone();
    pLayer->m_dTextureScale = m_dTextureScale;
    pLayer->m_nTextureOpaque = m_nTextureOpaque;
    return pLayer;
}

CRect CLayer::GetBounds() const
{
    CRect bounds(0, 0, 0, 0);
    for (const CBaseDoPtr& object : m_objects)
        if (object)
            bounds.UnionRect(bounds, object->GetBoundsRect(2));
    return bounds;
}

void CLayer::FindObjectsNear(const CRect& rect, std::vector<int>& positions) const
{
    m_index.Find(m_objects, rect, positions);
}

void CLayer::PrepareIndex(int threads, const CLayerIndex::Runner& run) const
{
    m_index.Prepare(m_objects, threads, run);
}

void CLayer::OnObjectBoundsInvalid(CBaseDo* pObject)
{
    m_index.NoteBoundsInvalid(pObject);
}

CBaseDo* CLayer::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_objects[index].Get() : nullptr;
}

void CLayer::InsertAt(const CBaseDoPtr& object, int index)
{
    if (!object)
        return;
    index = std::clamp(index, 0, GetCount());
    m_objects.insert(m_objects.begin() + index, object);
    m_index.NoteInserted(index);
    object->SetParent(this, false);
}

void CLayer::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const CBaseDoPtr object = m_objects[index];
    m_objects.erase(m_objects.begin() + index);
    m_index.NoteRemoved(index);
    if (object && object->GetParent() == this)
        object->SetParent(nullptr, false);
}

void CLayer::RemoveObjects(const std::unordered_set<const CBaseDo*>& objects)
{
    CBaseDoVector kept;
    kept.reserve(m_objects.size());
    CBaseDoVector taken;
    for (CBaseDoPtr& object : m_objects) {
        if (objects.count(object.Get()) != 0)
            taken.push_back(std::move(object));
        else
            kept.push_back(std::move(object));
    }
    m_objects.swap(kept);
    if (!taken.empty())
        m_index.NoteReset();
    for (const CBaseDoPtr& object : taken)
        if (object && object->GetParent() == this)
            object->SetParent(nullptr, false);
}

void CLayer::RemoveAtIndexes(const std::vector<int>& indexes)
{
    if (indexes.empty())
        return;
    // The kept objects close up in place; the taken ones hear of it after,
    // when the list is whole again.
    m_index.NoteRemovingPlaces(m_objects, indexes);
    CBaseDoVector taken;
    taken.reserve(indexes.size());
    size_t next = 0;
    size_t kept = 0;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (next < indexes.size() && static_cast<size_t>(indexes[next]) == i) {
            taken.push_back(std::move(m_objects[i]));
            ++next;
        } else {
            if (kept != i)
                m_objects[kept] = std::move(m_objects[i]);
            ++kept;
        }
    }
    m_objects.resize(kept);
    for (const CBaseDoPtr& object : taken)
        if (object && object->GetParent() == this)
            object->SetParent(nullptr, false);
}

void CLayer::InsertObjects(const std::vector<std::pair<int, CBaseDoPtr>>& placed)
{
    InsertObjects(std::vector<std::pair<int, CBaseDoPtr>>(placed));
}

void CLayer::InsertObjects(std::vector<std::pair<int, CBaseDoPtr>>&& placed)
{
    CBaseDoVector merged;
    merged.reserve(m_objects.size() + placed.size());
    size_t from = 0;
    std::vector<CBaseDo*> added;
    added.reserve(placed.size());
    for (auto& [index, object] : placed) {
        if (!object)
            continue;
        added.push_back(object.Get());
        // Each lands where a lone InsertAt in this order would put it.
        const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(merged.size() + m_objects.size() - from)));
        if (at < merged.size()) {
            // Out of order: among those already placed.
            merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(at), std::move(object));
            continue;
        }
        while (merged.size() < at && from < m_objects.size())
            merged.push_back(std::move(m_objects[from++]));
        merged.push_back(std::move(object));
    }
    while (from < m_objects.size())
        merged.push_back(std::move(m_objects[from++]));
    m_objects.swap(merged);
    m_index.NoteRestored(m_objects);
    for (CBaseDo* pObject : added)
        pObject->SetParent(this, false);
}

void CLayer::OnRemoved(CBaseDo* pObject)
{
    if (pObject)
        pObject->SetDocumentRoot(nullptr);
}

void CLayer::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 17);
    Kernel::CRefCount::Serialize(ar);
    QCFF::Serialize(ar, m_strName);
    QCFF::SerializeAsWord(ar, m_nFlags);
    if (ar.IsStoring()) {
        SerializePtrVector(ar, m_objects);
        QCFF::SerializeAsDWord(ar, m_nFrameDuration);
        QCFF::SerializeAsDWord(ar, m_nFrameStyle);
        DWORD colour = m_colour;
        ar << colour;
        ar << static_cast<const CObject*>(m_pTexture.Get());
        ar << m_dTextureScale;
        QCFF::SerializeAsWord(ar, m_nTextureOpaque);
        return;
    }

    CBaseDoVector objects;
    SerializePtrVector(ar, objects);
    if (schema >= 12)
        QCFF::SerializeAsDWord(ar, m_nFrameDuration);
    if (schema >= 13)
        QCFF::SerializeAsDWord(ar, m_nFrameStyle);
    if (schema >= 15) {
        DWORD colour = 0;
        ar >> colour;
        m_colour = colour;
    }
    if (schema >= 16) {
        // The class is checked before anything is made: an object of another
        // class is refused without being created. A fill the archive hands
        // out again (a damaged record sharing an object's fill) is copied,
        // never owned twice.
        auto* pTexture = static_cast<QuarnGDI::CFill*>(ar.ReadObject(RUNTIME_CLASS(CFill)));
        if (pTexture && !pTexture->AdoptFromArchive())
            pTexture = static_cast<QuarnGDI::CFill*>(pTexture->Clone());
        m_pTexture = pTexture;
        ar >> m_dTextureScale;
    }
    if (schema >= 17)
        QCFF::SerializeAsWord(ar, m_nTextureOpaque);
    m_pSpread = nullptr;
    m_objects.swap(objects);
    m_index.NoteReset();
    RemoveEmpty();
    for (const CBaseDoPtr& object : m_objects)
        object->SetParent(this, true);
}
