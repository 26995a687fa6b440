/*
 * Keeps the field definitions, the records and copies of the fills that picture values name, and
 * stores or loads the three together. Writing walks the picture values twice: one pass hands their
 * fills to the visitor that writes the bitmaps, the next copies fills the table still lacks just
 * before the table is written. Loading fills a separate database and swaps its three members in at
 * the end. The wizards hold a plain pointer to the fill table, so whatever replaces or destroys
 * that table must keep the pointer right.
 */
#include "model/tables/database/Database.h"

#include "model/animation/SerializeUsedBitmapsVisitor.h"
#include "model/base/ParseStringList.h"
#include "model/bitmaps/ReadOldBitmapTable.h"
#include "model/tables/database/Field.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "model/tables/database/ReadOwned.h"
#include "model/tables/database/Record.h"
#include "model/tables/database/RecordDescriptor.h"

#include <Common/FF.h>
#include <QuarnGDI/fills/Fill.h>
#include <afxwin.h>

#include <cwchar>

IMPLEMENT_SERIAL(CDatabase, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// Forms 10 and 11 end after the records; 12 to 14 add the pictures and the
// fills of picture fields in older forms; 15 holds the used shared bitmaps
// and the fill table.
constexpr int kOldestDatabaseSchema = 10;
constexpr int kFirstPictureFills = 12;
constexpr int kFirstFillTable = 14;
constexpr int kDatabaseSchema = 15;
// A copy of the fill a reference names, the caller's; null when none.
std::unique_ptr<QuarnGDI::CFill> ResolveReference(const CString& reference)
{
    CString name;
    return ResolveFillReference(reference, name);
}

// An answer of a fill question: the index of an entry of the table.
int FillIndex(const CString& reference, const CFillTable& table)
{
    // Nine digits at most keep the number within an int (999999999 is below 2147483647), so the
    // conversion cannot overflow. An empty text is refused here because it would otherwise convert
    // to index 0.
    if (reference.IsEmpty() || reference.GetLength() > 9)
        return -1;
    for (int i = 0; i < reference.GetLength(); ++i)
        if (reference[i] < L'0' || reference[i] > L'9')
            return -1;
    const int index = static_cast<int>(std::wcstol(reference.GetString(), nullptr, 10));
    // With ten entries "9" gives 9, while "10" gives -1 and is then treated as a fill name.
    return index < table.GetCount() ? index : -1;
}

} // namespace

namespace DatabaseArchive {

DWORD ReadCount(CArchive& ar)
{
    // The least a stored field or record takes: its object tag and schema.
    constexpr ULONGLONG kSmallestObject = 4;
    int count = 0;
    QCFF::Serialize(ar, count);
    // Dividing the bound avoids the overflow that multiplying the count could cause. With 40 bytes
    // left the limit is 10, so a count of 11 throws before any object is read.
    if (count < 0 || ULONGLONG(count) > ar.GetAvailableBound() / kSmallestObject)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return static_cast<DWORD>(count);
}

} // namespace DatabaseArchive

// Both pointers are set from the start and the other methods use them without a null test. Loading
// keeps this true by swapping with a database built the same way.
CDatabase::CDatabase()
    : m_pDescriptor(std::make_unique<CRecordDescriptor>()), m_pPictureFills(std::make_unique<CFillTable>())
{
}

CDatabase::CDatabase(const CDatabase& other)
    : CObject(), m_pDescriptor(std::make_unique<CRecordDescriptor>(*other.m_pDescriptor)),
      m_pPictureFills(std::make_unique<CFillTable>())
{
    for (const auto& record : other.m_records)
        AddRecord(*record);
    // Each fill is cloned under its old name, so references in the copied records still find it
    // and neither database owns the other's fills.
    for (int i = 0; i < other.m_pPictureFills->GetCount(); ++i)
        m_pPictureFills->Add(other.m_pPictureFills->GetAt(i)->Clone(), other.m_pPictureFills->GetEntryName(i));
}

CDatabase::~CDatabase()
{
    // The wizards must not keep a table that goes with the database.
    if (HasWizardFillTable() && GetWizardFillTable() == m_pPictureFills.get())
        SetWizardFillTable(nullptr);
}

// Equality covers the field definitions and the records in order; the picture fills take no part.
bool CDatabase::operator==(const CDatabase& other) const
{
    if (!(*m_pDescriptor == *other.m_pDescriptor) || GetRecordCount() != other.GetRecordCount())
        return false;
    for (int i = 0; i < GetRecordCount(); ++i)
        if (!(GetRecord(i) == other.GetRecord(i)))
            return false;
    return true;
}

int CDatabase::GetFieldCount() const
{
    return m_pDescriptor->GetCount();
}

const CField& CDatabase::GetField(int index) const
{
    return m_pDescriptor->GetAt(index);
}

void CDatabase::AddField(const CField& field)
{
    m_pDescriptor->Add(field);
}

void CDatabase::AddRecord(const CRecord& record)
{
    m_records.push_back(std::make_unique<CRecord>(record));
}

