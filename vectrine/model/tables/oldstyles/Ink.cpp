/*
 * Keeps a colour and its tint apart through copying and archiving, and mixes them only when the
 * effective colour is asked for.
 */
#include "model/tables/oldstyles/Ink.h"

#include "model/colour/ColourArithmetic.h"

IMPLEMENT_SERIAL(CInk, CObjectWa, VERSIONABLE_SCHEMA | 10)

CObjectWa* CInk::CopyFrom(const CObjectWa* other)
{
    if (const auto* ink = dynamic_cast<const CInk*>(other)) {
        m_colour = ink->m_colour;
        m_tint = ink->m_tint;
    }
    return this;
}

void CInk::Serialize(CArchive& ar)
{
    // SerializeLong works on a long, so the colour passes through one both ways.
    long colour = static_cast<long>(m_colour);
    SerializeLong(ar, colour);
    m_colour = static_cast<COLORREF>(colour);
    SerializeShortAsInt(ar, m_tint);
}

COLORREF CInk::GetEffectiveColour() const
{
    return TintColour(m_colour, m_tint, 100);
}
