// Fonts, text output, clipping of text and text measurement.
#include "GdiTestUtil.h"

namespace {

// A negative height asks for a character height, a positive one for a cell height, and escapement
// counts in tenths of a degree. The caller owns the font and must select it out of the DC before
// deleting it.
HFONT BigFont(int height = -28, int escapement = 0)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_BOLD;
    lf.lfEscapement = escapement;
    wcscpy(lf.lfFaceName, L"DejaVu Sans");
    return CreateFontIndirectW(&lf);
}

// Pixels outside `inside` that are not white, and pixels inside that are.
void CountInk(const Surface &s, const RECT &inside, int &outside, int &in)
{
    outside = in = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // Anything but exact white counts, so smoothed glyph edges and the text's background
            // colour are ink too.
            bool ink = s.at(x, y) != 0x00FFFFFFu;
            // The right and bottom edges are outside, as in GDI's own rectangles.
            bool within = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
            if (ink && !within) ++outside;
            if (ink && within) ++in;
        }
}

TEST(Text, ClippedTextStaysInsideItsClip)
{
    const RECT clip{20, 8, 70, 30};
    // Four ways to clip the same text. All of them have to keep to the same rectangle.
    enum class How { ExtTextOutClipped, IntersectClipRect, ClipRegion, DrawTextBox };
    for (How how : {How::ExtTextOutClipped, How::IntersectClipRect, How::ClipRegion, How::DrawTextBox}) {
        Surface s(120, 40);
        HFONT f = BigFont();
        SelectObject(s.dc(), f);
        // An opaque background makes the fill behind the letters obey the clip as well, since its
        // yellow counts as ink.
        SetBkMode(s.dc(), OPAQUE);
        SetBkColor(s.dc(), RGB(200, 200, 0));
        // The string starts left of the clip when drawn at 0 and runs on past its right edge, so
        // unclipped output would leave ink on both sides.
        const wchar_t *text = L"WWWWWWWWWWWW";
        switch (how) {
        case How::ExtTextOutClipped:
            ExtTextOutW(s.dc(), 0, 0, ETO_CLIPPED, &clip, text, (UINT)wcslen(text), nullptr);
            break;
        case How::IntersectClipRect:
            IntersectClipRect(s.dc(), clip.left, clip.top, clip.right, clip.bottom);
            TextOutW(s.dc(), 0, 0, text, (int)wcslen(text));
            break;
        case How::ClipRegion: {
            HRGN r = CreateRectRgnIndirect(&clip);
            // The DC keeps its own copy, so the region can be deleted before the text is drawn.
            SelectClipRgn(s.dc(), r);
            DeleteObject(r);
            TextOutW(s.dc(), 0, 0, text, (int)wcslen(text));
            break;
        }
        case How::DrawTextBox: {
            // DrawTextW takes a rectangle it may write to, so it gets a copy and the constant
            // stays good for counting. Without DT_NOCLIP it clips to this box.
            RECT box = clip;
            DrawTextW(s.dc(), text, -1, &box, DT_SINGLELINE | DT_LEFT | DT_TOP);
            break;
        }
        }
        int outside, in;
        CountInk(s, clip, outside, in);
        EXPECT_EQ(outside, 0) << "case " << (int)how;
        // Drawing nothing would also leave no ink outside, so a fair amount has to appear inside.
        EXPECT_GT(in, 50) << "case " << (int)how;
        // The font must be out of the DC before it is deleted.
        SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

TEST(Text, HeightsFollowTheCellAndCharacterRules)
{
    Surface s(10, 10);
    // Negative: the character height; positive: the cell height.
    for (int h : {-20, 20, -33, 33}) {
        HFONT f = BigFont(h);
        SelectObject(s.dc(), f);
        TEXTMETRICW tm;
        ASSERT_TRUE(GetTextMetricsW(s.dc(), &tm));
        // The character height is the cell height less the internal leading. A cell of 24 with a
        // leading of 4 would answer to a height of -20. One pixel is allowed for rounding.
        if (h < 0) EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, -h, 1) << h;
        else EXPECT_NEAR(tm.tmHeight, h, 1) << h;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

TEST(Text, ExtentsAgreeWithWidthsAndDrawnInk)
{
    Surface s(300, 50);
    HFONT f = BigFont();
    SelectObject(s.dc(), f);
    SetBkMode(s.dc(), TRANSPARENT);
    const wchar_t *text = L"Hello";
    SIZE sz;
    ASSERT_TRUE(GetTextExtentPoint32W(s.dc(), text, 5, &sz));
    INT widths[5];
    int sum = 0;
    // First and last character are the same, so each call fills exactly one width.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(GetCharWidth32W(s.dc(), text[i], text[i], &widths[i]));
        sum += widths[i];
    }
    // The tolerance comes to one pixel for each of the five letters, as widths may be rounded
    // singly and the extent as a whole.
    EXPECT_NEAR(sz.cx, sum, 5);
    TextOutW(s.dc(), 10, 5, text, 5);
    int maxX = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.at(x, y) != 0x00FFFFFFu) maxX = std::max(maxX, x);
    // The text starts at x = 10. Its ink may pass the measured end by two pixels, and may stop up
    // to eight short of it because the last letter can have blank space on its right.
    EXPECT_LE(maxX, 10 + sz.cx + 2);
    EXPECT_GE(maxX, 10 + sz.cx - 8);
    // Character extra adds to every advance.
    SetTextCharacterExtra(s.dc(), 3);
    SIZE wider;
    GetTextExtentPoint32W(s.dc(), text, 5, &wider);
    // Five characters at 3 extra pixels each make 15, the last one included.
    EXPECT_EQ(wider.cx, sz.cx + 15);
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, AlignmentMovesTheReferencePoint)
{
    Surface s(200, 60);
    HFONT f = BigFont();
    SelectObject(s.dc(), f);
    SetBkMode(s.dc(), TRANSPARENT);
    // The point (100, 50) is now the bottom right corner of the text, so ink belongs to the left
    // of it and above, give or take two pixels.
    SetTextAlign(s.dc(), TA_RIGHT | TA_BOTTOM);
    TextOutW(s.dc(), 100, 50, L"Ab", 2);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.at(x, y) != 0x00FFFFFFu) {
                EXPECT_LT(x, 102);
                EXPECT_LT(y, 52);
            }
    // Updating the current position advances it by the text's width.
    SetTextAlign(s.dc(), TA_LEFT | TA_TOP | TA_UPDATECP);
    MoveToEx(s.dc(), 5, 5, nullptr);
    TextOutW(s.dc(), 0, 0, L"Ab", 2);
    SIZE sz;
    GetTextExtentPoint32W(s.dc(), L"Ab", 2, &sz);
    POINT cp;
    GetCurrentPositionEx(s.dc(), &cp);
    EXPECT_EQ(cp.x, 5 + sz.cx);
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, EscapementTurnsTheText)
{
    Surface s(80, 160);
    // 900 tenths are 90 degrees counterclockwise, so the text runs upwards. That is why it starts
    // near the bottom, at y = 150 of 160.
    HFONT f = BigFont(-28, 900);
    SelectObject(s.dc(), f);
    SetBkMode(s.dc(), TRANSPARENT);
    TextOutW(s.dc(), 20, 150, L"Turned", 6);
    // The limits start beyond any possible pixel, so the first ink replaces them all. A maxX still
    // at -1 means nothing was drawn.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.at(x, y) != 0x00FFFFFFu) {
                minX = std::min(minX, x); maxX = std::max(maxX, x);
                minY = std::min(minY, y); maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    // Text that was not turned would be wider than tall and fail here.
    EXPECT_GT(maxY - minY, 2 * (maxX - minX));
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, GlyphOutlinesComeInTheNativeForm)
{
    Surface s(10, 10);
    HFONT f = BigFont(-64);
    SelectObject(s.dc(), f);
    // Each entry is a fixed-point number with the fraction first, so {0, 1} is 1.0 and the matrix
    // changes nothing.
    MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm;
    // A call without a buffer returns the size, and the second call must fill exactly that many
    // bytes.
    DWORD size = GetGlyphOutlineW(s.dc(), L'O', GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> buf(size);
    ASSERT_EQ(GetGlyphOutlineW(s.dc(), L'O', GGO_NATIVE, &gm, size, buf.data(), &identity), size);
    // 'O' has an outer and an inner contour; every record fits its contour.
    int contours = 0;
    size_t pos = 0;
    while (pos < size) {
        // Each contour is a header followed by its curve records, and cb counts both.
        auto *h = reinterpret_cast<TTPOLYGONHEADER *>(buf.data() + pos);
        ASSERT_EQ(h->dwType, (DWORD)TT_POLYGON_TYPE);
        // These limits come before the walk: a cb of 0 would never move pos forward, and one too
        // large would lead past the buffer.
        ASSERT_GE(h->cb, sizeof(TTPOLYGONHEADER));
        ASSERT_LE(pos + h->cb, size);
        size_t at = pos + sizeof(TTPOLYGONHEADER);
        while (at < pos + h->cb) {
            auto *c = reinterpret_cast<TTPOLYCURVE *>(buf.data() + at);
            ASSERT_TRUE(c->wType == TT_PRIM_LINE || c->wType == TT_PRIM_QSPLINE);
            ASSERT_GT(c->cpfx, 0);
            // A record is two 16-bit fields, 4 bytes, and then its points. sizeof(TTPOLYCURVE)
            // already includes one point and would step too far. Three points of 8 bytes make 28.
            at += 4 + (size_t)c->cpfx * sizeof(POINTFX);
        }
        // The records have to end exactly where the contour does, with no bytes left over or
        // borrowed from the next.
        EXPECT_EQ(at, pos + h->cb);
        pos += h->cb;
        ++contours;
    }
    EXPECT_EQ(contours, 2);
    EXPECT_GT(gm.gmBlackBoxX, 20u);
    EXPECT_GT(gm.gmCellIncX, 20);
    DWORD bitmapSize = GetGlyphOutlineW(s.dc(), L'O', GGO_BITMAP, &gm, 0, nullptr, &identity);
    // Rows hold one bit per pixel and are padded to 32 bits. A box 45 wide takes (45 + 31) / 32 =
    // 2 words, or 8 bytes a row.
    EXPECT_EQ(bitmapSize, ((gm.gmBlackBoxX + 31) / 32) * 4 * gm.gmBlackBoxY);
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, DrawTextMeasuresWrappedLines)
{
    Surface s(10, 10);
    HFONT f = BigFont(-16);
    SelectObject(s.dc(), f);
    TEXTMETRICW tm;
    GetTextMetricsW(s.dc(), &tm);
    // DT_CALCRECT draws nothing. It wraps at the width of 80 and writes the height it needed into
    // bottom, which equals the return value because top is 0.
    RECT r{0, 0, 80, 0};
    int h = DrawTextW(s.dc(), L"one two three four five six", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(h, 3 * tm.tmHeight);
    EXPECT_EQ(r.bottom, h);
    EXPECT_LE(r.right, 80);
    RECT single{0, 0, 0, 0};
    DrawTextW(s.dc(), L"&File", -1, &single, DT_CALCRECT | DT_SINGLELINE);
    SIZE sz;
    GetTextExtentPoint32W(s.dc(), L"File", 4, &sz);
    EXPECT_EQ(single.right, sz.cx);  // the prefix mark takes no room
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, FamiliesAreEnumeratedFromTheSystem)
{
    Surface s(1, 1);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    int count = 0;
    // The lambda captures nothing, so that it can serve as a plain callback, and the counter
    // travels through the LPARAM. Returning 1 asks for the next font, while 0 would end the
    // enumeration.
    EnumFontFamiliesExW(s.dc(), &lf, [](const LOGFONTW *l, const TEXTMETRICW *, DWORD type, LPARAM p) -> int {
        EXPECT_EQ(type, (DWORD)TRUETYPE_FONTTYPE);
        EXPECT_NE(l->lfFaceName[0], 0);
        ++*reinterpret_cast<int *>(p);
        return 1;
    }, (LPARAM)&count, 0);
    EXPECT_GT(count, 0);
}

}  // namespace
