/*
 * Reads and writes a whole property set: a fixed header, a table giving each section's identifier
 * and offset, and the sections themselves. Offsets count from the position the stream had on
 * entry, so a set need not begin at the start of its stream. The set owns its sections, and each
 * section handles its own bytes once the stream stands at its start. Header fields taken from a
 * stream are kept and written back by a later save.
 */
#include "model/file/PropertySet.h"

#include "model/file/PropertySection.h"
#include "model/file/PropertyStream.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CPropertySet, CObject)

using namespace PropertyStream;

namespace {

// Byte order 2, format 2, system version 4, class identifier 16 and section count 4 bytes.
constexpr ULONG kHeaderSize = 28;
constexpr ULONG kTableEntrySize = 20;

// Data1 to Data3 go out low byte first whatever the machine's order, Data4 as it stands: Data1
// 0xF29F85E0 becomes E0 85 9F F2. GetGuid is the inverse.
void PutGuid(BYTE* p, const GUID& guid)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(guid.Data1 >> (8 * i));
    p[4] = static_cast<BYTE>(guid.Data2);
    p[5] = static_cast<BYTE>(guid.Data2 >> 8);
    p[6] = static_cast<BYTE>(guid.Data3);
    p[7] = static_cast<BYTE>(guid.Data3 >> 8);
    memcpy(p + 8, guid.Data4, 8);
}

GUID GetGuid(const BYTE* p)
{
    GUID guid {};
    // The top byte is widened to DWORD before its shift; as an int, 0x80 or more would be shifted
    // into the sign bit.
    guid.Data1 = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
    guid.Data2 = static_cast<WORD>(p[4] | (p[5] << 8));
    guid.Data3 = static_cast<WORD>(p[6] | (p[7] << 8));
    memcpy(guid.Data4, p + 8, 8);
    return guid;
}

} // namespace

// If GetVersion reports 6.2, its low word is 0x0206 and the field becomes 0x00020206.
CPropertySet::CPropertySet() : m_dwOSVersion(LOWORD(GetVersion()) + 0x20000) {}

CPropertySet::~CPropertySet()
{
    RemoveAll();
}

void CPropertySet::RemoveAll()
{
    while (!m_sections.IsEmpty())
        delete m_sections.RemoveHead();
}

CPropertySection* CPropertySet::GetSection(REFGUID fmtid) const
{
    for (POSITION pos = m_sections.GetHeadPosition(); pos != nullptr;) {
        auto* pSection = static_cast<CPropertySection*>(m_sections.GetNext(pos));
        if (IsEqualGUID(pSection->GetFormatID(), fmtid))
            return pSection;
    }
    return nullptr;
}

CPropertySection* CPropertySet::AddSection(REFGUID fmtid)
{
    if (CPropertySection* pSection = GetSection(fmtid))
        return pSection;
    auto* pSection = new CPropertySection(fmtid);
    m_sections.AddTail(pSection);
    return pSection;
}

