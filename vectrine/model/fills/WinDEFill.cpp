/*
 * Gives a fill its default behaviour: version and shade in the archive, colour queries and edits,
 * shading and copying. The colour methods go through the virtual ForEachColour, which visits
 * nothing at this level, so a derived class that overrides the walk gets them working on its own
 * colours. Clone joins the runtime class to the virtual CopyFrom, and ReadFillObject falls back on
 * Clone for an object that already has an owner.
 */
#include "model/fills/WinDEFill.h"

#include "model/colour/RefColour.h"
#include "model/fills/ColourRamp.h"
#include "model/fills/WinDEFillBlend.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/objects/ObjectWa.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(WinDEFill, CObject, VERSIONABLE_SCHEMA | 10)

void WinDEFill::Serialize(CArchive& ar)
{
    // Storing starts from CurrentVersion, whatever version the fill was loaded with; m_version
    // changes only on loading, so derived classes can test it for fields added later.
    int version = CurrentVersion;
    SerializeObjectWa(ar, version, CurrentVersion);
    if (ar.IsLoading())
        m_version = version;
    int shade = m_shade;
    SerializeLong(ar, shade);
    m_shade = shade;
}

bool WinDEFill::UsesColour(LPCTSTR name)
{
    bool used = false;
    ForEachColour([&](CRefColour& colour) {
        // Each visit overwrites the result, so the walk must stop at the first match or a later
        // colour would reset it.
        used = colour.RefersTo(name);
        return !used;
    });
    return used;
}

void WinDEFill::ReplaceColourName(LPCTSTR name, LPCTSTR replacement)
{
    ForEachColour([&](CRefColour& colour) {
        colour.ReplaceName(name, replacement);
        return true;
    });
}

void WinDEFill::GetPoints(CPoint& p1, CPoint& p2, CPoint& p3) const
{
    p1 = p2 = p3 = CPoint(0, 0);
}

void WinDEFill::UnlinkColours()
{
    ForEachColour([](CRefColour& colour) {
        colour.Unlink();
        return true;
    });
}

void WinDEFill::UnlinkColour(const CRefColour& table)
{
    ForEachColour([&](CRefColour& colour) {
        if (colour.RefersTo(table.GetName()))
            colour.Unlink();
        return true;
    });
}

void WinDEFill::Render(Kernel::CBaseBitmap*, bool, bool, bool) {}

WinDEFill* WinDEFill::BlendWith(const WinDEFill& other, int amount) const
{
    return new WinDEFillBlend(*this, other, amount);
}

void WinDEFill::CopyFrom(const WinDEFill& other)
{
    m_kind = other.m_kind;
    m_shade = other.m_shade;
}

void WinDEFill::ShadeColours(COLORREF* colours, int count) const
{
    for (int i = 0; i < count; ++i)
        colours[i] = ShadeColour(colours[i], m_shade);
}

COLORREF WinDEFill::GetShadedSolidColour() const
{
    const WinDEFillSolid* solid = dynamic_cast<const WinDEFillSolid*>(this);
    return solid ? ShadeColour(solid->GetColour().GetRGB(), m_shade) : 0;
}

WinDEFill* WinDEFill::Clone() const
{
    // CreateObject runs the default constructor of the actual class, so the copy starts unadopted
    // and at CurrentVersion; the base CopyFrom carries over neither.
    CObject* made = GetRuntimeClass()->CreateObject();
    WinDEFill* copy = dynamic_cast<WinDEFill*>(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    copy->CopyFrom(*this);
    return copy;
}

WinDEFill* ReadFillObject(CArchive& ar)
{
    CObject* object = ar.ReadObject(RUNTIME_CLASS(WinDEFill));
    if (!object)
        return nullptr;
    WinDEFill* fill = static_cast<WinDEFill*>(object);
    // A second taker gets its own clone, because two owners would otherwise delete the same
    // object.
    return fill->AdoptFromArchive() ? fill : fill->Clone();
}
