// CDxfWriter: a drawing as an ASCII DXF file of release 12 (AC1009), as CAD
// and CAM programs read it: its layers (name, colour, shown or hidden,
// locked) in the LAYER table, and its outlines as POLYLINE entities of
// VERTEX records on their layers, in inches or millimetres. Layer names
// keep what DXF allows in a name: the others become '_'. Text is written in
// code page 1252; what it cannot hold is written as \U+XXXX.
#pragma once

#include <string>
#include <vector>

namespace QuarnCADExport {

// The CAD exporter's formats.
enum FORMAT { FORMAT_DWG = 0, FORMAT_DXF = 1 };

struct DxfPoint {
    double x { 0 };
    double y { 0 };
};

class CDxfWriter
{
public:
    // $INSUNITS: 1 inches, 4 millimetres.
    explicit CDxfWriter(int units = 1) : m_units(units) {}

    // colour: an AutoCAD colour index (1 to 255); text as UTF-8.
    void AddLayer(const std::string& name, int colour, bool visible, bool locked);
    // Points in the drawing's units, y growing upwards; a polyline of fewer
    // than two points is left out.
    void AddPolyline(const std::string& layer, const std::vector<DxfPoint>& points, bool closed, int colour = 256);
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    size_t GetPolylineCount() const { return m_polylines.size(); }

    std::string ToString() const;
    // Writes beside the path and puts the file in place when complete; false,
    // the path as it was, when it cannot be written.
    bool Save(const std::wstring& path) const;

    // The name as a layer may have it.
    static std::string LayerName(const std::string& name);
    // The colour index nearest an RGB colour (0x00BBGGRR).
    static int NearestColourIndex(unsigned long rgb);

private:
    struct Layer {
        std::string name;
        int colour;
        bool visible;
        bool locked;
    };
    struct Polyline {
        std::string layer;
        std::vector<DxfPoint> points;
        bool closed;
        int colour;
    };

    int m_units;
    std::vector<Layer> m_layers;
    std::vector<Polyline> m_polylines;
};

} // namespace QuarnCADExport
