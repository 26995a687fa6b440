/*
 * Turns the group pairs of a DXF file into a drawing by recursive descent: the file level picks a
 * routine for each section, and that routine gathers one record at a time. Every record begins
 * with a code 0, and gathering stops in front of the next one and puts it back, so each loop
 * starts on a record's name. The routines share one reader, one drawing and one error text; a
 * false result travels straight up and ends the parse. Once the whole file is read, the dimension
 * text height is worked out and the block insertions are checked for cycles and depth.
 */
#include "CAD/DxfParser.h"

#include "CAD/DxfReader.h"
#include "Geometry.h"

#include <cmath>
#include <functional>
#include <set>

namespace QuarnCADImport {

namespace {

using Groups = std::vector<DxfGroup>;

// Bounds on what one file may hold, so that a damaged count cannot make the
// reader allocate without end.
constexpr size_t kMaxGroupsPerEntity = 1u << 20;
// Counts vertices of old-style polylines and entities of unread kinds as well, across blocks and
// model space together.
constexpr size_t kMaxEntities = 1u << 22;

// The state of one parse. It writes into the caller's drawing as it goes, so after a failure the
// drawing holds whatever was read up to that point.
struct Parser {
    CDxfReader reader;
    CDrawing& drawing;
    // Stays empty until something fails; the table and block loops test it to notice a bad number.
    std::string error;
    size_t entities { 0 };
    size_t unknown { 0 };  // entities of kinds the reader does not know
    // What the header and the dimension styles say of dimension text.
    std::string dimensionStyle;
    // A height of 0 means the header gave none, and the next fallback is taken.
    double headerTextHeight { 0 }, headerTextScale { 1 };
    int measurement { 0 };
    struct CDimensionStyle {
        double textHeight { 0 }, scale { 1 };
    };
    std::map<std::string, CDimensionStyle> dimensionStyles;  // by upper-case name

    Parser(const char* data, size_t size, CDrawing& d) : reader(data, size), drawing(d) {}

    // Changes ASCII letters only, whatever the locale, and leaves other bytes of a name alone.
    // Style names pass through it both where they are defined and where the header refers to one,
    // so the two match regardless of case.
    static std::string Upper(std::string text)
    {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return text;
    }

    // A scale of 0 (or less) means none.
    static double Scaled(double height, double scale) { return height * (scale > 0 ? scale : 1); }

    // Must run after the sections are read, since both the header and the tables feed it. For
    // example, a style with height 0.18 and scale 2 gives 0.36; a style without a height gives way
    // to the header's values.
    double DimensionTextHeight() const
    {
        double height = 0;
        // A header that names no style means the one called STANDARD.
        const auto style = dimensionStyles.find(dimensionStyle.empty() ? std::string("STANDARD") : dimensionStyle);
        if (style != dimensionStyles.end() && style->second.textHeight > 0)
            height = Scaled(style->second.textHeight, style->second.scale);
        else if (headerTextHeight > 0)
            height = Scaled(headerTextHeight, headerTextScale);
        else
            height = measurement == 1 ? 2.5 : 0.18;
        // A product of two finite numbers can still overflow or be absurdly large. Such a height
        // is replaced by 0.18, in a metric drawing too.
        return std::isfinite(height) && height > 0 && height < 1e9 ? height : 0.18;
    }

    // Keeps the first message, which is nearest the cause, and ignores later ones. It returns
    // false so that callers can fail and leave in one statement.
    bool Fail(const std::string& why)
    {
        if (error.empty())
            error = why + " (line " + std::to_string(reader.Line()) + ")";
        return false;
    }

    // The groups up to the next code 0, which is left to be read.
    bool Collect(Groups& groups)
    {
        DxfGroup g;
        while (reader.Next(g)) {
            // The next record's name belongs to the caller's loop, so it goes back to the reader.
            // Without this every second record would be lost.
            if (g.code == 0) {
                reader.PushBack();
                return true;
            }
            // Tested before the group is added, so a record holds at most 1048576 groups.
            if (groups.size() >= kMaxGroupsPerEntity)
                return Fail("an entity is too large");
            groups.push_back(g);
        }
        // Next answers false both at the end of the data and on a damaged group; Failed tells them
        // apart. Running out of data is an error here as well, because a record must be followed
        // by another code 0.
        return reader.Failed() ? Fail(reader.Error()) : Fail("the file ends inside a section");
    }

