/*
 * Holds a colour table with a name of its own, stored after the colours. The base class knows only
 * the colours, so copying and storing deal with the name separately. Replacing an entry through
 * SetAt empties the name, while Add and NameSchemeColours leave it alone.
 */
#include "model/colour/ColourScheme.h"

#include <Common/FF.h>
#include <QuarnGDI/colour/RGBColour.h>

#include <utility>

IMPLEMENT_SERIAL(CColourScheme, CColourTableVn, 10)

namespace {

constexpr int kOldestSchemeSchema = 10;
constexpr int kSchemeSchema = 11;

} // namespace

CColourScheme& CColourScheme::operator=(const CColourScheme& other)
{
    if (this != &other) {
        CColourScheme copy(other);
        Swap(copy);
        std::swap(m_strName, copy.m_strName);
    }
    return *this;
}

void CColourScheme::SetAt(int n, const QuarnGDI::CColour& colour)
{
    CColourTableVn::SetAt(n, colour);
    m_strName.Empty();
}

CColourTableVn* CColourScheme::Clone() const
{
    return new CColourScheme(*this);
}

void CColourScheme::NameSchemeColours()
{
    for (int i = 0; i < GetCount(); ++i) {
        CString name;
        name.Format(L"Scheme Colour %i", i + 1);
        // The entry is renamed in place; going through SetAt would empty the scheme's own name.
        const_cast<QuarnGDI::CColour*>(GetAt(i))->SetName(name);
    }
}

void CColourScheme::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldestSchemeSchema, kSchemeSchema);
    CColourTableVn::Serialize(ar);
    // A schema 10 record ends with the table, so reading a name there would eat into the data that
    // follows.
    if (schema > kOldestSchemeSchema)
        QCFF::Serialize(ar, m_strName);
}

CString CColourScheme::GetValueName() const
{
    // The key is inherited, so a separate value name keeps the scheme apart from the plain table's
    // "ColourTable".
    return L"DefaultScheme";
}

void CColourScheme::SetDefaults()
{
    static const COLORREF kColours[] = { RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                                         RGB(0, 0, 255),   RGB(0, 255, 255),   RGB(255, 0, 255), RGB(255, 255, 0),
                                         RGB(255, 128, 0), RGB(128, 0, 0) };
    RemoveAll();
    for (COLORREF colour : kColours)
        Add(QuarnGDI::CRGBColour(colour, nullptr, 0));
    NameSchemeColours();
}
