// Metafile bits from outside, as a Windows metafile (with or without a
// placeable header) or an enhanced one by their signature, imported into a
// target rectangle and into an empty one; every object built must measure.
#include "model/objects/metafile/ImportGdiFile.h"
#include "model/objects/BaseDo.h"
#include "model/pictures/EnhMetafile.h"
#include "model/pictures/Metafile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Fontconfig keeps what it loads for Qt's font database until the process
// ends; only what it allocates itself is let through.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

void ImportAndMeasure(const CGdiFile& picture, const CRect& target)
{
    CBaseDoVector objects;
    ImportGdiFile(objects, target, &picture, nullptr);
    for (const auto& object : objects)
        (void)object->GetBoundsRect(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }();
    (void)ready;
    if (size < 4 || size > 0xFFFFFFFFu)
        return 0;
    const CRect target(1000, 2000, 73000, 50000), empty(0, 0, 0, 0);
    DWORD first;
    std::memcpy(&first, data, 4);
    if (first == EMR_HEADER) {
        CEnhMetafile picture;
        if (!picture.LoadFromBits(static_cast<UINT>(size), data))
            return 0;
        ImportAndMeasure(picture, target);
        ImportAndMeasure(picture, empty);
    } else {
        CMetafile picture;
        if (!picture.LoadFromFileBytes(data, size))
            return 0;
        ImportAndMeasure(picture, target);
        ImportAndMeasure(picture, empty);
    }
    return 0;
}