    static bool Number(const DxfGroup& g, double& v) { return CDxfReader::ToDouble(g.value, v); }
    static bool Integer(const DxfGroup& g, long long& v) { return CDxfReader::ToInt(g.value, v); }

    bool Double(const DxfGroup& g, double& v)
    {
        return Number(g, v) ? true : Fail("a number is expected for group " + std::to_string(g.code));
    }
    bool Int(const DxfGroup& g, int& v)
    {
        long long n = 0;
        // The lowest int, -2147483648, is refused too, so a value read here can be negated without
        // overflow.
        if (!Integer(g, n) || n < -2147483647ll || n > 2147483647ll)
            return Fail("an integer is expected for group " + std::to_string(g.code));
        v = int(n);
        return true;
    }

    // Codes every entity shares.
    bool Common(const DxfGroup& g, CEntity& e, bool& taken)
    {
        // Two answers are given: the result says whether the group was sound, and this flag
        // whether it was used. An unknown code is therefore a success with the flag cleared, and
        // the caller looks at it next.
        taken = true;
        switch (g.code) {
        case 8:
            e.layer = g.value;
            return true;
        case 6:
            e.linetype = g.value;
            return true;
        case 62:
            return Int(g, e.colour);
        case 420: {
            long long v = 0;
            if (!Integer(g, v))
                return Fail("a colour is expected");
            // The mask keeps the result between 0 and 0xFFFFFF, so a given colour cannot be
            // mistaken for the -1 that means none.
            e.trueColour = long(v & 0xFFFFFF);
            return true;
        }
        case 370:
            return Int(g, e.lineWeight);
        case 48:
            return Double(g, e.linetypeScale);
        default:
            taken = false;
            return true;
        }
    }

    // Points from pairs of x (10..18) and y (20..28) codes: an x starts a point.
    static void PointCode(std::vector<DxfPoint>& points, int code, double v, int xCode)
    {
        // A new point has y 0 until its y arrives, and a y before any x is dropped. The codes
        // 10=1, 20=2, 10=5 give (1, 2) and (5, 0).
        if (code == xCode)
            points.push_back(DxfPoint { v, 0 });
        else if (code == xCode + 10 && !points.empty())
            points.back().y = v;
    }

