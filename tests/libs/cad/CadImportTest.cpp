// CAD drawings read and walked: every entity kind that ezdxf writes, at its
// coordinates, in the operations' order; damaged and hostile drawings.
#include <CAD/Importer.h>

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>
#include <vnpath.h>
#include <vntext.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace QuarnCADImport;
using TestSupport::RunProgram;
using TestSupport::TempFolder;

namespace {

// Millimetres to document units.
constexpr double kMm = 72000 / 25.4;

// Records every operation as a line of text, and keeps the curves.
class Recorder : public CImporter
{
public:
    // Holds one entry per callback in the order they arrive. A test compares the whole list at
    // once, so both the order and the exact spelling built in the overrides below matter.
    std::vector<std::string> calls;
    std::vector<Q2DPolyCurve> curves;
    // Filled together with curves in AddCurve, so the same index in both vectors belongs to the
    // same curve.
    std::vector<CAttributes> curveAttributes;
    std::vector<CTextItem> texts;

    // Visibility is always spelled out, while the lock is named only when set: a visible, locked
    // layer B gives "layer B visible locked".
    void AddLayer(LPCTSTR name, bool visible, bool locked) override
    {
        calls.push_back("layer " + Narrow(name) + (visible ? " visible" : " hidden") + (locked ? " locked" : ""));
    }
    void AddLinetype(const CLinetype& linetype) override
    {
        // Unlike the other overrides, this one passes the call on to the base class as well: the
        // first test later asks GetLineStyle for the linetype by the index in a curve's
        // attributes.
        CImporter::AddLinetype(linetype);
        calls.push_back("linetype " + linetype.name);
    }
    void SetScaleUnits(int units) override { calls.push_back("units " + std::to_string(units)); }
    void AddCurve(const Q2DPolyCurve& curve, const CAttributes& attributes, int flags) override
    {
        // The flags go into the entry because they tell curves apart: those drawn on their own
        // arrive with 3, the outlines of a hatch with 0.
        calls.push_back("curve " + std::to_string(flags));
        curves.push_back(curve);
        curveAttributes.push_back(attributes);
    }
    void AddText(const CTextItem& text, const CAttributes&) override
    {
        calls.push_back("text " + Narrow(text.text));
        texts.push_back(text);
    }
    void BeginGroup(const CAttributes&) override { calls.push_back("group"); }
    void EndBlock() override { calls.push_back("end block"); }
    void BeginSelectionMode() override { calls.push_back("select"); }
    void EndSelectionMode() override { calls.push_back("end select"); }
    void CombineSelection(int kind) override { calls.push_back("combine " + std::to_string(kind)); }
    void SetFillColour(COLORREF colour) override { calls.push_back("fill " + std::to_string(colour)); }
    // The points go into the call's text as whole document units. The text height is a fraction
    // that needs a tolerance, so it is kept apart in dimensionTextHeights; the unnamed double is
    // not recorded.
    void AddDimension(int kind, const CPoint& a, const CPoint& b, const CPoint& line, double, double textHeight,
                      const CAttributes&) override
    {
        dimensionTextHeights.push_back(textHeight);
        std::ostringstream out;
        out << "dimension " << kind << " " << a.x << "," << a.y << " " << b.x << "," << b.y << " " << line.x << ","
            << line.y;
        calls.push_back(out.str());
    }

    // A null string becomes an empty one, so a callback without a name still leaves a readable
    // entry.
    static std::string Narrow(LPCTSTR text) { return VnWideToUtf8(text ? text : L""); }

