/*
 * Joins the curves of several filled objects into one path and keeps the objects themselves as
 * children. GetCurves gathers the closed curves of all children into a single path, which Render
 * fills. The list m_children is what nearly everything here works on: a child is put in the list
 * first, then given this object as its parent, and the caches are dropped once the list is
 * complete. While m_frameMode is set, the list also holds a frame that GetCount leaves out, and
 * Relayout refits that frame to the first child.
 */
#include "model/objects/CombineDo.h"
#include "model/base/ResourceTexts.h"
#include "model/objects/connectors/ReconnectionVisitors.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/DoRect.h"

#include "Vectrine/ObjectsRes.h"
#include "model/base/ResourceString.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/SerializePtrVector.h"

#include <Common/FF.h>
#include <Q2DCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <algorithm>

IMPLEMENT_SERIAL(CCombineDo, CFilledDo, VERSIONABLE_SCHEMA | 10)

CCombineDo::~CCombineDo()
{
    ClearChildren();
}

// With one object and its frame the list holds 2 entries and this returns 1. The test for count >
// 0 keeps an empty list at 0 instead of -1.
int CCombineDo::GetCount() const
{
    const int count = static_cast<int>(m_children.size());
    return m_frameMode != 0 && count > 0 ? count - 1 : count;
}

// Checks against the whole list, not GetCount(), so the index just past the listed children
// reaches the frame. An index outside the list gives null.
CBaseDo* CCombineDo::GetItem(int index) const
{
    return index >= 0 && index < static_cast<int>(m_children.size()) ? m_children[index].Get() : nullptr;
}

int CCombineDo::IndexOf(const CBaseDo* pObject) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].Get() == pObject)
            return static_cast<int>(i);
    return -1;
}

bool CCombineDo::CanAccept(CBaseDo* pObject)
{
    return dynamic_cast<CFilledDo*>(pObject) != nullptr;
}

void CCombineDo::Add(CBaseDo* pObject)
{
    CFilledDo* pFilled = dynamic_cast<CFilledDo*>(pObject);
    // Null, an unfilled object, one that holds this combination (which would close a cycle) and a
    // child already listed are all ignored without an error.
    if (pFilled == nullptr || IsWithin(pObject) || IndexOf(pObject) >= 0)
        return;
    m_children.emplace_back(pFilled);
    pFilled->SetParent(this, false);
    // The first child gives the combination its attributes; children added later leave them alone.
    if (m_children.size() == 1)
        CopyAttributes(pFilled);
    InvalidateCaches();
}

void CCombineDo::RemoveAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_children.size()))
        return;
    // This reference keeps the child alive while it is told that it has no parent and while its
    // entry is erased.
    const CBaseDoPtr child = m_children[index];
    if (child)
        child->SetParent(nullptr, false);
    m_children.erase(m_children.begin() + index);
    InvalidateCaches();
}

void CCombineDo::OnChildrenChanged()
{
    if (m_children.size() == 1 && m_frameMode == 0)
        CreateFrame();
    // Goes to the base directly: this class's own SetFlag would lock all the other children as
    // well.
    if (AnyChildHasFlag(FlagLocked))
        CBaseDo::SetFlag(FlagLocked, true);
    InvalidateAll();
}

CRect CCombineDo::FrameRect(const CRect& box) const
{
    return DoRect::Inflated(box, DoRect::Width(box) / 10, DoRect::Height(box) / 10);
}

void CCombineDo::CreateFrame()
{
    m_frameMode = 1;
    // Measured before the frame joins the list, so the box cannot already include it.
    const CRect r = FrameRect(GetBoundsRect(0));
    // A rectangle QuickShape: Relayout sets it to each new box by its bounds.
    CBaseDoPtr frame = new CQsGroup1Do(0);
    frame->SetBounds(r);
    m_children.push_back(frame);
    frame->SetParent(this, false);
    InvalidateCaches();
}