    // Works in two passes: the groups are first sorted by code into point lists and fields, then
    // the kind decides which of them are required and what they mean. This way the order of the
    // groups matters little, except among points, bulges and pieces of text.
    bool Simple(const std::string& kind, const Groups& groups, CEntity& e)
    {
        std::vector<DxfPoint> first, second, third, fourth;
        for (const DxfGroup& g : groups) {
            bool taken = false;
            if (!Common(g, e, taken))
                return false;
            if (taken)
                continue;
            double v = 0;
            // Tried on every remaining group, since most codes here are numeric. Failing is no
            // error in itself: codes outside 10 to 59 may hold text.
            const bool number = Number(g, v);
            // Codes 10 to 59 are coordinates, lengths and angles.
            if (g.code >= 10 && g.code < 60 && !number)
                return Fail("a number is expected for group " + std::to_string(g.code));
            switch (g.code) {
            case 10: case 20: if (number) PointCode(first, g.code, v, 10); break;
            case 11: case 21: if (number) PointCode(second, g.code, v, 11); break;
            case 13: case 23: if (number) PointCode(third, g.code, v, 13); break;
            case 14: case 24: if (number) PointCode(fourth, g.code, v, 14); break;
            // One code serves several meanings: the axis ratio of an ellipse, one knot of a spline
            // (so it repeats), the height of text, otherwise a radius.
            case 40:
                if (number) {
                    if (kind == "ELLIPSE")
                        e.ratio = v;
                    else if (kind == "SPLINE")
                        e.knots.push_back(v);
                    else if (kind == "TEXT" || kind == "MTEXT")
                        e.height = v;
                    else
                        e.radius = v;
                }
                break;
            case 41: if (number) (kind == "ELLIPSE" ? e.startAngle : e.scaleX) = v; break;
            case 42:
                if (number) {
                    if (kind == "ELLIPSE")
                        e.endAngle = v;
                    else if (kind == "LWPOLYLINE") {
                        // The bulge of the arc from the vertex just read to the next.
                        e.bulges.resize(first.size(), 0);
                        // The resize has padded with zeros the vertices that gave no bulge: if
                        // only the third of three vertices has one, the list is 0, 0, bulge. A
                        // bulge that comes before any vertex is dropped.
                        if (!first.empty())
                            e.bulges.back() = v;
                    }
                    else if (kind == "DIMENSION")
                        e.measurement = v;
                    else
                        e.scaleY = v;
                }
                break;
            case 50: if (number) (kind == "ARC" ? e.startAngle : e.rotation) = v; break;
            case 51: if (number) e.endAngle = v; break;
            case 70: {
                int flags = 0;
                if (!Int(g, flags))
                    return false;
                // Bit 1 of the flags means closed for these kinds. For a dimension the low three
                // bits are the type and the higher ones are flags, so 33 gives type 1.
                if (kind == "LWPOLYLINE" || kind == "SPLINE" || kind == "POLYLINE")
                    e.closed = (flags & 1) != 0;
                else if (kind == "DIMENSION")
                    e.dimensionKind = flags & 7;
                break;
            }
            // The kind is tested first, so that a value of this code in another entity is neither
            // parsed nor able to refuse the file.
            case 71: if (kind == "SPLINE" && !Int(g, e.degree)) return false; break;
            // Long MTEXT comes in pieces, code 3 for the earlier ones and code 1 for the last,
            // joined in file order. For other kinds the value simply replaces the text.
            case 1: e.text = kind == "MTEXT" ? e.text + g.value : g.value; break;
            case 3: if (kind == "MTEXT") e.text = e.text + g.value; break;
            case 2: if (kind == "INSERT") e.text = g.value; break;
            case 7: e.style = g.value; break;
            default: break;
            }
        }
        if (kind == "LINE") {
            e.kind = EntityKind::Line;
            if (first.empty() || second.empty())
                return Fail("a line lacks an end");
            e.points = { first[0], second[0] };
        } else if (kind == "LWPOLYLINE") {
            e.kind = EntityKind::Polyline;
            e.points = first;
            // Vertices after the last bulge get 0 here, which keeps the rule of one bulge per
            // vertex.
            e.bulges.resize(e.points.size(), 0);
        } else if (kind == "CIRCLE" || kind == "ARC") {
            e.kind = kind == "CIRCLE" ? EntityKind::Circle : EntityKind::Arc;
            if (first.empty() || !(e.radius > 0))
                return Fail("a circle or arc lacks its centre or radius");
            e.points = { first[0] };
        } else if (kind == "ELLIPSE") {
            e.kind = EntityKind::Ellipse;
            // The ratio starts as 1, so an ellipse that leaves it out passes as a circle; one that
            // gives it must lie above 0 and at most 1.
            if (first.empty() || second.empty() || !(e.ratio > 0) || e.ratio > 1)
                return Fail("an ellipse lacks its centre or axis");
            e.points = { first[0] };
            // The second point is not a position but the end of the major axis measured from the
            // centre.
            e.majorAxis = second[0];
        } else if (kind == "SPLINE") {
            e.kind = EntityKind::Spline;
            // Codes 10 and 20 give the control points, 11 and 21 the fit points. Either list may
            // be empty here.
            e.points = first;
            e.fitPoints = second;
            if (e.degree < 1 || e.degree > 11)
                return Fail("a spline's degree is out of range");
        } else if (kind == "TEXT" || kind == "MTEXT") {
            e.kind = kind == "TEXT" ? EntityKind::Text : EntityKind::MText;
            // Text without an insertion point is placed at the origin, so later code can rely on
            // one point being there. Inserts are treated the same way.
            e.points = first.empty() ? std::vector<DxfPoint> { DxfPoint {} } : std::vector<DxfPoint> { first[0] };
        } else if (kind == "INSERT") {
            e.kind = EntityKind::Insert;
            e.points = first.empty() ? std::vector<DxfPoint> { DxfPoint {} } : std::vector<DxfPoint> { first[0] };
        } else if (kind == "DIMENSION") {
            e.kind = EntityKind::Dimension;
            if (first.empty() || third.empty() || fourth.empty())
                return Fail("a dimension lacks its points");
            // The order is fixed: the two measured points first, then the point that places the
            // dimension line.
            e.points = { third[0], fourth[0], first[0] };
        }
        return true;
    }

