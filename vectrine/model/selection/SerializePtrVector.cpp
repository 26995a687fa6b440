/*
 * Writes or reads a 32-bit count followed by that many objects; both branches must keep this same
 * order.
 */
#include "model/selection/SerializePtrVector.h"

#include "model/objects/BaseDo.h"

void SerializePtrVector(CArchive& ar, CBaseDoVector& objects)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(objects.size());
        for (const CBaseDoPtr& object : objects)
            ar.WriteObject(object.Get());
        return;
    }
    DWORD count = 0;
    ar >> count;
    // Every element takes at least the two bytes of a null tag.
    if (count > ar.GetAvailableBound() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    // The elements gather in a local vector, so an exception part way through leaves the caller's
    // list as it was.
    CBaseDoVector loaded;
    loaded.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        loaded.emplace_back(pObject);
    }
    objects.swap(loaded);
}
