/*
 * Loads a DXF drawing and replays it as calls to drawing operations, most of them empty here for a
 * program's importer to fill. Load reads the file and passes its bytes to LoadFromMemory, which
 * parses them into m_drawing and sets m_scale. Apply needs a successful load first; it announces
 * layers, linetypes and units, then Walk and Entity go through the entities, recursing into
 * inserted blocks. A Context carries the transforms and the inherited block properties down that
 * recursion, and CurveBuilder turns shapes into curves in document units.
 */
#include "CAD/Importer.h"

#include "CAD/DxfParser.h"
#include "Geometry.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vntext.h>
#include <vnpath.h>

namespace QuarnCADImport {

namespace {

// Files larger than this are no drawing the library opens.
constexpr size_t kMaxFile = size_t(256) << 20;
// Document units per inch.
constexpr double kUnitsPerInch = 72000;

// Drawing units ($INSUNITS) in inches; unitless drawings are in millimetres.
double InchesPerUnit(int units)
{
    // LoadFromMemory multiplies this by kUnitsPerInch, so an inch drawing gets a scale of 72000,
    // one in feet 864000 and one in millimetres about 2834.6.
    switch (units) {
    case 1: return 1;               // inches
    case 2: return 12;              // feet
    case 5: return 1 / 2.54;        // centimetres
    case 6: return 100 / 2.54;      // metres
    case 8: return 1e-6;            // micro-inches
    case 9: return 1e-3;            // mils
    case 10: return 36;             // yards
    case 14: return 10 / 2.54;      // decimetres
    default: return 1 / 25.4;       // millimetres, and unitless
    }
}

// The program's unit index of a drawing's units ($INSUNITS), -1 for units it
// has none of: centimetres 0, inches 1, millimetres 2 (and unitless), feet
// 15, metres 18.
int UnitIndexOf(int units)
{
    switch (units) {
    case 0: case 4: return 2;
    case 1: return 1;
    case 2: return 15;
    case 5: return 0;
    case 6: return 18;
    default: return -1;
    }
}

// Builds a curve in drawing coordinates, mapped through the context's
// transform to document units as it goes.
class CurveBuilder
{
public:
    // A curve must be begun with Start, or Arc with start true, before Line or Bulge, which use
    // m_curve unchecked. Finish comes last.
    CurveBuilder(const Affine& toDocument) : m_map(toDocument) {}

