// The DXF writer: what it writes reads back through the library's own reader
// with the same layers (name, colour, off, locked) and polylines, whatever
// the names hold.
#include <CAD/DxfParser.h>
#include <CAD/DxfWriter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using QuarnCADExport::CDxfWriter;

namespace {

// Writes the drawing to text and parses it again. A parse error is reported with the parser's
// message, but the drawing is returned as far as it was filled, so callers assert the number of
// items before they index them.
QuarnCADImport::CDrawing ReadBack(const CDxfWriter& writer)
{
    const std::string text = writer.ToString();
    QuarnCADImport::CDrawing drawing;
    std::string error;
    EXPECT_TRUE(QuarnCADImport::ParseDxf(text.data(), text.size(), drawing, error)) << error;
    return drawing;
}

} // namespace

TEST(DxfWriter, LayersAndPolylinesReadBackAsWritten)
{
    // 4 is the DXF code for millimetres and comes back as the drawing's units.
    CDxfWriter writer(4);
    writer.AddLayer("Outlines", 1, true, false);
    writer.AddLayer("Hidden", 5, false, true);
    writer.AddPolyline("Outlines", { { 1, 2 }, { 3, 2 }, { 3, 4 }, { 1, 4 } }, true);
    writer.AddPolyline("Hidden", { { -1.5, 0.25 }, { 2.125, -7 } }, false, 3);
    writer.AddPolyline("Hidden", { { 9, 9 } }, false);  // a lone point is no polyline
    const QuarnCADImport::CDrawing drawing = ReadBack(writer);
    EXPECT_EQ(drawing.version, "AC1009");
    EXPECT_EQ(drawing.units, 4);
    // Only two layers were added; layer 0 is written without being asked for and comes first, so
    // the added ones start at index 1.
    ASSERT_EQ(drawing.layers.size(), 3u);
    EXPECT_EQ(drawing.layers[0].name, "0");
    EXPECT_EQ(drawing.layers[1].name, "Outlines");
    EXPECT_EQ(drawing.layers[1].colour, 1);
    EXPECT_FALSE(drawing.layers[1].locked);
    EXPECT_EQ(drawing.layers[2].colour, -5) << "a hidden layer is off";
    EXPECT_TRUE(drawing.layers[2].locked);
    // Three polylines were added, but the one with a single point is left out.
    ASSERT_EQ(drawing.entities.size(), 2u);
    const auto& box = drawing.entities[0];
    EXPECT_EQ(box.layer, "Outlines");
    EXPECT_TRUE(box.closed);
    ASSERT_EQ(box.points.size(), 4u);
    EXPECT_DOUBLE_EQ(box.points[2].x, 3);
    EXPECT_DOUBLE_EQ(box.points[2].y, 4);
    const auto& line = drawing.entities[1];
    EXPECT_FALSE(line.closed);
    // The colour passed as the last argument to AddPolyline, kept apart from the layer's own
    // colour 5.
    EXPECT_EQ(line.colour, 3);
    EXPECT_DOUBLE_EQ(line.points[1].x, 2.125);
    EXPECT_DOUBLE_EQ(line.points[1].y, -7);
}

TEST(DxfWriter, NamesKeepWhatDxfAllows)
{
    struct Case {
        std::string given;
        std::string written;
    };
    // Slash, colon and newline become underscores; a newline kept as it is would end the value's
    // line and upset the pairs after it. An empty name falls back to layer 0. The UTF-8 bytes C3
    // BC become the single byte FC, while the euro sign is written as an escape with its code
    // point.
    for (const Case& c : { Case { "a/b:c", "a_b_c" }, Case { "", "0" }, Case { "Ebene \xC3\xBC", "Ebene \xFC" },
                           Case { "\xE2\x82\xAC", "\\U+20AC" }, Case { "new\nline", "new_line" } }) {
        CDxfWriter writer;
        writer.AddLayer(c.given, 7, true, false);
        writer.AddPolyline(c.given, { { 0, 0 }, { 1, 1 } }, false);
        const QuarnCADImport::CDrawing drawing = ReadBack(writer);
        // Stops before the index below if the polyline did not survive the round trip.
        ASSERT_FALSE(drawing.entities.empty()) << c.given;
        EXPECT_EQ(drawing.entities[0].layer, c.written) << c.given;
    }
}

TEST(DxfWriter, ColoursGoToTheNearestIndex)
{
    EXPECT_EQ(CDxfWriter::NearestColourIndex(0x0000FF), 1);  // red (0x00BBGGRR)
    EXPECT_EQ(CDxfWriter::NearestColourIndex(0xFF0000), 5);  // blue
    EXPECT_EQ(CDxfWriter::NearestColourIndex(0x000000), 250);
    EXPECT_EQ(CDxfWriter::NearestColourIndex(0xFFFFFF), 7);
}
