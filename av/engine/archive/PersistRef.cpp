#include "engine/archive/PersistRef.h"

#include <Kernel/AbstractFactory.h>
#include <Kernel/ArchiveMaps.h>
#include <Kernel/MFCFactory.h>
#include <Kernel/PtrMap.h>
#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <cstring>
#include <memory>
#include <string>

namespace QuarnAV {

namespace {

constexpr WORD kRefTag = 0x8000;
// Also the engine's tag while the load list cannot yet hold that many entries,
// so it cannot be an object index there.
constexpr WORD kRefTagAlias = 0x7FFE;
constexpr INT_PTR kRefTagAliasLimit = 0x7FFE;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr DWORD kBigClassTag = 0x80000000;

// MFC reads a class name into 64 bytes with its terminator.
constexpr size_t kMaxMFCClassName = 63;
// Type names of template instances run past MFC's limit; no class name of the
// program comes near this one.
constexpr size_t kMaxTypeName = 255;
// References read inside references; a damaged file that nests without end
// stops here, long before the stack would.
constexpr int kMaxLoadDepth = 2000;

[[noreturn]] void ThrowArchiveError(CArchive& ar, int cause)
{
    AfxThrowArchiveException(cause, ar.m_strFileName);
}

class CLoadDepth
{
public:
    CLoadDepth(CArchive& ar, Persist::CPtrMap& map) : m_map(map)
    {
        if (m_map.EnterLoad() > kMaxLoadDepth) {
            m_map.LeaveLoad();
            ThrowArchiveError(ar, CArchiveException::genericException);
        }
    }
    ~CLoadDepth() { m_map.LeaveLoad(); }
    CLoadDepth(const CLoadDepth&) = delete;
    CLoadDepth& operator=(const CLoadDepth&) = delete;

private:
    Persist::CPtrMap& m_map;
};

// A class name in the MFC archive string form, 8-bit or 16-bit units as its
// length prefix says. A name longer than maxLength is refused before any of it
// is read; a zero unit or one beyond 8 bits cannot be part of a class name
// either. Both are bad class.
std::string ReadTypeName(CArchive& ar, size_t maxLength)
{
    bool wide = false;
    BYTE byteLength = 0;
    WORD wordLength = 0;
    DWORD length = 0;
    ar >> byteLength;
    length = byteLength;
    if (byteLength == 0xFF) {
        ar >> wordLength;
        if (wordLength == 0xFFFE) {
            wide = true;
            ar >> byteLength;
            length = byteLength;
            if (byteLength == 0xFF) {
                ar >> wordLength;
                length = wordLength;
            }
        } else {
            length = wordLength;
        }
        if (length == 0xFFFF)
            ar >> length;
    }
    if (length > maxLength)
        ThrowArchiveError(ar, CArchiveException::badClass);
    std::string name(length, '\0');
    for (char& c : name) {
        WORD unit = 0;
        if (wide) {
            ar >> unit;
        } else {
            BYTE b = 0;
            ar >> b;
            unit = b;
        }
        if (unit == 0 || unit > 0xFF)
            ThrowArchiveError(ar, CArchiveException::badClass);
        c = char(unit);
    }
    return name;
}

// The factory for a class named in MFC's object format. A name without factory
// gets one only when a run-time class of that name is loaded, so file input
// never adds arbitrary names to the process-wide map.
Dynamic::CAbstractFactory* FactoryForMFCClass(CArchive& ar, const char* name)
{
    Dynamic::CFactoryMap& factories = Dynamic::CFactoryMap::Instance();
    if (Dynamic::CAbstractFactory* factory = factories.GetFactory(name))
        return factory;
    if (!CRuntimeClass::FromName(name))
        ThrowArchiveError(ar, CArchiveException::badClass);
    // Another thread may register the name first; its factory is as good.
    factories.AddFactory(name, new Dynamic::CMFCFactory(name));
    return factories.GetFactory(name);
}

void ReadEngineRef(CArchive& ar, Persist::CPtrMap& map, Detail::CRefTarget& target)
{
    LONG id = 0;
    ar >> id;
    if (id == 0) {
        target.Store(nullptr);
        return;
    }
    if (id > 0) {
        CPersist* object = map.GetPtr(id);
        if (!object)
            ThrowArchiveError(ar, CArchiveException::genericException);
        if (!target.AcceptsShared())
            ThrowArchiveError(ar, CArchiveException::badIndex);
        if (!target.Accepts(object))
            ThrowArchiveError(ar, CArchiveException::badClass);
        target.Store(object);
        return;
    }
    std::string name = ReadTypeName(ar, kMaxTypeName);
    std::unique_ptr<CPersist> created(Dynamic::CFactoryMap::Instance().CreateObject(name.c_str()));
    if (!created)
        ThrowArchiveError(ar, CArchiveException::genericException);
    if (!target.Accepts(created.get()))
        ThrowArchiveError(ar, CArchiveException::badClass);
    LONG newID = 0;
    ar >> newID;
    if (newID <= 0 || map.GetPtr(newID))
        ThrowArchiveError(ar, CArchiveException::badIndex);
    CPersist* object = created.release();
    map.AddPtr(newID, object);
    target.Store(object);
    object->Serialize(ar);
}

void ReadMFCRef(CArchive& ar, Persist::CPtrMap& map, WORD tag, Detail::CRefTarget& target)
{
    DWORD number = 0;
    if (tag == kBigObjectTag)
        ar >> number;
    else
        number = (DWORD(tag & 0x8000) << 16) | (tag & 0x7FFF);

    if (!(number & kBigClassTag)) {
        INT_PTR index = INT_PTR(number);
        switch (map.GetLoadMapKind(index)) {
        case Persist::CPtrMap::LoadNull:
            target.Store(nullptr);
            return;
        case Persist::CPtrMap::LoadObject:
            if (!target.AcceptsShared())
                ThrowArchiveError(ar, CArchiveException::badIndex);
            if (!target.Accepts(map.GetLoadMapPtr(index)))
                ThrowArchiveError(ar, CArchiveException::badClass);
            target.Store(map.GetLoadMapPtr(index));
            return;
        default:
            ThrowArchiveError(ar, CArchiveException::badIndex);
        }
    }

    Dynamic::CAbstractFactory* factory = nullptr;
    if (tag == kNewClassTag) {
        WORD schema = 0, length = 0;
        ar >> schema >> length;
        if (length > kMaxMFCClassName)
            ThrowArchiveError(ar, CArchiveException::badClass);
        char name[kMaxMFCClassName + 1] = {};
        ar.EnsureRead(name, length);
        if (std::strlen(name) != length)
            ThrowArchiveError(ar, CArchiveException::badClass);
        factory = FactoryForMFCClass(ar, name);
        map.AppendLoadMapPtr(factory);
    } else {
        factory = map.GetLoadMapFactory(INT_PTR(number & ~kBigClassTag));
        if (!factory)
            ThrowArchiveError(ar, CArchiveException::badIndex);
    }

    std::unique_ptr<CPersist> created(factory->CreateObject());
    if (!created || !target.Accepts(created.get()))
        ThrowArchiveError(ar, CArchiveException::badClass);
    CPersist* object = created.release();
    map.AppendLoadMapPtr(object);
    target.Store(object);
    object->Serialize(ar);
}

} // namespace

namespace Detail {

void WriteRef(CArchive& ar, const CPersist* object)
{
    if (!ar.IsStoring())
        ThrowArchiveError(ar, CArchiveException::readOnly);
    Persist::CPtrMapsSession session(ar);
    Persist::CPtrMap& map = session.GetMap();
    if (!object) {
        ar << kRefTag << LONG(0);
        return;
    }
    LONG id = map.GetStoreID(object);
    if (id >= 0) {
        ar << kRefTag << id;
        return;
    }
    // Named by its dynamic class, as registered: a class that cannot be read
    // back is not written.
    LPCSTR name = Dynamic::CFactoryMap::Instance().GetTypeName(typeid(*object));
    if (!name)
        ThrowArchiveError(ar, CArchiveException::badClass);
    ar << kRefTag << id << CStringA(name);
    LONG newID = map.TakeNextStoreID(ar);
    ar << newID;
    map.AddStoreID(object, newID);
    const_cast<CPersist*>(object)->Serialize(ar);
}

void ReadRef(CArchive& ar, CRefTarget& target)
{
    if (!ar.IsLoading())
        ThrowArchiveError(ar, CArchiveException::writeOnly);
    Persist::CPtrMapsSession session(ar);
    Persist::CPtrMap& map = session.GetMap();
    CLoadDepth depth(ar, map);
    WORD tag = 0;
    ar >> tag;
    if (tag == kRefTag || (tag == kRefTagAlias && map.GetLoadMapPtrCount() <= kRefTagAliasLimit))
        ReadEngineRef(ar, map, target);
    else
        ReadMFCRef(ar, map, tag, target);
}

} // namespace Detail

LONG SerializeSchema(CArchive& ar, LONG current)
{
    if (ar.IsStoring()) {
        ar << current;
        return current;
    }
    LONG schema = 0;
    ar >> schema;
    if (schema > current)
        ThrowArchiveError(ar, CArchiveException::badSchema);
    return schema;
}

void SerializeDouble(CArchive& ar, double& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

} // namespace QuarnAV