void CCombineDo::Relayout()
{
    // Fits the frame to the first child's box, not to the combination's, which takes in the frame
    // too. During Transform the frame is transformed like any other child, so refitting it then
    // would undo that.
    if (m_frameMode != 0 && m_transformDepth == 0 && m_children.size() >= 2 && m_children[0] && m_children[1])
        m_children[1]->SetBounds(FrameRect(m_children[0]->GetBoundsRect(0)));
    InvalidateAll();
    CDoContainer::Relayout();
}

void CCombineDo::SetDocumentRoot(Story::CRoot* pRoot)
{
    CFilledDo::SetDocumentRoot(pRoot);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->SetDocumentRoot(pRoot);
}

CString CCombineDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_COMBINATION);
    return name.Get();
}

bool CCombineDo::IsDegenerate() const
{
    // An empty list counts as degenerate, and so does one with nothing but null entries.
    return std::all_of(m_children.begin(), m_children.end(), [](const CBaseDoPtr& c) { return !c || c->IsDegenerate(); });
}

void CCombineDo::SetFlag(int bit, bool on)
{
    CBaseDo::SetFlag(bit, on);
    // Only the lock goes down to the children; other bits, such as FlagHidden, stay on the
    // combination.
    if (bit == FlagLocked)
        for (const CBaseDoPtr& child : m_children)
            if (child)
                child->SetFlag(bit, on);
}

void CCombineDo::SetCopyChildren(bool on)
{
    m_copyChildren = on ? 1 : 0;
    for (const CBaseDoPtr& child : m_children)
        if (child && child->GetContainer() != nullptr)
            child->SetCopyChildren(on);
}

void CCombineDo::AcceptAttributeVisitor(QuarnGDI::CColourVisitor& visitor)
{
    CFilledDo::AcceptAttributeVisitor(visitor);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->AcceptAttributeVisitor(visitor);
}

void CCombineDo::Transform(const Q2DLtGeneral& t)
{
    // A counter, not a flag, so that a nested call does not end the guard in Relayout too early.
    ++m_transformDepth;
    CFilledDo::Transform(t);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->Transform(t);
    --m_transformDepth;
    // Dropped after the last child has moved, so that bounds worked out halfway through do not
    // survive.
    InvalidateCaches();
}

void CCombineDo::AddRotation(unsigned short angle)
{
    CBaseDo::AddRotation(angle);
    for (const CBaseDoPtr& child : m_children)
        if (child)
            child->AddRotation(angle);
}

bool CCombineDo::IsCurveClosed() const
{
    Q2DPolyPolyCurve curves;
    GetCurves(&curves);
    // GetCurves adds the closed path last, so looking at the last entry is enough: two open lines
    // and a circle give three entries, the circle in the third. With open curves only, the last
    // entry is open.
    return curves.GetSize() > 0 && curves.GetAt(curves.GetSize() - 1)->GetSize() > 0 &&
           curves.GetAt(curves.GetSize() - 1)->GetAt(0)->IsClosed();
}

void CCombineDo::GetCurves(Q2DPolyPolyCurve* pCurves) const
{
    if (pCurves == nullptr)
        return;
    Q2DPolyPolyCurve collected;
    for (const CBaseDoPtr& child : m_children)
        if (const CFilledDo* pFilled = dynamic_cast<const CFilledDo*>(child.Get()))
            pFilled->GetCurves(&collected);
    // Curves cut holes in each other only within one path, so closed curves from all children
    // share this one, while each open curve gets an entry of its own. Two closed curves and one
    // open one give two entries: the open one, then the closed pair.
    auto* pClosed = new Q2DPolyCurve;
    for (INT_PTR i = 0; i < collected.GetSize(); ++i) {
        const Q2DPolyCurve* pMember = collected.GetAt(i);
        for (INT_PTR j = 0; j < pMember->GetSize(); ++j) {
            const Q2DCurve* pCurve = pMember->GetAt(j);
            if (pCurve->IsClosed()) {
                pClosed->Add(pCurve->Clone());
            } else {
                auto* pOpen = new Q2DPolyCurve;
                pOpen->Add(pCurve->Clone());
                pCurves->Add(pOpen);
            }
        }
    }
    // An empty path is not handed to the caller's list, so it has to be deleted here.
    if (pClosed->IsEmpty())
        delete pClosed;
    else
        pCurves->Add(pClosed);
}

