/*
 * Gathers layers and polylines and writes them out as one DXF drawing. AddLayer and AddPolyline
 * pass names through the same LayerName, so a polyline still refers to its layer after characters
 * are replaced. ToString builds the whole text in memory through the Group helpers, in the order
 * header, tables, entities. Save puts that text on disk by way of a temporary file.
 */
#include "CAD/DxfWriter.h"

#include <afx.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QuarnCADExport {

namespace {

// The code point of the UTF-8 sequence at text[i], which moves past it; an
// invalid byte counts as itself.
unsigned NextCodePoint(const std::string& text, size_t& i)
{
    // The lead byte tells how many bytes follow and gives the top bits; each further byte adds
    // six. C3 A9 has one more byte: 3, then 3 * 64 + 0x29 = 0xE9.
    const auto byte = static_cast<unsigned char>(text[i++]);
    int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    unsigned point = more == 3 ? byte & 0x07 : more == 2 ? byte & 0x0F : more == 1 ? byte & 0x1F : byte;
    if (byte >= 0x80 && more == 0)
        return byte;
    // A sequence cut off by the end of the text stops here and yields the bits read so far.
    for (; more > 0 && i < text.size(); --more)
        point = (point << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return point;
}

// Text as code page 1252 holds it (its Latin-1 part), else \U+XXXX.
std::string Encode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned point = NextCodePoint(text, i);
        // Control characters are dropped, since a line break inside a value would shift every code
        // and value after it.
        if (point < 0x20)
            continue;
        // 0x80 to 0x9F are left out because code page 1252 has other characters at those bytes.
        // U+00E9 becomes the single byte E9, while U+1EA1 becomes the text \U+1EA1.
        if (point < 0x80 || (point >= 0xA0 && point <= 0xFF)) {
            out += static_cast<char>(point);
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\U+%04X", point & 0xFFFF);
            out += escape;
        }
    }
    return out;
}

void Group(std::string& out, int code, const std::string& value)
{
    char line[16];
    std::snprintf(line, sizeof line, "%3d\n", code);
    out += line;
    out += value;
    out += '\n';
}

void Group(std::string& out, int code, int value) { Group(out, code, std::to_string(value)); }

void Group(std::string& out, int code, double value)
{
    // A tiny negative value would print as -0.000000, so anything that rounds to zero is written
    // as plain zero.
    char text[40];
    // Enough digits for a thousandth of a document unit, without a locale.
    std::snprintf(text, sizeof text, "%.6f", std::abs(value) < 5e-7 ? 0.0 : value);
    Group(out, code, std::string(text));
}

void Point(std::string& out, const DxfPoint& point)
{
    Group(out, 10, point.x);
    Group(out, 20, point.y);
    Group(out, 30, 0.0);
}

// The standard colours 1 to 9 and the grey ramp; the rest of the index table
// is left to those.
struct Indexed {
    int index;
    unsigned char r, g, b;
};
// NearestColourIndex searches this in order and keeps the first of equally near entries, so the
// order decides ties.
constexpr Indexed kColours[] = {
    { 1, 255, 0, 0 },     { 2, 255, 255, 0 },   { 3, 0, 255, 0 },     { 4, 0, 255, 255 },   { 5, 0, 0, 255 },
    { 6, 255, 0, 255 },   { 7, 255, 255, 255 }, { 8, 128, 128, 128 }, { 9, 192, 192, 192 }, { 250, 51, 51, 51 },
    { 251, 80, 80, 80 },  { 252, 105, 105, 105 }, { 253, 130, 130, 130 }, { 254, 190, 190, 190 }, { 30, 255, 127, 0 },
    { 40, 255, 191, 0 },  { 140, 0, 127, 255 }, { 200, 191, 0, 255 }, { 18, 127, 0, 0 },   { 98, 0, 127, 0 },
    { 178, 0, 0, 127 },
};

} // namespace

void CDxfWriter::AddLayer(const std::string& name, int colour, bool visible, bool locked)
{
    // The colour must be positive here because ToString uses its sign to show whether the layer is
    // visible; 0 becomes 1 and 256 becomes 255.
    m_layers.push_back({ LayerName(name), std::clamp(colour, 1, 255), visible, locked });
}

void CDxfWriter::AddPolyline(const std::string& layer, const std::vector<DxfPoint>& points, bool closed, int colour)
{
    // Fewer than two points make no segment, so such a polyline is dropped without notice.
    if (points.size() >= 2)
        m_polylines.push_back({ LayerName(layer), points, closed, colour });
}

std::string CDxfWriter::LayerName(const std::string& name)
{
    std::string out;
    // Reserved and control characters become underscores, so "A/B:1" gives "A_B_1". The cast keeps
    // UTF-8 bytes above 0x7F from counting as negative and being replaced.
    for (char c : name)
        out += std::string("<>/\\\":;?*|=`,").find(c) == std::string::npos && static_cast<unsigned char>(c) >= 0x20 ? c : '_';
    return out.empty() ? std::string("0") : out;
}

