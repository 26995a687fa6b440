/*
 * Reads, writes and clones transparencies by runtime class. An archive returns the same pointer
 * for a repeated reference, so ReadTransObject hands later owners a clone.
 */
#include "model/transparency/WinDETrans.h"

#include "model/objects/ObjectWa.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(WinDETrans, CObject, VERSIONABLE_SCHEMA | 10)

void WinDETrans::Serialize(CArchive& ar)
{
    int version = CurrentVersion;
    SerializeObjectWa(ar, version, CurrentVersion);
    if (ar.IsStoring())
        return;
    m_version = version;
    // The byte's value is dropped, but it must be read so that whatever follows starts in the
    // right place.
    if (version == 15) {
        BYTE skipped = 0;
        ar >> skipped;
    }
}

void WinDETrans::GetPoints(CPoint& p1, CPoint& p2, CPoint& p3) const
{
    p1 = p2 = p3 = CPoint(0, 0);
}

void WinDETrans::Render(Kernel::CBaseBitmap*, bool, bool, bool) {}

WinDETrans* WinDETrans::Clone() const
{
    // The runtime class makes the most derived type, so the virtual CopyFrom below finds an object
    // of its own class.
    CObject* made = GetRuntimeClass()->CreateObject();
    WinDETrans* copy = dynamic_cast<WinDETrans*>(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    copy->CopyFrom(*this);
    return copy;
}

WinDETrans* ReadTransObject(CArchive& ar)
{
    CObject* object = ar.ReadObject(RUNTIME_CLASS(WinDETrans));
    if (!object)
        return nullptr;
    WinDETrans* trans = static_cast<WinDETrans*>(object);
    return trans->AdoptFromArchive() ? trans : trans->Clone();
}
