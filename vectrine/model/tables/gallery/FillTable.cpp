/*
 * Keeps named fills in two parallel pairs of arrays, one for the user's entries and one for the
 * built-in ones, where index n of the fills always belongs with index n of the names. Built-in
 * entries are only patterns: lookups see the user's entries, and SetDefaults fills those with
 * clones of the patterns. Functions that are given a fill wrap it in a unique_ptr at once, so it
 * is freed when the call is refused. The loading code builds fills and names apart and replaces
 * the current ones after checking that their numbers agree.
 */
#include "model/tables/gallery/FillTable.h"

#include "model/tables/legacy/ConvertEvaluatorFills.h"

#include <Common/FF.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/transparency/TransparencyConical.h>
#include <QuarnGDI/transparency/TransparencyEllipse.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyFourPoint.h>
#include <QuarnGDI/transparency/TransparencyFractal.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <QuarnGDI/transparency/TransparencyRadial.h>
#include <QuarnGDI/transparency/TransparencySquare.h>
#include <QuarnGDI/transparency/TransparencyThreePoint.h>

#include <unordered_set>

// The object schema is 10 for all three classes. The number that separates the layouts, such as 10
// and 11 for transparencies, is read inside Serialize.
IMPLEMENT_SERIAL(CFillTableBase, CObject, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CFillTable, CFillTableBase, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CTransTable, CFillTableBase, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kFillTableBaseSchema = 10;
constexpr int kFillTableSchema = 10;
constexpr int kTransTableSchema = 11;
// Files of the older transparency family.
constexpr int kOldTransTableSchema = 10;
// The name of the built-in entry without transparency.
constexpr const wchar_t* kNoTransparency = L"No Transparency";
// More entries than any gallery holds is damage, whatever the stream says.
constexpr DWORD kMaxEntries = 65536;
// The least a stored fill takes: its object tag and schema.
constexpr ULONGLONG kSmallestFill = 4;

} // namespace

CFillTableBase::CFillTableBase(LPCTSTR name) : CConfigurableFromFile(name ? name : L"") {}

CFillTableBase::~CFillTableBase() = default;

QuarnGDI::CFill* CFillTableBase::GetAt(int n) const
{
    return n >= 0 && n < GetCount() ? m_fills[n].get() : nullptr;
}

CString CFillTableBase::GetEntryName(int n) const
{
    return n >= 0 && n < GetCount() ? m_names[n] : CString();
}

int CFillTableBase::FindByName(LPCTSTR name) const
{
    // The first match wins when names repeat. The -1 for no match can go straight into GetAt,
    // which answers null for it.
    for (int i = 0; i < GetCount(); ++i)
        if (m_names[i] == name)
            return i;
    return -1;
}

int CFillTableBase::FindByTitle(LPCTSTR title) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CString& name = m_names[i];
        // For "Metals\Gold" the backslash is at 6 and the title starts at 7. With no backslash
        // ReverseFind gives -1, so the part starts at 0 and is the whole name.
        if (name.Mid(name.ReverseFind(L'\\') + 1).CompareNoCase(title) == 0)
            return i;
    }
    return -1;
}

void CFillTableBase::Replace(int n, QuarnGDI::CFill* fill, LPCTSTR name)
{
    std::unique_ptr<QuarnGDI::CFill> taken(fill);
    // A null fill changes nothing, not even the name.
    if (n < 0 || n >= GetCount() || !taken)
        return;
    m_fills[n] = std::move(taken);
    if (name != nullptr)
        m_names[n] = name;
}

int CFillTableBase::Insert(int n, QuarnGDI::CFill* fill, LPCTSTR name)
{
    std::unique_ptr<QuarnGDI::CFill> taken(fill);
    // Unlike Replace, n may equal the count, which appends: with three entries 0 to 3 are
    // accepted, while 4 answers -1 and deletes the fill.
    if (n < 0 || n > GetCount() || !taken)
        return -1;
    m_fills.insert(m_fills.begin() + n, std::move(taken));
    m_names.InsertAt(n, CString(name ? name : L""));
    return n;
}

void CFillTableBase::Remove(int n)
{
    if (n < 0 || n >= GetCount())
        return;
    m_fills.erase(m_fills.begin() + n);
    m_names.RemoveAt(n);
}

// The new entry does not show in GetAt or GetCount until SetDefaults next copies the patterns, so
// patterns are to be added before the table is loaded.
int CFillTableBase::AddBuiltIn(QuarnGDI::CFill* fill, LPCTSTR name)
{
    std::unique_ptr<QuarnGDI::CFill> taken(fill);
    if (!taken)
        return -1;
    m_builtIn.push_back(std::move(taken));
    m_builtInNames.Add(CString(name ? name : L""));
    return GetBuiltInCount() - 1;
}

void CFillTableBase::AcceptEntry(int n, QuarnGDI::CColourVisitor& visitor)
{
    // Goes through the virtual GetAt, so an override there changes what is visited here; AcceptAll
    // walks the stored fills directly.
    if (QuarnGDI::CFill* fill = GetAt(n))
        fill->Accept(visitor);
}

