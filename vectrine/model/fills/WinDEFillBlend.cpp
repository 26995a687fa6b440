/*
 * Holds two fills and an amount, and passes colour, bitmap, transform and shade requests on to
 * both. The blend owns its parts: they come in as clones or from the archive, and SetParts frees
 * the old pair on replacement and destruction. Loading is the delicate path, because one archived
 * object can be named more than once; m_reading and m_namedWhileReading serve that path alone.
 */
#include "model/fills/WinDEFillBlend.h"

#include "model/fills/WinDEFillNone.h"
#include "model/objects/ObjectWa.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(WinDEFillBlend, WinDEFill, VERSIONABLE_SCHEMA | 10)


WinDEFillBlend::WinDEFillBlend(const WinDEFill& first, const WinDEFill& second, int amount)
    : WinDEFill(FillKind_Blend), m_amount(amount)
{
    SetParts(first.Clone(), second.Clone());
}

WinDEFillBlend::~WinDEFillBlend()
{
    SetParts(nullptr, nullptr);
}

// Takes ownership of both arguments. The old parts are deleted before the new ones are stored, so
// neither argument may be a part this blend already holds.
void WinDEFillBlend::SetParts(WinDEFill* first, WinDEFill* second)
{
    delete m_first;
    delete m_second;
    m_first = first;
    m_second = second;
}

void WinDEFillBlend::Serialize(CArchive& ar)
{
    WinDEFill::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_first);
        ar.WriteObject(m_second);
    } else {
        SetParts(nullptr, nullptr);
        // A damaged archive can name a blend still being read (this one, or
        // one this blend lies inside) as a part: that place gets an empty
        // fill, so no blend ever holds itself.
        m_reading = true;
        auto readPart = [&]() -> WinDEFill* {
            WinDEFill* part = static_cast<WinDEFill*>(ar.ReadObject(RUNTIME_CLASS(WinDEFill)));
            if (!part)
                AfxThrowArchiveException(CArchiveException::badClass);
            // Suppose blend A has blend B as its first part, and B names A as its second. A is
            // still marked as reading when B meets it, so B receives an empty fill and A is
            // flagged as named. Without the test A and B would own each other, and a recursive
            // walk or the destructor would not end.
            if (WinDEFillBlend* blend = dynamic_cast<WinDEFillBlend*>(part); blend && blend->m_reading) {
                blend->m_namedWhileReading = true;
                return new WinDEFillNone;
            }
            return part->AdoptFromArchive() ? part : part->Clone();
        };
        try {
            // Stored at once, so that if reading the second part throws, the first already belongs
            // to this blend and is freed along with it.
            m_first = readPart();
            m_second = readPart();
            int amount = 0;
            SerializeLong(ar, amount);
            m_amount = amount;
            m_reading = false;
        } catch (CException*) {
            // The archive gave this blend out while it was read, so it will not
            // free it when the load fails; nothing holds it now: it goes here.
            // Only the archive names a blend so, and it made this one on the heap.
            m_reading = false;
            if (m_namedWhileReading) {
                SetParts(nullptr, nullptr);
                delete this;
            }
            throw;
        }
        return;
    }
    int amount = m_amount;
    SerializeLong(ar, amount);
    m_amount = amount;
}

bool WinDEFillBlend::UsesColour(LPCTSTR name)
{
    return (m_first && m_first->UsesColour(name)) || (m_second && m_second->UsesColour(name));
}

bool WinDEFillBlend::UsesBitmap(const CRefBitmap& bitmap) const
{
    return (m_first && m_first->UsesBitmap(bitmap)) || (m_second && m_second->UsesBitmap(bitmap));
}

void WinDEFillBlend::ReplaceColourName(LPCTSTR name, LPCTSTR replacement)
{
    for (WinDEFill* part : { m_first, m_second })
        if (part)
            part->ReplaceColourName(name, replacement);
}

void WinDEFillBlend::Transform(const CLtBase& map)
{
    for (WinDEFill* part : { m_first, m_second })
        if (part)
            part->Transform(map);
}

bool WinDEFillBlend::IsRenderable()
{
    // Asking a bitmap part also loads its picture. Evaluation ends at the first failure, so the
    // second part may not have been asked when this returns false.
    return m_first && m_second && m_first->IsRenderable() && m_second->IsRenderable();
}

void WinDEFillBlend::SetShade(int percent)
{
    for (WinDEFill* part : { m_first, m_second })
        if (part)
            part->SetShade(percent);
}

void WinDEFillBlend::CopyFrom(const WinDEFill& other)
{
    WinDEFill::CopyFrom(other);
    if (const WinDEFillBlend* blend = dynamic_cast<const WinDEFillBlend*>(&other); blend && blend != this) {
        // The parts are cloned rather than shared because each blend deletes its own; a missing
        // part stays missing.
        SetParts(blend->m_first ? blend->m_first->Clone() : nullptr, blend->m_second ? blend->m_second->Clone() : nullptr);
        m_amount = blend->m_amount;
    }
}

bool WinDEFillBlend::IsEqual(const WinDEFill& other) const
{
    const WinDEFillBlend* blend = dynamic_cast<const WinDEFillBlend*>(&other);
    if (!blend || !WinDEFill::IsEqual(other) || m_amount != blend->m_amount)
        return false;
    // Two missing parts count as equal, a missing and a present one do not.
    auto same = [](const WinDEFill* a, const WinDEFill* b) { return a && b ? a->IsEqual(*b) : a == b; };
    return same(m_first, blend->m_first) && same(m_second, blend->m_second);
}

bool WinDEFillBlend::ForEachColour(const ColourVisitor& visitor)
{
    // Both walks run before their results are joined, so a visitor that stops in the first part is
    // still called for the second. The base UsesColour could lose a match that way; the override
    // here asks the parts separately instead.
    const bool first = !m_first || m_first->ForEachColour(visitor);
    const bool second = !m_second || m_second->ForEachColour(visitor);
    return first && second;
}