BOOL CPropertySet::ReadFromStream(IStream* pStream)
{
    RemoveAll();
    ULONGLONG nBase = 0;
    BYTE header[kHeaderSize];
    if (!Tell(pStream, nBase) || !ReadBytes(pStream, header, kHeaderSize))
        return FALSE;
    m_wByteOrder = static_cast<WORD>(header[0] | (header[1] << 8));
    m_wFormat = static_cast<WORD>(header[2] | (header[3] << 8));
    m_dwOSVersion = header[4] | (header[5] << 8) | (header[6] << 16) | (static_cast<DWORD>(header[7]) << 24);
    m_clsid = GetGuid(header + 8);
    const DWORD dwSections = header[24] | (header[25] << 8) | (header[26] << 16) | (static_cast<DWORD>(header[27]) << 24);
    ULONGLONG nRemaining = 0;
    // A table entry takes 20 bytes, so 50 remaining bytes allow at most 2 sections.
    if (!Remaining(pStream, nRemaining) || dwSections > nRemaining / kTableEntrySize)
        return FALSE;
    std::vector<std::pair<GUID, DWORD>> table(dwSections);
    for (auto& [fmtid, dwOffset] : table) {
        BYTE entry[kTableEntrySize];
        if (!ReadBytes(pStream, entry, kTableEntrySize))
            return FALSE;
        fmtid = GetGuid(entry);
        dwOffset = entry[16] | (entry[17] << 8) | (entry[18] << 16) | (static_cast<DWORD>(entry[19]) << 24);
    }
    ULONGLONG nEnd = 0;
    // Measured from nBase, nEnd is a length on the same scale as the offsets: a set at 100 in a
    // stream of 400 bytes gives 300, so offset 299 passes and 300 is refused.
    if (!SeekTo(pStream, nBase) || !Remaining(pStream, nEnd))
        return FALSE;
    for (const auto& [fmtid, dwOffset] : table) {
        // An offset past the end of the stream names no section.
        if (dwOffset >= nEnd || !SeekTo(pStream, nBase + dwOffset))
            return FALSE;
        auto* pSection = new CPropertySection(fmtid);
        if (!pSection->ReadFromStream(pStream)) {
            delete pSection;
            return FALSE;
        }
        m_sections.AddTail(pSection);
    }
    return TRUE;
}

BOOL CPropertySet::WriteToStream(IStream* pStream)
{
    ULONGLONG nBase = 0;
    if (!Tell(pStream, nBase))
        return FALSE;
    const DWORD dwSections = GetSectionCount();
    BYTE header[kHeaderSize] = {};
    header[0] = static_cast<BYTE>(m_wByteOrder);
    header[1] = static_cast<BYTE>(m_wByteOrder >> 8);
    header[2] = static_cast<BYTE>(m_wFormat);
    header[3] = static_cast<BYTE>(m_wFormat >> 8);
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = static_cast<BYTE>(m_dwOSVersion >> (8 * i));
        header[24 + i] = static_cast<BYTE>(dwSections >> (8 * i));
    }
    PutGuid(header + 8, m_clsid);
    if (!WriteBytes(pStream, header, kHeaderSize))
        return FALSE;
    // Without sections there is no table, and the header is the whole set.
    if (dwSections == 0)
        return TRUE;
    const ULONGLONG nTable = nBase + kHeaderSize;
    // Zeros hold the table's room, since an offset is known only when its section is about to be
    // written.
    std::vector<BYTE> zeros(static_cast<size_t>(dwSections) * kTableEntrySize, 0);
    if (!WriteBytes(pStream, zeros.data(), static_cast<ULONG>(zeros.size())))
        return FALSE;
    DWORD i = 0;
    for (POSITION pos = m_sections.GetHeadPosition(); pos != nullptr; ++i) {
        auto* pSection = static_cast<CPropertySection*>(m_sections.GetNext(pos));
        ULONGLONG nAt = 0;
        if (!Tell(pStream, nAt) || !pSection->WriteToStream(pStream))
            return FALSE;
        ULONGLONG nEnd = 0;
        BYTE entry[kTableEntrySize];
        PutGuid(entry, pSection->GetFormatID());
        // With a single section this is 28 + 20 = 48.
        const DWORD dwOffset = static_cast<DWORD>(nAt - nBase);
        for (int b = 0; b < 4; ++b)
            entry[16 + b] = static_cast<BYTE>(dwOffset >> (8 * b));
        // The section has left the stream at its end; that position is noted before the jump to
        // the table and restored after it, so the next section follows directly.
        if (!Tell(pStream, nEnd) || !SeekTo(pStream, nTable + static_cast<ULONGLONG>(kTableEntrySize) * i)
            || !WriteBytes(pStream, entry, kTableEntrySize) || !SeekTo(pStream, nEnd))
            return FALSE;
    }
    return TRUE;
}
