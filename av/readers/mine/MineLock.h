// The scoped lock every lock of the mine is taken through.
#pragma once

#include <afxmt.h>

namespace QuarnAV {

// PROVISIONAL until the engine module's lock lands.
class CLockNow
{
public:
    explicit CLockNow(CSyncObject* object) : m_lock(object, TRUE) {}

private:
    CSingleLock m_lock;
};

} // namespace QuarnAV