    // A hatch's boundary paths, read in their order.
    bool Hatch(const Groups& groups, CEntity& e)
    {
        e.kind = EntityKind::Hatch;
        size_t i = 0;
        // Moves forward only, skipping other codes, so values must be asked for in the order they
        // stand in the file. A code that does not occur uses up the remaining groups, and every
        // later call fails as well.
        auto next = [&](int code, double& v) {
            while (i < groups.size() && groups[i].code != code)
                ++i;
            return i < groups.size() && Number(groups[i++], v);
        };
        // The codes before the paths.
        for (; i < groups.size() && groups[i].code != 91; ++i) {
            bool taken = false;
            if (!Common(groups[i], e, taken))
                return false;
            if (groups[i].code == 70)
                e.solidFill = groups[i].value == "1";
        }
        double count = 0;
        if (!next(91, count))
            return Fail("a hatch has no boundary");
        // Each path needs groups of its own, so a count above the number of groups is damage. The
        // counts of vertices and edges are held to the same bound before their loops run.
        if (count < 0 || count > double(groups.size()))
            return Fail("a hatch's path count is larger than its data");
        for (int p = 0; p < int(count); ++p) {
            double flags = 0;
            if (!next(92, flags))
                return Fail("a hatch path is cut short");
            CHatchPath path;
            if (int(flags) & 2) {
                double hasBulge = 0, closed = 1, n = 0;
                next(72, hasBulge);
                next(73, closed);
                if (!next(93, n) || n < 0 || n > double(groups.size()))
                    return Fail("a hatch path's vertex count is larger than its data");
                for (int k = 0; k < int(n); ++k) {
                    DxfPoint pt;
                    double bulge = 0;
                    // The bulge is asked for only when the path says it has them. Otherwise the
                    // search for code 42 would run past the following vertices and lose them.
                    if (!next(10, pt.x) || !next(20, pt.y) || (hasBulge != 0 && !next(42, bulge)))
                        return Fail("a hatch path is cut short");
                    path.points.push_back(pt);
                    path.bulges.push_back(bulge);
                }
                path.closed = closed != 0;
            } else {
                double n = 0;
                if (!next(93, n) || n < 0 || n > double(groups.size()))
                    return Fail("a hatch path's edge count is larger than its data");
                for (int k = 0; k < int(n); ++k) {
                    double type = 0;
                    if (!next(72, type))
                        return Fail("a hatch edge is cut short");
                    if (int(type) == 1) {
                        DxfPoint a, b;
                        if (!next(10, a.x) || !next(20, a.y) || !next(11, b.x) || !next(21, b.y))
                            return Fail("a hatch edge is cut short");
                        // Only the start is kept, because the edges are taken to join end to end
                        // and the path is closed. The end is still read, to check that it is there
                        // and to move past it.
                        path.points.push_back(a);
                        path.bulges.push_back(0);
                    } else if (int(type) == 2) {
                        DxfPoint c;
                        double r = 0, start = 0, end = 0, ccw = 1;
                        if (!next(10, c.x) || !next(20, c.y) || !next(40, r) || !next(50, start) || !next(51, end) ||
                            !next(73, ccw))
                            return Fail("a hatch edge is cut short");
                        // Brings the sweep into 0 to 360 even when the arc crosses 0 degrees: from
                        // 350 to 10 gives -340 + 720 = 380, hence 20. Equal angles, or 0 to 360,
                        // give 0, which is taken as a full turn.
                        double sweep = std::fmod(end - start + 720.0, 360.0);
                        if (sweep == 0)
                            sweep = 360;
                        // Angles of a clockwise edge are stored mirrored, so the start changes
                        // sign: 90 becomes -90 degrees.
                        const double a0 = (ccw != 0 ? start : -start) * kPi / 180;
                        path.points.push_back(DxfPoint { c.x + r * std::cos(a0), c.y + r * std::sin(a0) });
                        // A bulge is the tangent of a quarter of the sweep, negative when
                        // clockwise. A quarter circle anticlockwise gives tan 22.5 degrees, about
                        // 0.414.
                        path.bulges.push_back((ccw != 0 ? 1 : -1) * std::tan(sweep * kPi / 180 / 4));
                    } else {
                        // Refuses the whole file, not just this hatch, since a boundary with an
                        // edge left out would enclose another area.
                        return Fail("a hatch edge of this kind is not read");
                    }
                }
            }
            e.paths.push_back(std::move(path));
        }
        // Carries on where the last path ended, as shared properties may also follow the paths.
        // Groups inside the paths are not offered to Common.
        for (; i < groups.size(); ++i) {
            bool taken = false;
            if (!Common(groups[i], e, taken))
                return false;
        }
        return true;
    }