    void Start(const DxfPoint& p)
    {
        // Stores the curve in progress, so several starts give several curves in one Q2DPolyCurve.
        Flush();
        m_curve = std::make_unique<Q2DCurve>();
        m_curve->StartCurve(Map(p));
        // Kept unmapped, because Bulge works out its circle in source coordinates, before scaling
        // and the flip of y.
        m_at = p;
    }
    void Line(const DxfPoint& p)
    {
        m_curve->AddLine(Map(p));
        m_at = p;
    }
    // An arc of the circle (centre, radius) from angle a0 through sweep
    // (radians, anticlockwise when positive), as cubic pieces of at most a
    // quarter turn; through the affine map of a unit circle for ellipses.
    void Arc(const Affine& circle, double a0, double sweep, bool start)
    {
        // The small subtraction keeps rounding from adding a fifth piece to a full turn; a zero
        // sweep still gives one piece.
        const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
        const double step = sweep / pieces;
        // Length of the control arms on a unit circle: about 0.5523 for a quarter turn. It is
        // negative for a clockwise sweep, which turns the arms round as well.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        // With start false the pieces continue the current curve, as Bulge needs in the middle of
        // a polyline.
        if (start)
            Start(circle(DxfPoint { std::cos(a0), std::sin(a0) }));
        for (int i = 0; i < pieces; ++i) {
            const double t0 = a0 + step * i, t1 = t0 + step;
            const DxfPoint p0 { std::cos(t0), std::sin(t0) }, p1 { std::cos(t1), std::sin(t1) };
            // Both control points lie on the tangents at the ends of the piece. They are found on
            // the unit circle and mapped afterwards, which is exact for cubics under an affine
            // map, so ellipses need no code of their own.
            const DxfPoint c1 { p0.x - k * p0.y, p0.y + k * p0.x }, c2 { p1.x + k * p1.y, p1.y - k * p1.x };
            m_curve->AddCubic(Map(circle(c1)), Map(circle(c2)), Map(circle(p1)));
            m_at = circle(p1);
        }
    }
    // A polyline segment to p with a bulge (the tangent of a quarter of the arc's sweep).
    void Bulge(const DxfPoint& p, double bulge)
    {
        const double chord = std::hypot(p.x - m_at.x, p.y - m_at.y);
        // A bulge near zero would put the centre at infinity, and a zero chord would divide by
        // zero.
        if (std::fabs(bulge) < 1e-9 || chord == 0) {
            Line(p);
            return;
        }
        // The centre lies on the chord's left normal (for an anticlockwise
        // arc, which passes to the right of the chord) at (c / 2)(1 - b^2) / 2b.
        const double sweep = 4 * std::atan(bulge);
        // From 0, 0 to 2, 0 with bulge 1, the sweep is pi, along is 0, the centre is 1, 0 and the
        // radius 1: a half circle passing below the chord. A bulge of 0.4142 gives a quarter turn
        // about 1, 1. A negative bulge turns the sweep clockwise.
        const double nx = -(p.y - m_at.y) / chord, ny = (p.x - m_at.x) / chord;
        const double along = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
        const DxfPoint centre { (m_at.x + p.x) / 2 + nx * along, (m_at.y + p.y) / 2 + ny * along };
        const double radius = std::hypot(m_at.x - centre.x, m_at.y - centre.y);
        const double a0 = std::atan2(m_at.y - centre.y, m_at.x - centre.x);
        Arc(Affine { radius, 0, 0, radius, centre.x, centre.y }, a0, sweep, false);
        // Replaces the computed end of the arc with the exact point, so rounding does not build up
        // along a polyline.
        m_at = p;
    }
    void Close()
    {
        if (m_curve)
            m_curve->AddClose();
    }
    // The reference is to a member, so it must be used while the builder is alive.
    Q2DPolyCurve& Finish()
    {
        Flush();
        return m_poly;
    }

private:
    CPoint Map(const DxfPoint& p) const
    {
        const DxfPoint q = m_map(p);
        // Clamped before rounding because a larger value would not fit in an int.
        auto clamp = [](double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); };
        return CPoint(clamp(q.x), clamp(q.y));
    }
    void Flush()
    {
        // release gives up the pointer before the reset below, which then deletes only a curve
        // that was empty.
        if (m_curve && !m_curve->IsEmpty())
            m_poly.Add(m_curve.release());
        m_curve.reset();
    }

    Affine m_map;
    std::unique_ptr<Q2DCurve> m_curve;
    Q2DPolyCurve m_poly;
    DxfPoint m_at;
};

// A B-spline by de Boor's algorithm at t.
DxfPoint DeBoor(const std::vector<DxfPoint>& control, const std::vector<double>& knots, int degree, double t)
{
    // The caller must have checked that there are more points than the degree and exactly points +
    // degree + 1 knots; the indexing relies on it.
    const int n = int(control.size());
    // Finds the knot interval holding t. It stops at n - 1, so the end of the curve uses the last
    // interval.
    int span = degree;
    while (span < n - 1 && t >= knots[size_t(span) + 1])
        ++span;
    std::vector<DxfPoint> d(size_t(degree) + 1);
    for (int j = 0; j <= degree; ++j)
        d[size_t(j)] = control[size_t(std::clamp(j + span - degree, 0, n - 1))];
    // Each round blends neighbours, and j runs downwards because d[j] needs the previous round's
    // d[j - 1]. With degree 1, three points, knots 0 0 1 2 2 and t = 1.5, the span is 2, alpha is
    // 0.5 and the result is midway between the second and third points.
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const int i = j + span - degree;
            const double denominator = knots[size_t(i + degree - r) + 1] - knots[size_t(i)];
            // Repeated knots make the denominator zero; alpha 0 then avoids the division.
            const double alpha = denominator == 0 ? 0 : (t - knots[size_t(i)]) / denominator;
            d[size_t(j)] = { (1 - alpha) * d[size_t(j) - 1].x + alpha * d[size_t(j)].x,
                             (1 - alpha) * d[size_t(j) - 1].y + alpha * d[size_t(j)].y };
        }
    return d[size_t(degree)];
}

