#include "model/transparency/WinDETransBlend.h"

#include "model/objects/ObjectWa.h"
#include "model/transparency/WinDETransNone.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(WinDETransBlend, WinDETrans, VERSIONABLE_SCHEMA | 10)

WinDETransBlend::WinDETransBlend(const WinDETrans& first, const WinDETrans& second, int amount)
    : WinDETrans(TransKind_Blend), m_amount(amount)
{
    SetParts(first.Clone(), second.Clone());
}

WinDETransBlend::~WinDETransBlend()
{
    SetParts(nullptr, nullptr);
}

void WinDETransBlend::SetParts(WinDETrans* first, WinDETrans* second)
{
    delete m_first;
    delete m_second;
    m_first = first;
    m_second = second;
}

void WinDETransBlend::Serialize(CArchive& ar)
{
    WinDETrans::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_first);
        ar.WriteObject(m_second);
        SerializeLong(ar, m_amount);
        return;
    }
    SetParts(nullptr, nullptr);
    // A damaged archive can name a blend still being read as its own part:
    // that place gets no transparency, so no blend ever holds itself.
    m_reading = true;
    auto readPart = [&]() -> WinDETrans* {
        WinDETrans* part = static_cast<WinDETrans*>(ar.ReadObject(RUNTIME_CLASS(WinDETrans)));
        if (!part)
            AfxThrowArchiveException(CArchiveException::badClass);
        if (auto* blend = dynamic_cast<WinDETransBlend*>(part); blend && blend->m_reading) {
            blend->m_namedWhileReading = true;
            return new WinDETransNone;
        }
        return part->AdoptFromArchive() ? part : part->Clone();
    };
    try {
        m_first = readPart();
        m_second = readPart();
        SerializeLong(ar, m_amount);
        m_reading = false;
    } catch (CException*) {
        // The archive handed this blend out while reading it and will not
        // free it when the load fails; nothing else holds it now.
        m_reading = false;
        if (m_namedWhileReading) {
            SetParts(nullptr, nullptr);
            delete this;
        }
        throw;
    }
}

bool WinDETransBlend::UsesBitmap(const CRefBitmap& bitmap) const
{
    return (m_first && m_first->UsesBitmap(bitmap)) || (m_second && m_second->UsesBitmap(bitmap));
}

void WinDETransBlend::Transform(const CLtBase& map)
{
    if (m_first)
        m_first->Transform(map);
    if (m_second)
        m_second->Transform(map);
}

void WinDETransBlend::CopyFrom(const WinDETrans& other)
{
    const auto* blend = dynamic_cast<const WinDETransBlend*>(&other);
    if (!blend || blend == this)
        return;
    SetParts(blend->m_first ? blend->m_first->Clone() : nullptr, blend->m_second ? blend->m_second->Clone() : nullptr);
    m_amount = blend->m_amount;
}
