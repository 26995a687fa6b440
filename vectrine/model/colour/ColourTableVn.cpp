/*
 * Owns a list of colours through raw pointers: what enters from a caller is cloned, and what
 * leaves is deleted here. Assignment and loading both build a complete second table and then swap
 * the pointer lists, so the temporary's destructor frees the old colours. Lookups scan from the
 * front and differ only in what they compare. The registry methods give the place, the class and
 * the first contents of the application's copy.
 */
#include "model/colour/ColourTableVn.h"

#include "model/colour/LinkedColour.h"

#include <Common/FF.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourVisitor.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/colour/RegistrationColour.h>

#include <algorithm>

IMPLEMENT_SERIAL(CColourTableVn, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kColourTableSchema = 10;
// The least a stored colour takes: its class or object tag and its schema.
constexpr ULONGLONG kSmallestColour = 4;
// More colours than any palette holds is damage, whatever the stream says.
constexpr DWORD kMaxColours = 65536;

} // namespace

// The bases are built afresh rather than copied, so the new table does not take over the other's
// reference count.
CColourTableVn::CColourTableVn(const CColourTableVn& other) : CObject(), Kernel::CRefCount(), CConfigurableFromRegistry()
{
    m_colours.reserve(other.m_colours.size());
    for (const QuarnGDI::CColour* pColour : other.m_colours)
        m_colours.push_back(pColour->Clone());
}

CColourTableVn& CColourTableVn::operator=(const CColourTableVn& other)
{
    if (this != &other) {
        CColourTableVn copy(other);
        Swap(copy);
    }
    return *this;
}

CColourTableVn::~CColourTableVn()
{
    RemoveAll();
}

const QuarnGDI::CColour* CColourTableVn::GetAt(int n) const
{
    return n >= 0 && n < GetCount() ? m_colours[n] : nullptr;
}

void CColourTableVn::Add(const QuarnGDI::CColour& colour)
{
    m_colours.push_back(colour.Clone());
}

void CColourTableVn::SetAt(int n, const QuarnGDI::CColour& colour)
{
    if (n < 0 || n >= GetCount())
        return;
    // Cloned before the delete, because the colour given may be the very entry being replaced.
    QuarnGDI::CColour* pClone = colour.Clone();
    delete m_colours[n];
    m_colours[n] = pClone;
}

void CColourTableVn::RemoveAt(int n)
{
    if (n < 0 || n >= GetCount())
        return;
    delete m_colours[n];
    m_colours.erase(m_colours.begin() + n);
}

void CColourTableVn::RemoveAll()
{
    for (QuarnGDI::CColour* pColour : m_colours)
        delete pColour;
    m_colours.clear();
}

int CColourTableVn::Find(const QuarnGDI::CColour& colour) const
{
    // The colour sought does the comparing, so its own class decides what counts as equal. A
    // linked colour matches only other linked colours with an equal base, never the plain entry of
    // the same red; one without a base is not found at all.
    for (int i = 0; i < GetCount(); ++i)
        if (colour.EqualColourValue(*m_colours[i]))
            return i;
    return -1;
}

int CColourTableVn::FindSame(const QuarnGDI::CColour& colour) const
{
    // Unlike Find, this tells apart entries of one value that differ in name or tint.
    for (int i = 0; i < GetCount(); ++i)
        if (*m_colours[i] == colour)
            return i;
    return -1;
}

int CColourTableVn::AcceptAll(QuarnGDI::CColourVisitor& visitor)
{
    // The visitor may change the colours in place, but must not add to or remove from this table,
    // which would invalidate the running loop.
    for (QuarnGDI::CColour* pColour : m_colours)
        pColour->Accept(visitor);
    return GetCount();
}

int CColourTableVn::FindByName(LPCTSTR name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_colours[i]->GetName().CompareNoCase(name) == 0)
            return i;
    return -1;
}

CColourTableVn* CColourTableVn::Clone() const
{
    // Derived tables that need their own type back must override this; CColourTableVnUser does
    // not, so its clone is a plain table without a path.
    return new CColourTableVn(*this);
}