CString Text(const std::string& utf8)
{
    return CString(VnUtf8ToWide(utf8).c_str());
}

bool SameName(const std::string& a, const std::string& b)
{
    // Sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

// The layer an entity is drawn on: inside a block, what lies on layer 0
// takes the insert's layer.
const std::string& LayerOf(const CEntity& e, const std::string& blockLayer)
{
    // Something on layer 0 in a block inserted on "Walls" lands on "Walls"; outside blocks
    // blockLayer is empty and layer 0 stays. The result refers to one of the arguments, so both
    // must outlive it.
    return !blockLayer.empty() && SameName(e.layer, "0") ? blockLayer : e.layer;
}

// The drawing's layer of that name and its index, or null.
const CLayerRecord* FindLayer(const CDrawing& drawing, const std::string& name, int* index = nullptr)
{
    // The first match wins, and index is left untouched when there is none.
    for (size_t i = 0; i < drawing.layers.size(); ++i)
        if (SameName(drawing.layers[i].name, name)) {
            if (index != nullptr)
                *index = int(i);
            return &drawing.layers[i];
        }
    return nullptr;
}

} // namespace

struct CImporter::Context {
    Affine toDocument;     // drawing coordinates to document units
    // The identity at the top level; each insert multiplies its own placement on the right.
    Affine toDrawing;      // block coordinates to drawing coordinates
    // Taken by entities whose colour is 0, by block.
    int blockColour { 7 };
    // Inside a block, what is drawn on layer 0 takes the insert's layer.
    std::string blockLayer;
    // Negative, so by-block entities outside any block get no explicit weight.
    int blockLineWeight { -3 };
    std::string blockLinetype { "CONTINUOUS" };
};

