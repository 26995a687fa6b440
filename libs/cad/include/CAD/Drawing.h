// The drawing a DXF file describes, as the importer walks it: layers,
// linetypes, blocks of entities and the entities of model space, in
// drawing units with y growing upwards.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace QuarnCADImport {

struct DxfPoint {
    double x { 0 };
    double y { 0 };
};

struct CLayerRecord {
    std::string name;
    int colour { 7 };       // colour index; negative when the layer is off
    bool frozen { false };
    bool locked { false };
    std::string linetype { "CONTINUOUS" };
    int lineWeight { -3 };  // hundredths of a millimetre; negative: default
};

struct CLinetype {
    std::string name;
    double patternLength { 0 };
    std::vector<double> dashes;  // drawn lengths positive, gaps negative, dots 0
};

struct CHatchPath {
    std::vector<DxfPoint> points;  // polyline paths, with bulges
    std::vector<double> bulges;
    // Edge paths: each edge a line, arc or ellipse, taken as points of a polyline.
    bool closed { true };
};

enum class EntityKind { Line, Polyline, Circle, Arc, Ellipse, Spline, Text, MText, Insert, Hatch, Dimension };

struct CEntity {
    EntityKind kind { EntityKind::Line };
    std::string layer { "0" };
    int colour { 256 };        // 256 by layer, 0 by block
    long trueColour { -1 };    // 0x00RRGGBB when given
    std::string linetype { "BYLAYER" };
    int lineWeight { -1 };     // -1 by layer, -2 by block, -3 default
    double linetypeScale { 1 };
    // Points: line ends, polyline vertices, spline control points, the
    // centre of circles, arcs and ellipses, the insertion point of text and
    // blocks, the definition points of dimensions.
    std::vector<DxfPoint> points;
    std::vector<double> bulges;  // polylines, one per vertex
    bool closed { false };
    double radius { 0 };
    double startAngle { 0 };     // degrees (arcs), parameters (ellipses)
    double endAngle { 360 };
    DxfPoint majorAxis;          // ellipses, from the centre
    double ratio { 1 };
    int degree { 3 };            // splines
    std::vector<double> knots;
    std::vector<DxfPoint> fitPoints;
    std::string text;            // text, mtext; a block's name for inserts
    std::string style;
    double height { 0 };
    double rotation { 0 };       // degrees
    double scaleX { 1 };
    double scaleY { 1 };
    int dimensionKind { 0 };
    double measurement { 0 };
    std::vector<CHatchPath> paths;
    bool solidFill { false };
};

struct CBlock {
    std::string name;
    DxfPoint base;
    std::vector<CEntity> entities;
};

struct CDrawing {
    std::string version;  // $ACADVER
    int units { 0 };      // $INSUNITS
    // The height of dimension text in the default dimension style, in
    // drawing units: the style $DIMSTYLE names (its DIMTXT times DIMSCALE),
    // else the header's $DIMTXT times $DIMSCALE, else 2.5 for a metric
    // drawing ($MEASUREMENT 1) and 0.18 for an imperial one.
    double dimensionTextHeight { 0.18 };
    std::vector<CLayerRecord> layers;
    std::vector<CLinetype> linetypes;
    std::map<std::string, CBlock> blocks;
    std::vector<CEntity> entities;
};

} // namespace QuarnCADImport
