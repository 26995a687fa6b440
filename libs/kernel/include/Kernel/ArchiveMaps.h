// The process-wide set of pointer maps, one for each archive that is open. The
// top-level Serialize of a record list, envelope, parameter set or command opens
// its archive here and closes it afterwards; calls nest, and the map lives from
// the outermost open to its close.
#pragma once

#include "KernelForward.h"

namespace Persist {

class CArchiveMaps
{
public:
    static CArchiveMaps& Instance();

    CArchiveMaps(const CArchiveMaps&) = delete;
    CArchiveMaps& operator=(const CArchiveMaps&) = delete;

    void OpenArchive(CArchive& ar);
    // Unbalanced closes are ignored.
    void CloseArchive(CArchive& ar);
    bool IsOpen(const CArchive& ar) const;
    // The archive's map; raises the archive's generic exception when the archive
    // is not open, since references written outside a session could not be
    // resolved.
    CPtrMap& GetMap(CArchive& ar);

private:
    CArchiveMaps();
    ~CArchiveMaps();

    struct Impl;
    Impl* m_impl;
};

} // namespace Persist