void CFillTableBase::AcceptAll(QuarnGDI::CColourVisitor& visitor)
{
    for (const auto& fill : m_fills)
        fill->Accept(visitor);
    for (const auto& fill : m_builtIn)
        fill->Accept(visitor);
}

void CFillTableBase::Clear()
{
    m_fills.clear();
    m_names.RemoveAll();
}

void CFillTableBase::SetDefaults()
{
    Clear();
    // Clones, because user entries can be edited or removed and the patterns must be there for the
    // next reset.
    for (int i = 0; i < GetBuiltInCount(); ++i)
        Add(m_builtIn[i]->Clone(), m_builtInNames[i]);
}

void CFillTableBase::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kFillTableBaseSchema, kFillTableBaseSchema);
    if (ar.IsStoring()) {
        int count = GetCount();
        QCFF::Serialize(ar, count);
        // Only the user's entries are written; the built-in ones come from code.
        for (const auto& fill : m_fills)
            ar.WriteObject(fill.get());
        m_names.Serialize(ar);
        return;
    }
    int count = 0;
    QCFF::Serialize(ar, count);
    // The sign is tested first, as the later tests convert to unsigned. With a bound of 400 bytes
    // no more than 400 / 4 = 100 fills are accepted.
    if (count < 0 || DWORD(count) > kMaxEntries || ULONGLONG(count) > ar.GetAvailableBound() / kSmallestFill)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<std::unique_ptr<QuarnGDI::CFill>> fills;
    // With the room reserved, emplace_back never has to grow the vector, which could throw while
    // the new fill is still a bare pointer.
    fills.reserve(count);
    std::unordered_set<const QuarnGDI::CFill*> held;
    for (int i = 0; i < count; ++i) {
        auto* fill = static_cast<QuarnGDI::CFill*>(ar.ReadObject(QuarnGDI::CFill::GetThisClass()));
        if (fill == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // A fill named twice in a damaged stream is held as a copy the
        // second time, so that no fill has two owners.
        const bool known = !held.insert(fill).second;
        fills.emplace_back(known ? fill->Clone() : fill);
    }
    CStringArray names;
    names.Serialize(ar);
    // One name too few or too many would break the shared index, so it counts as damage.
    if (names.GetSize() != count)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    m_fills.swap(fills);
    m_names.Copy(names);
}

void CFillTableBase::ReadOldTable(CArchive& ar) { ReadOldEntries(ar, false); }

void CFillTableBase::ReadOldEntries(CArchive& ar, bool transparencies)
{
    // A scratch table receives the converted fills, so an exception leaves this one as it was.
    // Only its fills are used; the names are those read next from the stream.
    CFillTableBase read;
    if (transparencies)
        ReadOldTransparencyArray(ar, read, true);
    else
        ReadOldFillArray(ar, read, true);
    CStringArray names;
    names.Serialize(ar);
    if (names.GetSize() != read.GetCount())
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // The former fills move to the scratch table and are freed with it on return.
    m_fills.swap(read.m_fills);
    m_names.Copy(names);
}

void CFillTable::Serialize(CArchive& ar)
{
    // Two schema numbers stand in a row in the file: this class's, then the base's.
    QCFF::SerializeSchema(ar, kFillTableSchema, kFillTableSchema);
    CFillTableBase::Serialize(ar);
}

// Archives create objects through the default constructor, which adds no built-in entries; only a
// table made by name has them.
CTransTable::CTransTable(LPCTSTR name) : CFillTableBase(name)
{
    using namespace QuarnGDI;
    AddBuiltIn(new CTransparencyNone, kNoTransparency);
    // The argument runs opposite to the opacity in the name: 192 of 256 is 75% transparent, which
    // leaves 25%.
    AddBuiltIn(new CTransparencyFlat(192), L"Opacity 25%");
    AddBuiltIn(new CTransparencyFlat(128), L"Opacity 50%");
    AddBuiltIn(new CTransparencyFlat(64), L"Opacity 75%");
    AddBuiltIn(new CTransparencyLinear, L"Linear 1");
    AddBuiltIn(new CTransparencyEllipse, L"Ellipse 1");
    AddBuiltIn(new CTransparencyRadial, L"Radial 1");
    AddBuiltIn(new CTransparencyConical, L"Conical 1");
    AddBuiltIn(new CTransparencySquare, L"Square 1");
    AddBuiltIn(new CTransparencyThreePoint, L"ThreePoint 1");
    AddBuiltIn(new CTransparencyFourPoint, L"FourPoint 1");
    AddBuiltIn(new CTransparencyFractal, L"Fractal 1");
}

void CTransTable::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldTransTableSchema, kTransTableSchema);
    if (ar.IsLoading() && schema < kTransTableSchema) {
        // The older layout has no base schema or count of the current form after its number, so
        // the base's Serialize must not run as well.
        ReadOldEntries(ar, true);
        return;
    }
    CFillTableBase::Serialize(ar);
}