    // One entity (its "0" code read); old-style polylines take their vertices.
    bool Entity(const std::string& kind, std::vector<CEntity>& into)
    {
        // The groups are gathered before the kind is looked at, so an unread kind is consumed too
        // and the reader stands at the next record.
        Groups groups;
        if (!Collect(groups))
            return false;
        if (++entities > kMaxEntities)
            return Fail("the drawing has too many entities");
        CEntity e;
        static const std::set<std::string> simple { "LINE", "LWPOLYLINE", "CIRCLE", "ARC", "ELLIPSE", "SPLINE",
                                                    "TEXT", "MTEXT", "INSERT", "DIMENSION" };
        if (kind == "POLYLINE") {
            if (!Simple(kind, groups, e))
                return false;
            e.kind = EntityKind::Polyline;
            // Simple is used here for the shared properties and the closed flag. Any point in the
            // polyline's own record is no vertex and would put a false one in front.
            e.points.clear();
            DxfGroup g;
            // Collect leaves the reader at a code 0, so each turn starts on a record name. The
            // loop ends with the first record that is not a VERTEX still in the variable.
            while (reader.Next(g) && g.code == 0 && g.value == "VERTEX") {
                Groups vertex;
                if (!Collect(vertex))
                    return false;
                if (++entities > kMaxEntities)
                    return Fail("the drawing has too many entities");
                DxfPoint pt;
                double bulge = 0;
                for (const DxfGroup& v : vertex) {
                    if (v.code == 10 && !Double(v, pt.x))
                        return false;
                    if (v.code == 20 && !Double(v, pt.y))
                        return false;
                    if (v.code == 42 && !Double(v, bulge))
                        return false;
                }
                e.points.push_back(pt);
                e.bulges.push_back(bulge);
            }
            // Tested before the name, because after a read error the variable does not hold a new
            // record.
            if (reader.Failed())
                return Fail(reader.Error());
            if (g.code != 0 || g.value != "SEQEND")
                return Fail("a polyline does not end");
            Groups end;
            // The closing record may carry groups such as a layer. They are taken and dropped, or
            // the caller would meet them where it expects an entity.
            if (!Collect(end))
                return false;
            into.push_back(std::move(e));
            return true;
        }
        if (kind == "HATCH") {
            if (!Hatch(groups, e))
                return false;
            into.push_back(std::move(e));
            return true;
        }
        if (!simple.count(kind)) {
            // Counted so that ParseDxf can tell an empty drawing from one whose content is not
            // read.
            ++unknown;
            return true;  // unknown entities are passed over
        }
        if (!Simple(kind, groups, e))
            return false;
        into.push_back(std::move(e));
        return true;
    }

    // Entities up to the code 0 with the given name (ENDSEC, ENDBLK).
    bool Entities(std::vector<CEntity>& into, const char* end)
    {
        DxfGroup g;
        while (reader.Next(g)) {
            if (g.code != 0)
                return Fail("an entity is expected");
            // After ENDBLK the groups of that record are still unread, and Blocks takes them.
            if (g.value == end)
                return true;
            if (!Entity(g.value, into))
                return false;
        }
        return reader.Failed() ? Fail(reader.Error()) : Fail("the file ends inside a section");
    }