CBaseDo* CCombineDo::CopyFrom(const CBaseDo& other)
{
    // Without this test, ClearChildren would empty the source before it is cloned.
    if (&other == this)
        return this;
    CFilledDo::CopyFrom(other);
    const CCombineDo* pOther = dynamic_cast<const CCombineDo*>(&other);
    if (pOther == nullptr)
        return this;
    if (m_copyChildren != 0) {
        ClearChildren();
        for (const CBaseDoPtr& child : pOther->m_children) {
            if (!child)
                continue;
            CBaseDoPtr clone = child->Clone();
            if (!clone)
                continue;
            m_children.push_back(clone);
            clone->SetParent(this, false);
        }
        // Connectors copied with the objects they join stay glued to the copies.
        CVReconnectGroup reconnect(pOther, this);
        reconnect.VisitChildren(const_cast<CCombineDo*>(pOther));
    } else {
        // Without copying children, existing ones take over the state of their counterparts by
        // position. With 3 here and 2 there, the third stays as it is.
        const size_t n = std::min(m_children.size(), pOther->m_children.size());
        for (size_t i = 0; i < n; ++i)
            if (m_children[i] && pOther->m_children[i])
                m_children[i]->CopyFrom(*pOther->m_children[i]);
    }
    // Cloned children include the source's frame; without its mode, GetCount would list the frame
    // as an ordinary child.
    m_frameMode = pOther->m_frameMode;
    InvalidateCaches();
    return this;
}

void CCombineDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr)
        return;
    // Inner curves cut holes: the joined path is filled by the even-odd rule.
    pStack->PushFillMode(QuarnGDI::PolyFill_Alternate);
    CFilledDo::Render(pStack);
    pStack->PopFillMode();
}

void CCombineDo::ClearChildren()
{
    // The list is emptied before any child is released, so code reached from a child's destruction
    // finds no half-cleared list. The references go when this local one ends.
    CBaseDoVector children;
    children.swap(m_children);
    for (const CBaseDoPtr& child : children)
        if (child)
            child->ForgetParent(this);
}

void CCombineDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 0, 11);
    CFilledDo::Serialize(ar);
    if (ar.IsStoring()) {
        SerializePtrVector(ar, m_children);
        QCFF::SerializeAsBool(ar, m_frameMode);
        return;
    }
    // Read into a local list and checked there, so a bad archive throws before the present
    // children are touched.
    CBaseDoVector children;
    SerializePtrVector(ar, children);
    // Only filled objects combine, each once, none holding this one.
    for (size_t i = 0; i < children.size(); ++i) {
        const CBaseDoPtr& child = children[i];
        if (!child || dynamic_cast<CFilledDo*>(child.Get()) == nullptr)
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        // An archive can hand back an object it has already read, so the same pointer may turn up
        // twice or already have a parent. Searching only the entries after this one still finds
        // every pair: in A, B, A the first A meets the last.
        if (IsWithin(child) || child->GetParent() != nullptr ||
            std::find(children.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.end(), child) != children.end())
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    int frameMode = 0;
    // Schemas 0 and 1 carry no frame mode and load as unframed.
    if (schema >= 2)
        QCFF::SerializeAsBool(ar, frameMode);
    if (frameMode != 0 && children.empty())
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    ClearChildren();
    m_children.swap(children);
    m_frameMode = frameMode;
    // No null test is needed, as the checks above refused null entries.
    for (const CBaseDoPtr& child : m_children)
        child->SetParent(this, true);
    InvalidateCaches();
}
