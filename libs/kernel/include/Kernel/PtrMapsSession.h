// Opens an archive's pointer map for as long as it lives, and closes it also when
// an exception passes.
#pragma once

#include "KernelForward.h"

namespace Persist {

class CPtrMapsSession
{
public:
    explicit CPtrMapsSession(CArchive& ar);
    ~CPtrMapsSession();
    CPtrMapsSession(const CPtrMapsSession&) = delete;
    CPtrMapsSession& operator=(const CPtrMapsSession&) = delete;

    CPtrMap& GetMap() const;

private:
    CArchive& m_ar;
};

} // namespace Persist