bool CImporter::Load(HWND, LPCTSTR path)
{
    // Cleared first, so that after a failed load Apply does nothing.
    m_loaded = false;
    m_error.Empty();
    const std::string native = path ? VnToNativePath(path) : std::string();
    std::ifstream in(native, std::ios::binary);
    // A null path has become an empty string above and is reported like a file that will not open.
    if (native.empty() || !in) {
        m_error = L"The file cannot be opened.";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size_t(size) > kMaxFile) {
        m_error = L"The file is too large.";
        return false;
    }
    std::string bytes(size_t(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    // A short read is refused here, before a partly filled buffer can reach the parser.
    if (in.gcount() != size) {
        m_error = L"The file cannot be read.";
        return false;
    }
    return LoadFromMemory(bytes.data(), bytes.size());
}

bool CImporter::LoadFromMemory(const char* data, size_t size)
{
    m_loaded = false;
    m_error.Empty();
    std::string error;
    // Null data skips the parser, so the message then ends without a reason. The drawing is reset
    // to drop whatever was parsed before the failure.
    if (!data || !ParseDxf(data, size, m_drawing, error)) {
        m_drawing = CDrawing {};
        m_error = L"This is not a drawing that can be imported: " + Text(error);
        return false;
    }
    m_scale = kUnitsPerInch * InchesPerUnit(m_drawing.units);
    m_loaded = true;
    return true;
}

const CLinetype* CImporter::GetLineStyle(int index) const
{
    // The pointer is into m_lineStyles, so it holds only until Apply clears the list or
    // AddLinetype adds to it.
    return index >= 0 && size_t(index) < m_lineStyles.size() ? &m_lineStyles[size_t(index)] : nullptr;
}

COLORREF CImporter::IndexColour(int index)
{
    // Index 7 is black here, although the DXF table calls it white or black according to the
    // background.
    static const COLORREF basic[10] = { RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(255, 255, 0), RGB(0, 255, 0),
                                        RGB(0, 255, 255), RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 0, 0),
                                        RGB(128, 128, 128), RGB(192, 192, 192) };
    // A negative index marks a layer switched off; its colour is the absolute value.
    index = std::abs(index);
    if (index < 10)
        return basic[index];
    if (index >= 250) {
        static const BYTE greys[6] = { 51, 80, 105, 130, 190, 255 };
        // Anything above 255 is treated as 255, white.
        const BYTE g = greys[std::min(index, 255) - 250];
        return RGB(g, g, g);
    }
    // Hues every 15 degrees; five brightnesses, each full and half saturated.
    const double hue = double(index / 10 - 1) * 15.0;
    // The tens give the hue and the last digit the shade: each pair of digits shares a brightness,
    // and the odd one is half saturated. Index 30 has hue 30, v = 1 and s = 1, so c = 1, x = 0.5
    // and m = 0, which gives 255, 128, 0.
    static const double values[5] = { 1.0, 0.8, 0.6, 0.5, 0.3 };
    const double v = values[(index % 10) / 2];
    const double s = index % 2 ? 0.5 : 1.0;
    const double h = hue / 60.0;
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (int(h) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return RGB(BYTE(std::lround((r + m) * 255)), BYTE(std::lround((g + m) * 255)), BYTE(std::lround((b + m) * 255)));
}

CAttributes CImporter::AttributesOf(const CEntity& e, const Context& context) const
{
    CAttributes a;
    // Also fills a.layerIndex when the layer is found.
    const CLayerRecord* layer = FindLayer(m_drawing, LayerOf(e, context.blockLayer), &a.layerIndex);
    const int layerColour = layer ? std::abs(layer->colour) : 7;
    // 256 is by layer and 0 by block. A true colour, where there is one, overrides the result
    // below.
    const int index = e.colour == 256 ? layerColour : e.colour == 0 ? context.blockColour : e.colour;
    const COLORREF colour = e.trueColour >= 0 ? RGB((e.trueColour >> 16) & 255, (e.trueColour >> 8) & 255,
                                                    e.trueColour & 255)
                                              : IndexColour(index);
    a.colour = CBlockableAttribute<unsigned>::Explicit(colour);
    a.fillColour = CBlockableAttribute<unsigned>::Explicit(colour);
    // -1 is by layer and -2 by block. Whatever is still negative afterwards gets the (1, 0)
    // attribute instead of an explicit weight.
    const int weight = e.lineWeight == -1 ? (layer ? layer->lineWeight : -3)
                       : e.lineWeight == -2 ? context.blockLineWeight
                                            : e.lineWeight;
    a.lineWeight = weight >= 0 ? CBlockableAttribute<int>::Explicit(weight) : new CBlockableAttribute<int>(1, 0);
    const std::string linetype = SameName(e.linetype, "BYLAYER")   ? (layer ? layer->linetype : "CONTINUOUS")
                                 : SameName(e.linetype, "BYBLOCK") ? context.blockLinetype
                                                                   : e.linetype;
    // Linetypes without dashes are passed over, so CONTINUOUS ends as the (1, 0) attribute. The
    // index found is the one GetLineStyle takes, and of two equal names the later wins.
    int found = -1;
    for (size_t i = 0; i < m_lineStyles.size(); ++i)
        if (SameName(m_lineStyles[i].name, linetype) && !m_lineStyles[i].dashes.empty())
            found = int(i);
    a.linetype = found >= 0 ? CBlockableAttribute<int>::Explicit(found) : new CBlockableAttribute<int>(1, 0);
    a.linetypeScale = e.linetypeScale;
    return a;
}

void CImporter::Apply()
{
    if (!m_loaded)
        return;
    // Without this a second Apply would append every linetype again. The list must be refilled
    // before Walk, because AttributesOf looks names up in it.
    m_lineStyles.clear();
    // A negative layer colour means switched off; frozen layers are passed as hidden too.
    for (const CLayerRecord& layer : m_drawing.layers)
        AddLayer(Text(layer.name), layer.colour >= 0 && !layer.frozen, layer.locked);
    for (const CLinetype& linetype : m_drawing.linetypes)
        AddLinetype(linetype);
    // Units without an index of their own leave the program's setting alone, but the geometry is
    // scaled by m_scale all the same.
    if (const int unitIndex = UnitIndexOf(m_drawing.units); unitIndex >= 0)
        SetScaleUnits(unitIndex);
    Context context;
    // y grows downwards on the page.
    context.toDocument = Affine { m_scale, 0, 0, -m_scale, 0, 0 };
    Walk(m_drawing.entities, context, 0);
}

void CImporter::Walk(const std::vector<CEntity>& entities, const Context& context, int depth)
{
    for (const CEntity& entity : entities)
        Entity(entity, context, depth);
}

void CImporter::Entity(const CEntity& e, const Context& context, int depth)
{
    const CAttributes attributes = AttributesOf(e, context);
    // The right-hand map applies first: block to drawing coordinates, then to document units.
    const Affine map = context.toDocument * context.toDrawing;
    // For positions passed outside a curve, with the same clamping and rounding as CurveBuilder.
    auto point = [&](const DxfPoint& p) {
        const DxfPoint q = map(p);
        return CPoint(int(std::lround(std::clamp(q.x, -1e9, 1e9))), int(std::lround(std::clamp(q.y, -1e9, 1e9))));
    };
    CurveBuilder curve(map);
    switch (e.kind) {
    case EntityKind::Line:
        // The points are read unchecked here and in most cases below, so the parser has to supply
        // as many as each kind needs.
        curve.Start(e.points[0]);
        curve.Line(e.points[1]);
        AddCurve(curve.Finish(), attributes, 3);
        return;
    case EntityKind::Polyline: {
        if (e.points.empty())
            return;
        curve.Start(e.points[0]);
        // A bulge belongs to the point its segment leaves, so there must be one per point; the
        // last serves the closing segment.
        for (size_t i = 1; i < e.points.size(); ++i)
            curve.Bulge(e.points[i], e.bulges[i - 1]);
        if (e.closed) {
            curve.Bulge(e.points[0], e.bulges.back());
            curve.Close();
        }
        AddCurve(curve.Finish(), attributes, 3);
        return;
    }
    case EntityKind::Circle:
    case EntityKind::Arc: {
        const DxfPoint& c = e.points[0];
        const Affine circle { e.radius, 0, 0, e.radius, c.x, c.y };
        double sweep = 2 * kPi;
        const double a0 = e.kind == EntityKind::Arc ? e.startAngle * kPi / 180 : 0;
        if (e.kind == EntityKind::Arc) {
            // Adding two full turns keeps the value positive before fmod: from 350 to 10 degrees
            // is -340 + 720 = 380, which leaves 20. Equal angles leave zero and are taken as a
            // full circle.
            sweep = std::fmod((e.endAngle - e.startAngle) * kPi / 180 + 4 * kPi, 2 * kPi);
            if (sweep < 1e-12)
                sweep = 2 * kPi;
        }
        curve.Arc(circle, a0, sweep, true);
        if (e.kind == EntityKind::Circle)
            curve.Close();
        AddCurve(curve.Finish(), attributes, 3);
        return;
    }
    case EntityKind::Ellipse: {
        const DxfPoint& c = e.points[0];
        const DxfPoint& m = e.majorAxis;
        // Sends 1, 0 to the end of the major axis and 0, 1 to that axis turned left and shortened
        // by the ratio. A major axis of 4, 0 with ratio 0.5 gives a minor axis of 0, 2.
        const Affine ellipse { m.x, m.y, -m.y * e.ratio, m.x * e.ratio, c.x, c.y };
        // Ellipse angles are already in radians, unlike those of an arc.
        double sweep = std::fmod(e.endAngle - e.startAngle + 4 * kPi, 2 * kPi);
        // Rounding can leave a full turn just above zero or just below two pi, so both ends are
        // tested.
        const bool whole = sweep < 1e-9 || std::fabs(sweep - 2 * kPi) < 1e-9;
        if (whole)
            sweep = 2 * kPi;
        curve.Arc(ellipse, e.startAngle, sweep, true);
        if (whole)
            curve.Close();
        AddCurve(curve.Finish(), attributes, 3);
        return;
    }
    case EntityKind::Spline: {
        std::vector<DxfPoint> points;
        const int degree = e.degree;
        const size_t n = e.points.size();
        // The curve is defined only between these two knots, and DeBoor needs exactly this knot
        // count.
        if (n > size_t(degree) && e.knots.size() == n + size_t(degree) + 1) {
            const double t0 = e.knots[size_t(degree)], t1 = e.knots[n];
            // Sixteen steps per control point, at most 4096: ten points give 160 steps and 161
            // points. An empty knot range gives none, and the spline is then skipped.
            const size_t samples = std::min<size_t>(16 * n, 4096);
            for (size_t i = 0; i <= samples && t1 > t0; ++i)
                points.push_back(DeBoor(e.points, e.knots, degree, t0 + (t1 - t0) * double(i) / double(samples)));
        } else {
            // Without usable knots the fit points, or failing those the control points, are joined
            // by straight lines.
            points = e.fitPoints.size() >= 2 ? e.fitPoints : e.points;
        }
        if (points.size() < 2)
            return;
        curve.Start(points[0]);
        for (size_t i = 1; i < points.size(); ++i)
            curve.Line(points[i]);
        if (e.closed)
            curve.Close();
        AddCurve(curve.Finish(), attributes, 3);
        return;
    }
    case EntityKind::Text:
    case EntityKind::MText: {
        CTextItem text;
        std::string characters = e.text;
        if (e.kind == EntityKind::MText) {
            // Paragraph breaks as line ends; other formatting codes stay as they are.
            for (size_t at = characters.find("\\P"); at != std::string::npos; at = characters.find("\\P", at))
                characters.replace(at, 2, "\n");
        }
        text.text = Text(characters);
        text.style = Text(e.style);
        // Taking the difference of two mapped points removes the translation but keeps the scale
        // of the drawing and of enclosing blocks. A height of 2.5 millimetres comes to about 7087
        // units.
        const DxfPoint unit = map(DxfPoint { 0, e.height });
        const DxfPoint origin = map(DxfPoint {});
        text.height = std::hypot(unit.x - origin.x, unit.y - origin.y);
        text.position = point(e.points[0]);
        // Hundredths of a degree, keeping the sign: 450 degrees gives 9000 and -90 gives -9000.
        text.rotation = int(std::lround(e.rotation * 100)) % 36000;
        text.multiline = e.kind == EntityKind::MText;
        AddText(text, attributes);
        return;
    }
    case EntityKind::Insert: {
        const auto block = m_drawing.blocks.find(e.text);
        // An insert of an unknown block is skipped. The depth limit ends the recursion when blocks
        // insert each other in a circle.
        if (block == m_drawing.blocks.end() || depth >= kMaxBlockNesting)
            return;
        const double r = e.rotation * kPi / 180;
        // Scales first, then rotates, then moves to the insertion point.
        const Affine place { std::cos(r) * e.scaleX, std::sin(r) * e.scaleX, -std::sin(r) * e.scaleY,
                             std::cos(r) * e.scaleY, e.points[0].x, e.points[0].y };
        const Affine base { 1, 0, 0, 1, -block->second.base.x, -block->second.base.y };
        Context inner = context;
        // Read from the right: the base point moves to the origin before the placement applies.
        // With base 5, 0, scale 2 and insertion at 100, 0, the point 6, 0 becomes 1, 0, then 2, 0,
        // then 102, 0.
        inner.toDrawing = context.toDrawing * place * base;
        // By layer: the colour of the insert's own layer (layer 0 in a block:
        // the outer insert's); by block: the outer insert's colour.
        inner.blockLayer = LayerOf(e, context.blockLayer);
        // Uses the layer just resolved, so an insert on layer 0 within a block takes the colour of
        // the outer insert's layer.
        const CLayerRecord* insertLayer = FindLayer(m_drawing, inner.blockLayer);
        inner.blockColour = e.colour == 256 ? (insertLayer ? std::abs(insertLayer->colour) : 7)
                            : e.colour == 0 ? context.blockColour
                                            : e.colour;
        inner.blockLineWeight = e.lineWeight;
        inner.blockLinetype = e.linetype;
        // Paired with EndBlock after the walk, so nested inserts give properly nested calls. The
        // group itself gets the insert's own attributes.
        BeginGroup(attributes);
        Walk(block->second.entities, inner, depth + 1);
        EndBlock();
        return;
    }
    case EntityKind::Hatch: {
        if (e.paths.empty())
            return;
        // Each boundary an outline; the holes taken out of the first.
        BeginSelectionMode();
        for (const CHatchPath& path : e.paths) {
            if (path.points.empty())
                continue;
            // A builder for each path, so that each boundary arrives through its own AddCurve.
            CurveBuilder boundary(map);
            boundary.Start(path.points[0]);
            for (size_t i = 1; i < path.points.size(); ++i)
                boundary.Bulge(path.points[i], path.bulges[i - 1]);
            // Boundaries are closed whatever the drawing says, with the last bulge shaping the
            // closing side.
            boundary.Bulge(path.points[0], path.bulges.back());
            boundary.Close();
            AddCurve(boundary.Finish(), attributes, 0);
        }
        // A single outline has nothing to be combined with. Combining and filling come before
        // EndSelectionMode, while the outlines just added are still the selection.
        if (e.paths.size() > 1)
            CombineSelection(2);
        SetFillColour(attributes.FillColour());
        EndSelectionMode();
        return;
    }
    case EntityKind::Dimension: {
        // Rotated dimensions by their angle: horizontal 0, vertical 1; aligned 2; angular 3.
        int kind = 2;
        // The angle is judged by its sine: above 0.5, steeper than 30 degrees, counts as vertical.
        // So 20 degrees gives 0, and 45 or 90 gives 1.
        if (e.dimensionKind == 0)
            kind = std::fabs(std::sin(e.rotation * kPi / 180)) > 0.5 ? 1 : 0;
        else if (e.dimensionKind == 2 || e.dimensionKind == 5)
            kind = 3;
        // The measurement is passed on as parsed, while the text height is scaled to document
        // units.
        AddDimension(kind, point(e.points[0]), point(e.points[1]), point(e.points[2]), e.measurement,
                     m_drawing.dimensionTextHeight * m_scale, attributes);
        return;
    }
    }
}

// The operations do nothing here: a program's importer gives them their work.
void CImporter::AddLayer(LPCTSTR, bool, bool) {}
void CImporter::AddLinetype(const CLinetype& linetype)
{
    // Unlike its neighbours this has work to do: AttributesOf and GetLineStyle depend on the list.
    // An importer that replaces it must still store the linetype, or dashed lines lose their
    // style.
    m_lineStyles.push_back(linetype);
}
double CImporter::GetCapHeight(LPCTSTR, bool, bool)
{
    return 0;
}
void CImporter::Reserved(int) {}
void CImporter::MergeLayers(int, bool, bool) {}
CRect CImporter::GetPageRect(bool)
{
    return CRect();
}
void CImporter::AddDimension(int, const CPoint&, const CPoint&, const CPoint&, double, double, const CAttributes&) {}
void CImporter::SetScaleUnits(int) {}
void CImporter::SetScaleFactor(double) {}
void CImporter::BeginSelectionMode() {}
void CImporter::EndSelectionMode() {}
void CImporter::CombineSelection(int) {}
void CImporter::SetFillColour(COLORREF) {}
void CImporter::SetLinearFill(COLORREF, COLORREF, const CPoint&, const CPoint&) {}
void CImporter::BeginGroup(const CAttributes&) {}
void CImporter::EndBlock() {}
void CImporter::BeginPorthole(const CAttributes&) {}
void CImporter::PopBlock() {}
void CImporter::AddCurve(const Q2DPolyCurve&, const CAttributes&, int) {}
void CImporter::AddText(const CTextItem&, const CAttributes&) {}

} // namespace QuarnCADImport