    bool Header()
    {
        DxfGroup g;
        std::string variable;
        while (reader.Next(g)) {
            if (g.code == 0 && g.value == "ENDSEC")
                return true;
            // A code 9 names the variable that the following values belong to. In the tests below,
            // a number that reads well makes its condition false and the chain runs on,
            // harmlessly, as no later test names the same variable.
            if (g.code == 9)
                variable = g.value;
            else if (variable == "$ACADVER" && g.code == 1)
                drawing.version = g.value;
            else if (variable == "$INSUNITS" && g.code == 70 && !Int(g, drawing.units))
                return false;
            else if (variable == "$DIMSTYLE" && g.code == 2)
                dimensionStyle = Upper(g.value);
            else if (variable == "$DIMTXT" && g.code == 40 && !Double(g, headerTextHeight))
                return false;
            else if (variable == "$DIMSCALE" && g.code == 40 && !Double(g, headerTextScale))
                return false;
            else if (variable == "$MEASUREMENT" && g.code == 70 && !Int(g, measurement))
                return false;
        }
        return reader.Failed() ? Fail(reader.Error()) : Fail("the file ends inside the header");
    }

    bool Tables()
    {
        DxfGroup g;
        std::string table;
        while (reader.Next(g)) {
            if (g.code != 0)
                continue;
            if (g.value == "ENDSEC")
                return true;
            if (g.value == "TABLE") {
                Groups head;
                if (!Collect(head))
                    return false;
                // The name has to be the table's first group. Otherwise the table counts as
                // nameless and its records are read and ignored.
                table = head.empty() || head[0].code != 2 ? std::string() : head[0].value;
                continue;
            }
            if (g.value == "ENDTAB") {
                Groups tail;
                if (!Collect(tail))
                    return false;
                continue;
            }
            Groups record;
            if (!Collect(record))
                return false;
            if (table == "LAYER" && g.value == "LAYER") {
                CLayerRecord layer;
                for (const DxfGroup& r : record) {
                    int v = 0;
                    if (r.code == 2)
                        layer.name = r.value;
                    else if (r.code == 6)
                        layer.linetype = r.value;
                    else if (r.code == 62 && Int(r, v))
                        layer.colour = v;
                    else if (r.code == 70 && Int(r, v))
                        layer.frozen = (v & 1) != 0, layer.locked = (v & 4) != 0;
                    else if (r.code == 370 && Int(r, v))
                        layer.lineWeight = v;
                    // A bad number makes its condition above false without leaving the loop, so
                    // the error text is what shows it.
                    if (!error.empty())
                        return false;
                }
                drawing.layers.push_back(layer);
            } else if (table == "LTYPE" && g.value == "LTYPE") {
                CLinetype linetype;
                for (const DxfGroup& r : record) {
                    double v = 0;
                    if (r.code == 2)
                        linetype.name = r.value;
                    else if (r.code == 40 && Double(r, v))
                        linetype.patternLength = v;
                    else if (r.code == 49 && Double(r, v))
                        linetype.dashes.push_back(v);
                    if (!error.empty())
                        return false;
                }
                drawing.linetypes.push_back(linetype);
            } else if (table == "DIMSTYLE" && g.value == "DIMSTYLE") {
                std::string name;
                CDimensionStyle style;
                for (const DxfGroup& r : record) {
                    if (r.code == 2)
                        name = Upper(r.value);
                    else if (r.code == 140 && !Double(r, style.textHeight))
                        return false;
                    else if (r.code == 40 && !Double(r, style.scale))
                        return false;
                }
                // A second style of the same name replaces the first.
                dimensionStyles[name] = style;
            }
        }
        return reader.Failed() ? Fail(reader.Error()) : Fail("the file ends inside the tables");
    }

    bool Blocks()
    {
        DxfGroup g;
        while (reader.Next(g)) {
            if (g.code != 0)
                return Fail("a block is expected");
            if (g.value == "ENDSEC")
                return true;
            // Unlike the tables, this section holds nothing but blocks, so any other record
            // refuses the file.
            if (g.value != "BLOCK")
                return Fail("a block is expected");
            Groups head;
            if (!Collect(head))
                return false;
            CBlock block;
            for (const DxfGroup& h : head) {
                double v = 0;
                if (h.code == 2)
                    block.name = h.value;
                else if (h.code == 10 && Double(h, v))
                    block.base.x = v;
                else if (h.code == 20 && Double(h, v))
                    block.base.y = v;
                if (!error.empty())
                    return false;
            }
            if (!Entities(block.entities, "ENDBLK"))
                return false;
            // Takes the groups of the ENDBLK record. Left unread, they would fail the code 0 test
            // at the top of the loop.
            Groups tail;
            if (!Collect(tail))
                return false;
            // The map copies the name as its key before the block is moved in. A later block of
            // the same name replaces the earlier one.
            drawing.blocks[block.name] = std::move(block);
        }
        return reader.Failed() ? Fail(reader.Error()) : Fail("the file ends inside the blocks");
    }

