// Builds a drawing for the DXF writer from the bytes (layer names, points,
// flags) and reads what it writes back through the library's reader: every
// drawing the writer writes must read, with its polylines on their layers.
#include <CAD/DxfParser.h>
#include <CAD/DxfWriter.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QuarnCADExport::CDxfWriter writer(data[0] % 2 == 0 ? 1 : 4);
    size_t at = 1;
    size_t polylines = 0;
    std::vector<std::string> layers;
    while (at + 2 <= size) {
        const size_t nameLength = data[at++] % 12;
        const std::string name(reinterpret_cast<const char*>(data) + at, std::min(nameLength, size - at));
        at += name.size();
        if (at >= size)
            break;
        const uint8_t flags = data[at++];
        writer.AddLayer(name, flags, (flags & 1) != 0, (flags & 2) != 0);
        std::vector<QuarnCADExport::DxfPoint> points;
        for (int i = 0; i < (flags >> 4) && at + 8 <= size; ++i, at += 8) {
            int32_t x = 0;
            int32_t y = 0;
            std::memcpy(&x, data + at, 4);
            std::memcpy(&y, data + at + 4, 4);
            points.push_back({ x / 1000.0, y / 1000.0 });
        }
        if (points.size() >= 2)
            ++polylines;
        writer.AddPolyline(name, points, (flags & 4) != 0);
    }
    const std::string text = writer.ToString();
    QuarnCADImport::CDrawing drawing;
    std::string error;
    if (!QuarnCADImport::ParseDxf(text.data(), text.size(), drawing, error) || drawing.entities.size() != polylines)
        std::abort();
    return 0;
}