int CDxfWriter::NearestColourIndex(unsigned long rgb)
{
    // Red is in the lowest byte, as in a COLORREF.
    const int r = static_cast<int>(rgb & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>((rgb >> 16) & 0xFF);
    int best = 7;
    // Minus one means nothing has been compared yet. Distances are squared: 250, 10, 10 lies 25 +
    // 100 + 100 = 225 from red and so gets index 1.
    long nearest = -1;
    for (const Indexed& c : kColours) {
        const long d = (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
        if (nearest < 0 || d < nearest) {
            nearest = d;
            best = c.index;
        }
    }
    return best;
}

std::string CDxfWriter::ToString() const
{
    std::string out;
    out.reserve(256 + m_polylines.size() * 200);
    DxfPoint low { 0, 0 }, high { 0, 0 };
    bool any = false;
    // The first point sets both corners; starting from 0, 0 would pull the origin into every
    // extent. With no polylines both stay at the origin.
    for (const Polyline& p : m_polylines)
        for (const DxfPoint& q : p.points) {
            low = any ? DxfPoint { std::min(low.x, q.x), std::min(low.y, q.y) } : q;
            high = any ? DxfPoint { std::max(high.x, q.x), std::max(high.y, q.y) } : q;
            any = true;
        }

    Group(out, 0, "SECTION");
    Group(out, 2, "HEADER");
    Group(out, 9, "$ACADVER");
    // AC1009 is the R12 format, which is why the entities below are POLYLINE, VERTEX and SEQEND
    // records.
    Group(out, 1, "AC1009");
    Group(out, 9, "$DWGCODEPAGE");
    Group(out, 3, "ANSI_1252");
    Group(out, 9, "$INSUNITS");
    Group(out, 70, m_units);
    Group(out, 9, "$EXTMIN");
    Point(out, low);
    Group(out, 9, "$EXTMAX");
    Point(out, high);
    Group(out, 0, "ENDSEC");

    Group(out, 0, "SECTION");
    Group(out, 2, "TABLES");
    Group(out, 0, "TABLE");
    Group(out, 2, "LTYPE");
    Group(out, 70, 1);
    Group(out, 0, "LTYPE");
    Group(out, 2, "CONTINUOUS");
    Group(out, 70, 0);
    Group(out, 3, "Solid line");
    Group(out, 72, 65);
    Group(out, 73, 0);
    Group(out, 40, 0.0);
    Group(out, 0, "ENDTAB");
    Group(out, 0, "TABLE");
    Group(out, 2, "LAYER");
    // The extra one is layer 0, written by hand below.
    Group(out, 70, static_cast<int>(m_layers.size()) + 1);
    // Layer 0 is every drawing's.
    Group(out, 0, "LAYER");
    Group(out, 2, "0");
    Group(out, 70, 0);
    Group(out, 62, 7);
    Group(out, 6, "CONTINUOUS");
    for (const Layer& layer : m_layers) {
        // Already written above; a second record would define layer 0 twice.
        if (layer.name == "0")
            continue;
        Group(out, 0, "LAYER");
        Group(out, 2, Encode(layer.name));
        // Flag 4 marks a locked layer.
        Group(out, 70, layer.locked ? 4 : 0);
        // A hidden layer is switched off: its colour is negative.
        Group(out, 62, layer.visible ? layer.colour : -layer.colour);
        Group(out, 6, "CONTINUOUS");
    }
    Group(out, 0, "ENDTAB");
    Group(out, 0, "ENDSEC");

    Group(out, 0, "SECTION");
    Group(out, 2, "ENTITIES");
    for (const Polyline& p : m_polylines) {
        const std::string layer = Encode(p.layer);
        Group(out, 0, "POLYLINE");
        Group(out, 8, layer);
        // 256 means by layer, which is also what leaving out group 62 means.
        if (p.colour != 256)
            Group(out, 62, p.colour);
        // Announces that vertices follow; SEQEND below ends them. The point after it is only a
        // placeholder, as the real coordinates are in the vertices.
        Group(out, 66, 1);
        Point(out, DxfPoint {});
        Group(out, 70, p.closed ? 1 : 0);
        for (const DxfPoint& q : p.points) {
            Group(out, 0, "VERTEX");
            Group(out, 8, layer);
            Point(out, q);
        }
        Group(out, 0, "SEQEND");
        Group(out, 8, layer);
    }
    Group(out, 0, "ENDSEC");
    Group(out, 0, "EOF");
    return out;
}

bool CDxfWriter::Save(const std::wstring& path) const
{
    const std::string text = ToString();
    // Written beside the target and renamed over it only when complete.
    CString target(path.c_str());
    // ReverseFind gives -1 when there is no such character, so the larger result is the last
    // separator of either kind, and -1 means a bare file name in the current folder.
    const int slash = std::max(target.ReverseFind(L'\\'), target.ReverseFind(L'/'));
    const CString folder = slash >= 0 ? target.Left(slash) : CString(L".");
    wchar_t temporary[MAX_PATH] = {};
    // Passing 0 makes Windows pick a unique name and create the file. It lies in the target's
    // folder so that the move below stays on one volume, since MoveFileExW without the copy flag
    // cannot cross volumes.
    if (::GetTempFileNameW(folder, L"dxf", 0, temporary) == 0)
        return false;
    bool written = false;
    {
        CFile file;
        if (file.Open(temporary, CFile::modeCreate | CFile::modeWrite)) {
            try {
                file.Write(text.data(), static_cast<UINT>(text.size()));
                file.Close();
                // Set only after Close has returned, so an error in writing or closing leaves it
                // false.
                written = true;
            } catch (CException* e) {
                e->Delete();
            }
        }
    }
    // The inner block has ended, so the file is closed by now. If writing or moving failed, the
    // temporary file is deleted and the old target remains.
    if (written && ::MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING))
        return true;
    ::DeleteFileW(temporary);
    return false;
}

} // namespace QuarnCADExport