    // Still reads group by group, so damage inside a section that is not used refuses the file as
    // well.
    bool Skip()
    {
        DxfGroup g;
        while (reader.Next(g))
            if (g.code == 0 && g.value == "ENDSEC")
                return true;
        return reader.Failed() ? Fail(reader.Error()) : Fail("the file ends inside a section");
    }

    bool File()
    {
        DxfGroup g;
        bool any = false;
        while (reader.Next(g)) {
            // Code 999 is a comment, accepted here between sections.
            if (g.code == 999)
                continue;
            if (g.code != 0)
                return Fail("a section is expected");
            // Nothing after this mark is read. Data that ends without it is refused below, which
            // catches a file cut off between two sections.
            if (g.value == "EOF")
                return any ? true : Fail("the file holds no section");
            if (g.value != "SECTION")
                return Fail("a section is expected");
            if (!reader.Next(g) || g.code != 2)
                return Fail("a section has no name");
            any = true;
            const std::string name = g.value;
            const bool ok = name == "HEADER"     ? Header()
                            : name == "TABLES"   ? Tables()
                            : name == "BLOCKS"   ? Blocks()
                            : name == "ENTITIES" ? Entities(drawing.entities, "ENDSEC")
                                                 : Skip();
            if (!ok)
                return false;
        }
        return reader.Failed() ? Fail(reader.Error()) : Fail("the file has no end");
    }
};

// Blocks that insert themselves, directly or not, or nest past the limit.
bool CheckNesting(const CDrawing& drawing, std::string& error)
{
    std::map<std::string, int> depth;  // -1 while being walked
    // The level bounds the recursion itself: a chain of blocks as long as
    // the file allows is refused at the limit, not walked to its end.
    std::function<int(const std::string&, int)> walk = [&](const std::string& name, int level) -> int {
        // A remembered depth saves walking a block again for each insert. Finding -1 means the
        // block is still being walked, a cycle, or was already refused: if A inserts B and B
        // inserts A, the second visit to A finds -1 and both fail.
        const auto known = depth.find(name);
        if (known != depth.end())
            return known->second;
        const auto block = drawing.blocks.find(name);
        // An insert of a block that does not exist is allowed and counts as having no depth.
        if (block == drawing.blocks.end())
            return 0;
        if (level > kMaxBlockNesting)
            return -1;
        // Must be set before the entities are walked, or a cycle would not be recognised and would
        // run on to the level limit.
        depth[name] = -1;
        int deepest = 0;
        for (const CEntity& e : block->second.entities) {
            if (e.kind != EntityKind::Insert)
                continue;
            const int inner = walk(e.text, level + 1);
            // Needed beside the level test, because a block with a remembered depth returns
            // without going down. An inner depth of 31 gives 32 and passes; 32 is refused.
            if (inner < 0 || inner >= kMaxBlockNesting)
                return depth[name] = -1;
            deepest = std::max(deepest, inner + 1);
        }
        return depth[name] = deepest;
    };
    // Starts from every block, so one that no entity inserts is checked too. The block named in
    // the message is where the walk began, which may merely lead to the cycle.
    for (const auto& [name, block] : drawing.blocks)
        if (walk(name, 0) < 0) {
            error = "block \"" + name + "\" inserts itself or is nested too deeply";
            return false;
        }
    return true;
}

} // namespace

bool ParseDxf(const char* data, size_t size, CDrawing& drawing, std::string& error)
{
    // Clears what an earlier parse may have left, since sections add to the lists.
    drawing = CDrawing {};
    Parser parser(data, size, drawing);
    if (!parser.File()) {
        error = parser.error.empty() ? "the file is not a DXF drawing" : parser.error;
        return false;
    }
    // Waits for the end of the file, as the style and the header variables may come in any order
    // of sections.
    drawing.dimensionTextHeight = parser.DimensionTextHeight();
    // A drawing whose every entity is of a kind not read would open empty.
    if (parser.unknown > 0 && drawing.entities.empty()) {
        error = "the drawing holds no entity of a kind this program reads";
        return false;
    }
    return CheckNesting(drawing, error);
}

} // namespace QuarnCADImport
