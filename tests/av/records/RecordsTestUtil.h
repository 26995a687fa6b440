// What the record tests share: archives in memory, hex fixtures, and a user that
// writes down every call it receives, so a replay can be compared with the calls
// that were recorded.
#pragma once

#include <TestSupport/ArchiveBytes.h>

#include "records/Rec/RecList.h"

#include <Kernel/Ptr.h>
#include <Kernel/PtrMapsSession.h>

#include <string>
#include <vector>

namespace RecordsTest {

using TestSupport::Bytes;
using TestSupport::FromHex;
using TestSupport::Hex;
using TestSupport::TextHex;

inline Bytes StoreList(const QuarnAV::Rec::CRecList& list)
{
    return TestSupport::StoreArchive([&](CArchive& ar) { const_cast<QuarnAV::Rec::CRecList&>(list).Serialize(ar); });
}

inline Kernel::CPtr<QuarnAV::Rec::CRecList> LoadList(const Bytes& bytes)
{
    Kernel::CPtr<QuarnAV::Rec::CRecList> list(new QuarnAV::Rec::CRecList);
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { list->Serialize(ar); });
    return list;
}

// The cause of the archive exception that loading the bytes as a list raises; -1
// when it raises none.
inline int LoadListCause(const Bytes& bytes)
{
    Kernel::CPtr<QuarnAV::Rec::CRecList> list(new QuarnAV::Rec::CRecList);
    return TestSupport::LoadCause(bytes, [&](CArchive& ar) { list->Serialize(ar); });
}

// One record alone, in a session of its own as the list would open.
template <class T>
Bytes StoreRecord(const T& record)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        const_cast<T&>(record).Serialize(ar);
    });
}

template <class T>
void LoadRecord(const Bytes& bytes, T& record)
{
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        record.Serialize(ar);
    });
}

// Little-endian hex of values, to write fixtures field by field.
inline std::string I32(long value)
{
    return Hex(Bytes().Dword(DWORD(value)));
}

inline std::string I64(long long value)
{
    return Hex(Bytes().Qword(ULONGLONG(value)));
}

inline std::string F64(double value)
{
    return Hex(Bytes().Double(value));
}

// A tick value: the 32-bit 1, then the count.
inline std::string Ticks(long long ticks)
{
    return I32(1) + I64(ticks);
}

// A class name as the engine's writer puts it: a length byte and the characters.
inline std::string Name(const std::string& name)
{
    return Hex(Bytes().Byte(BYTE(name.size())).Ascii(name));
}

// A new object in the shared-object form: tag, -1, its class name and number.
inline std::string NewRef(const std::string& className, long id)
{
    return "0080" + I32(-1) + Name(className) + I32(id);
}

inline std::string NullRef()
{
    return "0080" + I32(0);
}

// The head of every record: its schema, the record part's schema, both ids.
inline std::string Head(long treeID, long childTreeID)
{
    return I32(10) + I32(10) + I32(treeID) + I32(childTreeID);
}

using Log = std::vector<std::string>;

} // namespace RecordsTest
