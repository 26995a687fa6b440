// Reads the bytes as a DXF drawing and, when they load, walks it through the
// importer's operations (which do nothing here).
#include <CAD/Importer.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuarnCADImport::CImporter importer;
    if (importer.LoadFromMemory(reinterpret_cast<const char*>(data), size))
        importer.Apply();
    return 0;
}