void CDatabase::DeleteAllRecords()
{
    m_records.clear();
}

void CDatabase::Clear()
{
    DeleteAllRecords();
    m_pDescriptor->RemoveAll();
}

template <class Each> void CDatabase::ForEachPictureValue(Each&& each) const
{
    // A record may hold fewer texts than there are fields, and reading past its end throws. With
    // three fields and two texts, field 2 is skipped for that record.
    for (const auto& record : m_records)
        for (int f = 0; f < GetFieldCount() && f < record->GetCount(); ++f) {
            const CString type = GetField(f).GetDelimitedField(0);
            if (!type.IsEmpty() && type[0] == L'F')
                each(record->GetStringCopyAt(f));
        }
}

void CDatabase::GatherPictureFills(CBitmapVisitor& collector) const
{
    ForEachPictureValue([&](const CString& value) {
        CParseStringList items(value);
        // Stepping over an opening bracket makes the group's items come out as ordinary tokens, so
        // their fills reach the collector too.
        if (items.PeekChar() == L'[')
            items.NextChar();
        while (!items.AtEnd()) {
            const CString reference = items.NextToken();
            // An index is tried first and uses the table's own fill. Other references are resolved
            // to a temporary copy that lives only for the call, and a null goes to the collector
            // when nothing resolves.
            const int index = FillIndex(reference, *m_pPictureFills);
            if (index >= 0)
                collector.AddFill(m_pPictureFills->GetAt(index));
            else
                collector.AddFill(ResolveReference(reference).get());
        }
    });
}

void CDatabase::SyncPictureFills()
{
    ForEachPictureValue([&](const CString& value) {
        CParseStringList items(value);
        while (!items.AtEnd()) {
            // A bracketed group of three items comes before a reference.
            if (items.PeekChar() == L'[') {
                items.NextChar();
                // The group's items are read only to get past them; unlike in the gathering pass,
                // they are not copied into the table.
                for (int i = 0; i < 3; ++i)
                    items.NextToken();
            }
            const CString reference = items.NextToken();
            // An index is an entry of the table already.
            if (reference.IsEmpty() || m_pPictureFills->FindByName(reference) >= 0 ||
                FillIndex(reference, *m_pPictureFills) >= 0)
                continue;
            if (std::unique_ptr<QuarnGDI::CFill> fill = ResolveReference(reference)) {
                // The table takes over the fill. A later record with the same reference then finds
                // it by name, so one entry serves them all. A reference that does not resolve gets
                // no entry and is reported at each occurrence.
                m_pPictureFills->Add(fill.release(), reference);
                continue;
            }
            CString message;
            message.Format(L"Missing fill: \"%s\" in record:\n%s", reference.GetString(), value.GetString());
            AfxMessageBox(message);
        }
    });
}

void CDatabase::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldestDatabaseSchema, kDatabaseSchema);
    if (ar.IsStoring()) {
        // The order written here is the file format: descriptor, record count, records, bitmaps,
        // fill table. The loading half must read in the same order.
        m_pDescriptor->Serialize(ar);
        int count = GetRecordCount();
        QCFF::Serialize(ar, count);
        for (const auto& record : m_records)
            ar.WriteObject(record.get());
        CSerializeUsedBitmapsVisitor bitmaps;
        GatherPictureFills(bitmaps);
        bitmaps.Serialize(ar);
        // Saving can therefore enlarge this database's own fill table; it has to happen before the
        // table is written, or new references would be stored without their fills.
        SyncPictureFills();
        m_pPictureFills->Serialize(ar);
        SetWizardFillTable(m_pPictureFills.get());
        return;
    }
    // Read aside: a damaged stream leaves the database as it was.
    CDatabase read;
    read.m_pDescriptor->Serialize(ar);
    const DWORD count = DatabaseArchive::ReadCount(ar);
    for (DWORD i = 0; i < count; ++i)
        DatabaseArchive::ReadOwned(ar, read.m_records);
    // Schema 11 reads neither part and leaves the fill table empty; 13 reads the old bitmap table
    // and the old fill form; 14 the old bitmap table and the present fill form; 15 the present
    // form of both.
    if (schema == kDatabaseSchema) {
        CSerializeUsedBitmapsVisitor bitmaps;
        bitmaps.Serialize(ar);
    } else if (schema >= kFirstPictureFills) {
        ReadOldBitmapTable(ar);
    }
    // 12 and 13 keep the picture fills in the older evaluator form.
    if (schema >= kFirstFillTable)
        read.m_pPictureFills->Serialize(ar);
    else if (schema >= kFirstPictureFills)
        read.m_pPictureFills->ReadOldTable(ar);
    m_pDescriptor.swap(read.m_pDescriptor);
    m_records.swap(read.m_records);
    m_pPictureFills.swap(read.m_pPictureFills);
    // The old table now belongs to the temporary database and dies with it on return, so the
    // wizards must be pointed at the new one first.
    SetWizardFillTable(m_pPictureFills.get());
}