bool CColourTableVn::operator==(const CColourTableVn& other) const
{
    // Order counts, and tables of different length are unequal; reference counts play no part.
    return std::equal(m_colours.begin(), m_colours.end(), other.m_colours.begin(), other.m_colours.end(),
                      [](const QuarnGDI::CColour* a, const QuarnGDI::CColour* b) { return *a == *b; });
}

void CColourTableVn::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kColourTableSchema, kColourTableSchema);
    Kernel::CRefCount::Serialize(ar);
    // Colours read later may refer back to the table.
    ar.MapObject(this);
    if (ar.IsStoring()) {
        int count = GetCount();
        QCFF::Serialize(ar, count);
        for (const QuarnGDI::CColour* pColour : m_colours)
            ar.WriteObject(pColour);
        return;
    }
    int count = 0;
    QCFF::Serialize(ar, count);
    // Tested before any object is read, so a damaged count cannot drive the loop. With a bound of
    // 400 at most 400 / 4 = 100 colours pass, and 65536 is the limit however large the bound.
    if (count < 0 || DWORD(count) > kMaxColours || ULONGLONG(count) > ar.GetAvailableBound() / kSmallestColour)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Colours gather in a table of their own: if a read throws halfway, its destructor frees them
    // and this table keeps its colours. CColourTableVnUser::ReadFrom relies on that.
    CColourTableVn read;
    for (int i = 0; i < count; ++i) {
        auto* pColour = static_cast<QuarnGDI::CColour*>(ar.ReadObject(QuarnGDI::CColour::GetThisClass()));
        if (pColour == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // An object the archive handed out before stays its first owner's.
        read.m_colours.push_back(pColour->AdoptFromArchive() ? pColour : pColour->Clone());
    }
    Swap(read);
}

CString CColourTableVn::GetKeyName() const
{
    return L"Colours";
}

CString CColourTableVn::GetValueName() const
{
    return L"ColourTable";
}

CRuntimeClass* CColourTableVn::GetSerialClass() const
{
    // Resolved at run time, so a CColourScheme reports its own class without overriding this.
    return GetRuntimeClass();
}

void CColourTableVn::SetDefaults()
{
    struct Named {
        COLORREF colour;
        const wchar_t* name;
    };
    static const Named kDefaults[] = {
        { RGB(255, 255, 255), L"White" }, { RGB(0, 0, 0), L"Black" },          { RGB(255, 0, 0), L"Red" },
        { RGB(0, 255, 0), L"Green" },     { RGB(0, 0, 255), L"Blue" },         { RGB(0, 255, 255), L"Cyan" },
        { RGB(255, 0, 255), L"Magenta" }, { RGB(255, 255, 0), L"Yellow" },     { RGB(255, 128, 0), L"Orange" },
        { RGB(128, 0, 0), L"Burgundy" },  { RGB(0, 128, 0), L"Dark Green" },   { RGB(128, 128, 0), L"Mustard" },
        { RGB(0, 0, 128), L"Dark Blue" }, { RGB(128, 0, 128), L"Purple" },     { RGB(0, 128, 128), L"Sea Green" },
    };
    // The result has 20 entries: the 15 named colours at 0 to 14, the registration colour at 15
    // and the linked ones at 16 to 19.
    RemoveAll();
    for (const Named& entry : kDefaults)
        m_colours.push_back(new QuarnGDI::CRGBColour(entry.colour, entry.name, 0));
    m_colours.push_back(new QuarnGDI::CRegistrationColour);
    static const Named kLinked[] = {
        { RGB(255, 0, 0), L"Red" }, { RGB(255, 255, 0), L"Yellow" }, { RGB(0, 255, 0), L"Green" }, { RGB(0, 0, 255), L"Blue" },
    };
    for (const Named& entry : kLinked) {
        const QuarnGDI::CRGBColour base(entry.colour);
        CString name;
        name.Format(L"Linked %s", entry.name);
        // The linked colour clones its base, so the local one may go out of scope.
        m_colours.push_back(new CLinkedColour(&base, name, 0));
    }
}
