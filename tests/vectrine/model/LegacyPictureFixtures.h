// Pictures of the oldest documents written by hand from the text format's
// layout: a header, page settings, guides and objects of every kind, with
// binary blocks in their bracketed form. Each piece is kept apart so tests
// can cut the whole at record boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace LegacyPictureFixtures {

inline std::string Bracketed(const std::vector<uint8_t>& bytes)
{
    return "[" + std::to_string(bytes.size()) + ":" + std::string(bytes.begin(), bytes.end()) + "]";
}

inline void PutWord(std::vector<uint8_t>& out, int v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

inline void PutDword(std::vector<uint8_t>& out, uint32_t v)
{
    PutWord(out, int(v & 0xFFFF));
    PutWord(out, int(v >> 16));
}

// A curve record's "p" value: n, the points block and the types block.
struct Node {
    int x, y, type;
};
inline std::string CurvePoints(const std::vector<Node>& nodes)
{
    std::vector<uint8_t> points, types;
    for (const Node& n : nodes) {
        PutWord(points, n.x);
        PutWord(points, n.y);
        PutWord(types, n.type);
    }
    return std::to_string(nodes.size()) + " " + Bracketed(points) + " " + Bracketed(types);
}

// A device-independent bitmap's header (no colour table) and its bits.
inline std::vector<uint8_t> DibHeader(int width, int height, int bits)
{
    std::vector<uint8_t> h;
    PutDword(h, 40);
    PutDword(h, uint32_t(width));
    PutDword(h, uint32_t(height));
    PutWord(h, 1);
    PutWord(h, bits);
    PutDword(h, 0);
    PutDword(h, 0);
    PutDword(h, 2835);
    PutDword(h, 2835);
    PutDword(h, 0);
    PutDword(h, 0);
    return h;
}

// 2 x 2 pixels of 24 bits: rows of 8 bytes, bottom row first.
inline std::vector<uint8_t> DibBits2x2()
{
    return { 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0 };
}

inline std::string Ink(const char* colour, int tint) { return std::string("{c") + colour + " t" + std::to_string(tint) + "}"; }
inline std::string Solid(const char* colour, int tint = 100) { return "{1 " + Ink(colour, tint) + "}"; }
inline std::string Line(int present, const char* colour, int width)
{
    return "{" + std::to_string(present) + " " + Ink(colour, 100) + " " + std::to_string(width) + "}";
}

// The envelope's 25 points round the square from its top-left corner: the
// edges' nodes and thirds with the midpoints between them.
inline std::string EnvelopePoints(int side)
{
    std::string out = "(";
    const int step = side / 6;
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < 6; ++i)
        points.emplace_back(i * step, 0);
    for (int i = 0; i < 6; ++i)
        points.emplace_back(side, i * step);
    for (int i = 0; i < 6; ++i)
        points.emplace_back(side - i * step, side);
    for (int i = 0; i < 6; ++i)
        points.emplace_back(0, side - i * step);
    points.emplace_back(0, 0);
    for (const auto& [x, y] : points)
        out += " p " + std::to_string(x) + "," + std::to_string(y);
    return out + " }";
}

inline std::string EnvelopeTypes(int count = 25)
{
    std::string out = "{";
    for (int i = 0; i < count; ++i) {
        const int j = i / 2;
        out += " " + std::to_string(i % 2 ? 16 : j % 3 == 0 ? 16 : j % 3 == 1 ? 48 : 32);
    }
    return out + " }";
}

struct Picture {
    std::string header { "{{Vectrine Picture V4.0 {written by hand} }{" };
    std::vector<std::string> body;
    std::string end { "}}" };

    std::string Text() const
    {
        std::string text = header;
        for (const std::string& part : body)
            text += "\n" + part;
        return text + "\n" + end;
    }
};

