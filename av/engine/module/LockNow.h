// A scoped lock, locked on construction and released when it goes out of scope,
// also when an exception passes. It cannot be copied: two copies would release
// one lock twice.
#pragma once

#include <afxmt.h>

namespace QuarnAV {

class CLockNow : public CSingleLock
{
public:
    explicit CLockNow(CSyncObject* object) : CSingleLock(object, TRUE) {}
};

} // namespace QuarnAV