    std::vector<double> dimensionTextHeights;
};

// Has the Python script write a drawing of the given version into the folder and returns its path.
// A failing script is reported here but does not stop the test; the path is returned all the same,
// and the caller's load then has to cope with it.
std::string Drawing(TempFolder& folder, const std::string& version)
{
    const std::string file = folder.Native("drawing-" + version + ".dxf");
    EXPECT_EQ(RunProgram({ "/usr/bin/python3", std::string(VN_TEST_DATA_DIR) + "/make_drawings.py", file, version }), 0);
    return file;
}

CRect Box(const Q2DPolyCurve& curve)
{
    return curve.GetBBox();
}

// Rounds to the nearest unit: 5 mm is 14173.2, so 14173. Halves round away from zero, so -Mm(x)
// equals Mm(-x) and the expected boxes can negate freely.
LONG Mm(double mm)
{
    return LONG(std::lround(mm * kMm));
}

// The same script output is checked in three versions. The R12 drawing yields five curves; the
// later versions add an ellipse, a spline, a multi-line text, a hatch and a dimension, so the
// expectations grow by those.
TEST(CadImport, EzdxfDrawingsArriveAtTheirCoordinatesInOrder)
{
    TempFolder folder;
    for (const std::string version : { "R12", "R2000", "R2018" }) {
        SCOPED_TRACE(version);
        const bool r12 = version == "R12";
        Recorder recorder;
        // Without a loaded drawing the checks below mean nothing, so a failed load ends the test
        // and prints the importer's own error text.
        ASSERT_TRUE(recorder.Load(nullptr, VnFromNativePath(Drawing(folder, version)).c_str()))
            << VnWideToUtf8(recorder.GetError().GetString());
        recorder.Apply();
        // Layers in the table's order, with their visibility and lock; then
        // linetypes; then the units (millimetres, index 2, also for R12, which
        // names none) and the entities as the file lists them.
        std::vector<std::string> expected { "layer 0 visible", "layer Defpoints visible", "layer A visible",
                                            "layer B visible locked", "layer Hidden hidden", "linetype ByBlock",
                                            "linetype ByLayer", "linetype Continuous", "linetype DASHED2",
                                            "units 2", "curve 3", "curve 3", "curve 3", "curve 3",
                                            "text Hello", "group", "group", "curve 3", "end block", "end block" };
        // What only the later versions hold. The hatch comes as a selection: outline and hole
        // arrive between "select" and "end select", are combined with kind 2 and then filled with
        // 65535, which as a COLORREF is 0x00FFFF, yellow. The dimension's points are in document
        // units, so 100 mm reads 283465 and 10 mm reads 28346.
        if (!r12)
            expected.insert(expected.end(), { "curve 3", "curve 3", "text Line1\nLine2", "select", "curve 0",
                                               "curve 0", "combine 2", "fill 65535", "end select",
                                               "dimension 0 0,0 " + std::to_string(Mm(100)) + ",0 0," +
                                                   std::to_string(Mm(10)) });
        for (std::string& line : expected)
            for (size_t at = line.find("\\n"); at != std::string::npos; at = line.find("\\n"))
                line.replace(at, 2, "\n");
        EXPECT_EQ(recorder.calls, expected);

        // The geometry in document units, y downwards.
        ASSERT_GE(recorder.curves.size(), 5u);
        struct Expected {
            const char* what;
            CRect box;
        };
        // Listed in the order the curves arrive, as they are compared by index. Upwards in the
        // drawing is negative here: a line that reaches 50 mm up has its top at -141732. The line
        // in the nested block is level, so its top and bottom are equal.
        std::vector<Expected> boxes {
            { "line", CRect(0, -Mm(50), Mm(100), 0) },
            { "bulged polyline", CRect(0, 0, Mm(20), Mm(5)) },
            { "circle", CRect(Mm(40), -Mm(60), Mm(60), -Mm(40)) },
            { "arc", CRect(0, -Mm(20), Mm(20), 0) },
            { "line of a block in a block", CRect(Mm(100), -Mm(110), Mm(120), -Mm(110)) },
        };
        // These four must follow the order of the later versions' curves in the expected calls:
        // ellipse and spline first, then the two outlines of the hatch.
        if (!r12) {
            boxes.push_back({ "ellipse", CRect(-Mm(30), -Mm(15), Mm(30), Mm(15)) });
            boxes.push_back({ "spline", CRect(0, -Mm(20) + 0, Mm(30), 0) });
            boxes.push_back({ "hatch outline", CRect(0, -Mm(40), Mm(40), 0) });
            boxes.push_back({ "hatch hole", CRect(Mm(10), -Mm(30), Mm(30), -Mm(10)) });
        }
        // Must hold before the loop, which indexes the curves by the position of each box.
        ASSERT_EQ(recorder.curves.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(boxes[i].what);
            const CRect box = Box(recorder.curves[i]);
            // Cubic arcs stay within a few units of the true circle.
            const LONG slack = std::string(boxes[i].what) == "spline" ? Mm(3) : 4;
            EXPECT_NEAR(box.left, boxes[i].box.left, slack);
            EXPECT_NEAR(box.right, boxes[i].box.right, slack);
            EXPECT_NEAR(box.bottom, boxes[i].box.bottom, slack);
            EXPECT_NEAR(box.top, boxes[i].box.top, std::string(boxes[i].what) == "spline" ? Mm(8) : slack);
        }
        // Attributes: the layer's colour, a drawn linetype, a line weight.
        EXPECT_EQ(recorder.curveAttributes[0].Colour(), RGB(255, 0, 0));
        // Layer indices count from zero in the table's order: 0, Defpoints, A. Index 2 is
        // therefore layer A.
        EXPECT_EQ(recorder.curveAttributes[0].layerIndex, 2);
        // The attributes hold only an index; GetLineStyle turns it into the linetype, or null,
        // which is why the pointer is asserted before its name is read.
        const CLinetype* dashed = recorder.GetLineStyle(recorder.curveAttributes[0].Linetype());
        ASSERT_TRUE(dashed);
        EXPECT_EQ(dashed->name, "DASHED2");
        // -1 stands for no line weight of its own, as in the R12 drawing, whose format has none.
        EXPECT_EQ(recorder.curveAttributes[1].LineWeight(), r12 ? -1 : 100);
        EXPECT_EQ(recorder.curveAttributes[1].Linetype(), -1);  // continuous
        EXPECT_EQ(recorder.curveAttributes[2].Colour(), RGB(0, 255, 0));
        ASSERT_FALSE(recorder.texts.empty());
        // The text sits 5 mm to the right and 5 mm up, so its y is negative. Its height, 2.5 mm,
        // is about 7086.6 units and may be off by one through rounding.
        EXPECT_EQ(recorder.texts[0].position, CPoint(Mm(5), -Mm(5)));
        EXPECT_NEAR(recorder.texts[0].height, 2.5 * kMm, 1);
    }
}

// A small drawing with the given entities section.
std::string Dxf(const std::string& blocks, const std::string& entities)
{
    // DXF text is pairs of lines, a group code and then its value. The arguments must therefore be
    // whole pairs ending in a newline, or each code after them would be read as a value. $INSUNITS
    // 4 means millimetres. There is no layer table, so the entities here name layers that are not
    // defined.
    return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
           "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// Makes a block with its base point at the origin. Despite its name, inserts takes any entities;
// the chain below ends in a block that holds a line.
std::string Block(const std::string& name, const std::string& inserts)
{
    return "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n" + inserts + "0\nENDBLK\n";
}

// Inserts the block at the origin, with neither layer nor colour given.
std::string Insert(const std::string& name)
{
    return "0\nINSERT\n2\n" + name + "\n10\n0\n20\n0\n";
}

TEST(CadImport, WhatABlockDrawsOnLayerZeroOrByBlockTakesTheInserts)
{
    // The layers get the indices 0, 1 and 2 in this order, with the colours 7, 1 (red) and 5
    // (blue).
    const std::string layers = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                               "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                               "0\nLAYER\n2\nRED\n70\n0\n62\n1\n6\nCONTINUOUS\n"
                               "0\nLAYER\n2\nBLUE\n70\n0\n62\n5\n6\nCONTINUOUS\n"
                               "0\nENDTAB\n0\nENDSEC\n";
    // An empty colour leaves out group 62, which means by layer; "0" writes it as by block.
    auto line = [](const std::string& layer, const std::string& colour) {
        return "0\nLINE\n8\n" + layer + "\n" + (colour.empty() ? "" : "62\n" + colour + "\n") + "10\n0\n20\n0\n11\n1\n21\n1\n";
    };
    // In the block: layer 0 by layer, layer 0 by block, layer BLUE by layer.
    const std::string block = Block("B", line("0", "") + line("0", "0") + line("BLUE", ""));
    // Always inserts block B; the insert of N further down is therefore written out by hand.
    auto insert = [](const std::string& layer, const std::string& colour) {
        return "0\nINSERT\n2\nB\n8\n" + layer + "\n" + (colour.empty() ? "" : "62\n" + colour + "\n") + "10\n0\n20\n0\n";
    };
    // Adds a second level: the insert of B inside N is itself on layer 0 and by block, so it has
    // nothing of its own to give and must hand on what the insert of N says.
    const std::string nested = Block("N", insert("0", "0"));
    // Three inserts of three lines each make nine curves. In the last one, N sits on BLUE with
    // colour 2: B's first line takes layer BLUE through both levels and is blue, its second takes
    // yellow through both levels, and its third is on BLUE anyway.
    const std::string dxf = layers + "0\nSECTION\n2\nBLOCKS\n" + block + nested + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                            insert("RED", "") + insert("RED", "3") + "0\nINSERT\n2\nN\n8\nBLUE\n62\n2\n10\n0\n20\n0\n" +
                            "0\nENDSEC\n0\nEOF\n";
    Recorder recorder;
    ASSERT_TRUE(recorder.LoadFromMemory(dxf.data(), dxf.size()));
    recorder.Apply();
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0), yellow = RGB(255, 255, 0);
    const std::vector<COLORREF> expected = {
        red, red, blue,       // on RED by layer: layer 0 and by block become red
        red, green, blue,     // on RED in green: by block is green
        blue, yellow, blue,   // through a block on layer 0 by block, inserted on BLUE in yellow
    };
    // Guards the loop and the indices 0 and 6 used below.
    ASSERT_EQ(recorder.curveAttributes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(recorder.curveAttributes[i].Colour(), expected[i]) << i;
    // Layer 0 within the block is the insert's layer.
    EXPECT_EQ(recorder.curveAttributes[0].layerIndex, 1);
    // Curve 6 is the first line of the third insert, so layer 0 was resolved through two blocks,
    // to BLUE.
    EXPECT_EQ(recorder.curveAttributes[6].layerIndex, 2);
}

// Dimension text is as high as the default dimension style says: the style
// the header names (its text height times its scale), else the header's own
// values, else the metric or imperial default.
TEST(CadImport, DimensionTextTakesTheDefaultStyle)
{
    // Measures from (0,0) to (100,0) with its line at y -10. It names no style of its own, so the
    // height can only come from the drawing's defaults.
    const std::string dimension = "0\nDIMENSION\n8\n0\n70\n0\n10\n0\n20\n-10\n13\n0\n23\n0\n14\n100\n24\n0\n";
    // Builds a drawing whose header variables and dimension styles vary while the dimension and
    // the units, millimetres, stay the same.
    auto file = [&](const std::string& header, const std::string& styles) {
        return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n" + header + "0\nENDSEC\n"
               "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n" + styles + "0\nENDTAB\n0\nENDSEC\n"
               "0\nSECTION\n2\nENTITIES\n" + dimension + "0\nENDSEC\n0\nEOF\n";
    };
    // Group 140 is the text height and 40 the scale: 2.5 times 2 gives 5 mm. The Standard style
    // below has no scale, so its 3.5 counts as it is.
    const std::string iso = "0\nDIMSTYLE\n2\nISO-25\n140\n2.5\n40\n2\n";
    const std::string standard = "0\nDIMSTYLE\n2\nStandard\n140\n3.5\n";
    struct Case {
        const char* name;
        std::string bytes;
        double millimetres;
    };
    // Each case drops one source. The header's text height of 9 loses to a style that is found.
    // With no name given, Standard wins though ISO-25 comes first in the table. MISSING is not in
    // the table and neither is Standard, so the header's 4 times 0.5 gives 2. With nothing set,
    // $MEASUREMENT 1 gives 2.5, and its absence 0.18, here still in millimetres because $INSUNITS
    // says so.
    const Case cases[] = {
        { "the style the header names", file("9\n$DIMSTYLE\n2\nISO-25\n9\n$DIMTXT\n40\n9\n", iso + standard), 5 },
        { "the standard style when none is named", file("9\n$DIMTXT\n40\n9\n", iso + standard), 3.5 },
        { "the header's own", file("9\n$DIMSTYLE\n2\nMISSING\n9\n$DIMTXT\n40\n4\n9\n$DIMSCALE\n40\n0.5\n", iso), 2 },
        { "a metric drawing's default", file("9\n$MEASUREMENT\n70\n1\n", ""), 2.5 },
        { "an imperial drawing's default", file("", ""), 0.18 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        ASSERT_TRUE(recorder.LoadFromMemory(c.bytes.data(), c.bytes.size())) << VnWideToUtf8(recorder.GetError().GetString());
        recorder.Apply();
        ASSERT_EQ(recorder.dimensionTextHeights.size(), 1u);
        EXPECT_NEAR(recorder.dimensionTextHeights[0], c.millimetres * kMm, 1e-6 * kMm);
    }
}

TEST(CadImport, DamagedAndHostileDrawingsAreRefused)
{
    const std::string line = "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n";
    // Forty blocks, B0 to B39, each inserting the next; the last holds the line. Inserting B0
    // nests 40 deep, which must be refused.
    std::string chain;
    for (int i = 0; i < 40; ++i)
        chain += Block("B" + std::to_string(i), i + 1 < 40 ? Insert("B" + std::to_string(i + 1)) : line);
    // The last block, C4999, inserts C5000, which does not exist. An insert of no block is
    // accepted on its own, as a case below shows, so the refusal here has to come from the depth.
    std::string longChain;
    for (int i = 0; i < 5000; ++i)
        longChain += Block("C" + std::to_string(i), Insert("C" + std::to_string(i + 1)));
    // loads is the expected result of LoadFromMemory, and curves the number that arrive when Apply
    // is called afterwards, also after a refusal.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        size_t curves;
    };
    const std::string good = Dxf("", line);
    // Neighbouring cases mark where the limits lie. A drawing without entities loads, but one with
    // nothing except unknown entities is refused. "no end" cuts the last six characters, the pair
    // of 0 and EOF. Starting the chain at B10 leaves 30 levels, which load, while 40 do not. A
    // coordinate of 1e300 is a valid number and loads, while 1e999 does not fit a double.
    const Case cases[] = {
        { "a plain line", good, true, 1 },
        { "unknown entities are passed over", Dxf("", "0\nWIDGET\n8\n0\n1\nx\n" + line + "0\n3DSOLID\n1\nabc\n"), true, 1 },
        { "only unknown entities", Dxf("", "0\nWIDGET\n8\n0\n1\nx\n0\n3DSOLID\n1\nabc\n"), false, 0 },
        { "no entities at all", Dxf("", ""), true, 0 },
        { "CR LF line ends", [&] {
              // Rewrites the good drawing with CR LF in place of each newline, in a lambda called
              // on the spot so that the result can sit in the table.
              std::string crlf;
              for (char c : good)
                  crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
              return crlf;
          }(), true, 1 },
        { "empty", "", false, 0 },
        { "not a drawing", "hello world\n", false, 0 },
        { "no end", good.substr(0, good.size() - 6), false, 0 },
        { "code that is no number", Dxf("", "0\nLINE\nxx\n0\n"), false, 0 },
        { "code out of range", Dxf("", "0\nLINE\n5000\n0\n"), false, 0 },
        { "coordinate that is no number", Dxf("", "0\nLINE\n10\nabc\n20\n0\n11\n1\n21\n1\n"), false, 0 },
        { "coordinate out of range", Dxf("", "0\nLINE\n10\n1e999\n20\n0\n11\n1\n21\n1\n"), false, 0 },
        { "coordinates past the page", Dxf("", "0\nLINE\n10\n1e300\n20\n-1e300\n11\n1\n21\n1\n"), true, 1 },
        { "line without its end", Dxf("", "0\nLINE\n10\n1\n20\n2\n"), false, 0 },
        { "huge hatch count", Dxf("", "0\nHATCH\n91\n999999999\n92\n2\n"), false, 0 },
        { "huge edge count", Dxf("", "0\nHATCH\n91\n1\n92\n0\n93\n2147483647\n"), false, 0 },
        { "a block that inserts itself", Dxf(Block("SELF", Insert("SELF")), Insert("SELF")), false, 0 },
        { "blocks nested past the limit", Dxf(chain, Insert("B0")), false, 0 },
        { "a long chain of blocks", Dxf(longChain, Insert("C0")), false, 0 },
        { "blocks nested within the limit", Dxf(chain.substr(chain.find("0\nBLOCK\n2\nB10\n")), Insert("B10")), true, 1 },
        { "an insert of no block", Dxf("", Insert("MISSING")), true, 0 },
        { "an overlong line", Dxf("", "0\nTEXT\n1\n" + std::string(5000, 'x') + "\n"), false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        EXPECT_EQ(recorder.LoadFromMemory(c.bytes.data(), c.bytes.size()), c.loads);
        // The error text must be set exactly when loading fails: a success leaves it empty, a
        // refusal has to give a reason.
        EXPECT_EQ(recorder.GetError().IsEmpty(), c.loads);
        // Called after a refusal too, where it must draw nothing rather than the part read before
        // the error.
        recorder.Apply();
        EXPECT_EQ(recorder.curves.size(), c.curves);
    }
    // Every cut of a good drawing loads whole or is refused, and never crashes.
    TempFolder folder;
    // Uses the richest of the drawings, so that the cuts fall within many kinds of entity.
    const std::string drawing = Drawing(folder, "R2018");
    std::ifstream in(drawing, std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(in), {} };
    // Steps by 97 bytes, starting with an empty input, so the cuts land at varying places within
    // lines and pairs. Neither outcome is asserted; the test only needs each call to return.
    for (size_t cut = 0; cut < bytes.size(); cut += 97) {
        Recorder recorder;
        if (recorder.LoadFromMemory(bytes.data(), cut))
            recorder.Apply();
    }
    // A file that is not there is an ordinary failure, reported by the return value.
    Recorder missing;
    EXPECT_FALSE(missing.Load(nullptr, L"C:\\no\\such\\drawing.dxf"));
}

} // namespace