// One object record of each kind (0 to 11), their number first.
inline std::vector<std::string> EveryKind()
{
    const std::string red = Solid("0000FF"), blue = Solid("FF0000");
    const std::string box = "3 { a 0 f " + blue + " o " + Line(1, "000000", 360) + " p " +
                            CurvePoints({ { 0, 0, 0x0210 }, { 1000, 0, 0x10 }, { 1000, 1000, 0x10 }, { 0, 1000, 0x0110 } }) + " }";
    return {
        // 0: a rounded rectangle with a solid fill and a drawn outline.
        "0 { b{20000,20000,140000,80000} f " + red + " o " + Line(1, "000000", 720) + " r 5000 }",
        // 1: an ellipse with a linear fill at 90 degrees, placed by its transform.
        "1 { c(0,0) e 3600 s 0 p 1 x 40000 y 25000 f {2 " + Ink("0000FF", 100) + " " + Ink("00FF00", 100) + " " +
            Ink("FF0000", 100) + " 50 ; 0 ; 900} o " + Line(0, "000000", 0) + " t 1,0,220000,0,1,50000 }",
        // 2: positional text.
        "2 abc {Liberation Sans} 24.0 ; 1 ;; 0 ; (300000,40000) " + Solid("000000") + " " + Line(0, "0", 0) +
            " 0 ; 120 ; 1,0,0,0,1,0 ; 0 {Old words} ;",
        // 3: a closed curve of two figures, the second with a quadratic
        // point (curve points are 16-bit numbers).
        "3 { a 0 f " + Solid("00C000", 60) + " o " + Line(1, "000000", 200) + " p " +
            CurvePoints({ { 2000, 12000, 0x0210 }, { 6000, 12000, 0x10 }, { 6000, 16000, 0x10 }, { 2000, 16000, 0x0110 },
                          { 8000, 12000, 0x0210 }, { 12000, 10000, 0x40 }, { 12000, 16000, 0x0110 } }) +
            " }",
        // 4: an open curve.
        "4 { f {0} o " + Line(1, "0000FF", 0) + " p " +
            CurvePoints({ { 14000, 12000, 0x0210 }, { 18000, 16000, 0x10 }, { 20000, 12000, 0x0410 } }) + " }",
        // 5: a group of a curve and an ellipse.
        "5 ( {2 " + box + " 1 { x 5000 y 5000 e 3600 f " + red + " t 1,0,5000,0,1,5000 } } }",
        // 6: a combination with a radial fill.
        "6 { a 0 b {2 " + box + " " + box + "} f {3 " + Ink("FFFFFF", 100) + " " + Ink("808080", 100) + " " +
            Ink("000000", 100) + " 40 ; 0 ; 20 ; -20} o " + Line(0, "0", 0) + " }",
        // 7: a combination without parts.
        "7 { b {0} f " + blue + " }",
        // 8: a placed bitmap of 2 x 2 pixels.
        "8 { a 0 h 40 " + Bracketed(DibHeader(2, 2, 24)) + " b 16 " + Bracketed(DibBits2x2()) +
            " c 0 d {240000,110000 300000,170000} r 0 s {0,0 2,2} }",
        // 9: an envelope round a curve.
        "9 xyz b {0,0 1440,1440} d 0 p " + EnvelopePoints(1440) + " t " + EnvelopeTypes() + " } ; 2 ; {1 " + box + "} }",
        // 10: a star QuickShape.
        "10 { a 0 c 0 g 0 p 6 h 4 ((0,0) (0,0) 0 5 ) ((0,0) (0,0) 0 400 ) ((0,0) (0,0) 0 500 ) ((0,0) (0,0) 0 900 ) "
        "r {320000,20000 420000,100000} f " +
            Solid("00FFFF") + " o " + Line(1, "000000", 100) + " t 1,0,0,0,1,0 }",
        // 11: tagged text.
        "11 a 0 f " + Solid("800000") + " l " + Line(0, "0", 0) +
            " r 0 s ( { f 8 n {Liberation Sans} y 240 z } ; 1 ; 0 ; 100 ; 0 ; 0 ; 18.0 ; t 1,0,300000,0,1,200000 x {Tagged\\}} }",
    };
}

// The full picture: margins, sheet, guides and every kind.
inline Picture Full()
{
    Picture p;
    p.body.push_back("m 36000 36000 36000 36000");
    p.body.push_back("r {0,0 612000,396000}");
    p.body.push_back("g {36000 72000} {144000}");
    p.body.push_back("z");
    std::string objects = "o {12";
    for (const std::string& object : EveryKind())
        objects += "\n " + object;
    p.body.push_back(objects + "\n}");
    p.body.push_back("x{a value nobody reads {nested} [3:a}b]}");
    return p;
}

} // namespace LegacyPictureFixtures
