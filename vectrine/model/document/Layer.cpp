#include "model/document/Layer.h"

#include "model/objects/BaseDo.h"
#include "model/objects/ObjectVisitor.h"
#include "model/selection/SerializePtrVector.h"

#include <Common/FF.h>

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <algorithm>

IMPLEMENT_SERIAL(CLayer, CObject, VERSIONABLE_SCHEMA | 17)

using QuarnGDI::CFill;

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
    index = std::clamp(index, 0, GetCount());
    m_objects.insert(m_objects.begin() + index, held);
}

void CLayer::Render(QuarnGDI::CRenderContextStack& stack)
{
    const int mode = stack.GetDrawMode();
    const bool printing = mode == 1 || mode == 2;
    if (!HasFlag(printing ? FlagPrintable : FlagVisible))
        return;
    // Hold the objects while they draw: drawing may change the list (not on
    // a tile drawn beside others, where holding would only make the threads
    // fight over the counts).
    const CBaseDoVector held = stack.IsConcurrent() ? CBaseDoVector() : m_objects;
    const CBaseDoVector& objects = stack.IsConcurrent() ? m_objects : held;
    for (const CBaseDoPtr& object : objects)
        if (object)
            object->RenderEffects(&stack);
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
    object->SetParent(this, false);
}

void CLayer::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const CBaseDoPtr object = m_objects[index];
    m_objects.erase(m_objects.begin() + index);
    if (object && object->GetParent() == this)
        object->SetParent(nullptr, false);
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
    RemoveEmpty();
    for (const CBaseDoPtr& object : m_objects)
        object->SetParent(this, true);
}
