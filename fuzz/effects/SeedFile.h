// One seed file of the effect fuzz targets: what the writer stores into an
// archive, with reference maps for back references, optionally after a first
// byte that tells the target what follows.
#pragma once

#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

inline bool WriteSeed(const std::string& path, const std::function<void(CArchive&)>& write, int kind = -1)
{
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        Persist::CPtrMapsSession session(ar);
        write(ar);
        ar.Close();
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const ULONGLONG length = memory.GetLength();
    BYTE* bytes = memory.Detach();
    if (kind >= 0)
        std::fputc(kind, f);
    std::fwrite(bytes, 1, size_t(length), f);
    std::fclose(f);
    std::free(bytes);
    return true;
}
