#include "model/stdobj/StudioNotify.h"

#include "model/host/DocumentHost.h"

LRESULT NotifyMainWnd(UINT controlId, UINT code, LPARAM payload, LPARAM second)
{
    StudioNotifyRecord record;
    record.payload = payload;
    record.second = second;
    const LRESULT result = GetDocumentHost().Notify(controlId, code, &record.header);
    // The result slot starts out holding the record's address: a slot nobody
    // wrote is no answer, never a handle.
    return result == reinterpret_cast<LRESULT>(&record.header) ? 0 : result;
}
