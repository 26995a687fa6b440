#include "model/tables/gallery/FillTable.h"

#include <Common/FF.h>
#include <QuarnGDI/fills/Fill.h>

IMPLEMENT_SERIAL(CFillTableBase, CObject, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CFillTable, CFillTableBase, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kFillTableBaseSchema = 10;
constexpr int kFillTableSchema = 10;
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
    for (int i = 0; i < GetCount(); ++i)
        if (m_names[i] == name)
            return i;
    return -1;
}

int CFillTableBase::FindByTitle(LPCTSTR title) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CString& name = m_names[i];
        if (name.Mid(name.ReverseFind(L'\\') + 1).CompareNoCase(title) == 0)
            return i;
    }
    return -1;
}

void CFillTableBase::Replace(int n, QuarnGDI::CFill* fill, LPCTSTR name)
{
    std::unique_ptr<QuarnGDI::CFill> taken(fill);
    if (n < 0 || n >= GetCount() || !taken)
        return;
    m_fills[n] = std::move(taken);
    if (name != nullptr)
        m_names[n] = name;
}

int CFillTableBase::Insert(int n, QuarnGDI::CFill* fill, LPCTSTR name)
{
    std::unique_ptr<QuarnGDI::CFill> taken(fill);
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
    for (int i = 0; i < GetBuiltInCount(); ++i)
        Add(m_builtIn[i]->Clone(), m_builtInNames[i]);
}

void CFillTableBase::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kFillTableBaseSchema, kFillTableBaseSchema);
    if (ar.IsStoring()) {
        int count = GetCount();
        QCFF::Serialize(ar, count);
        for (const auto& fill : m_fills)
            ar.WriteObject(fill.get());
        m_names.Serialize(ar);
        return;
    }
    int count = 0;
    QCFF::Serialize(ar, count);
    if (count < 0 || DWORD(count) > kMaxEntries || ULONGLONG(count) > ar.GetAvailableBound() / kSmallestFill)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<std::unique_ptr<QuarnGDI::CFill>> fills;
    fills.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto* fill = static_cast<QuarnGDI::CFill*>(ar.ReadObject(QuarnGDI::CFill::GetThisClass()));
        if (fill == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // A fill named twice in a damaged stream is held as a copy the
        // second time, so that no fill has two owners.
        bool known = false;
        for (const auto& held : fills)
            known = known || held.get() == fill;
        fills.emplace_back(known ? fill->Clone() : fill);
    }
    CStringArray names;
    names.Serialize(ar);
    if (names.GetSize() != count)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    m_fills.swap(fills);
    m_names.Copy(names);
}

void CFillTable::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kFillTableSchema, kFillTableSchema);
    CFillTableBase::Serialize(ar);
}
