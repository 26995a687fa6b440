/*
 * Parses a brace-delimited text picture and loads it into a document. The stream's bytes go
 * through the header check to CLegacyParser, whose body loop reads settings and object lists;
 * groups, combinations and envelopes lead back into the list reader. The parser's methods share
 * one reader, so each must consume exactly its own record, and a failure noted in the reader ends
 * the enclosing loops. Gradient controls are fitted after an object's geometry is known. Results
 * collect in a CLegacyPicture, and guides and objects reach the document's first spread once the
 * whole picture has been read.
 */
#include "model/tables/legacy/LegacyPicture.h"

#include "model/base/Angles.h"
#include "model/base/Curve.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/file/KStorage.h"
#include "model/objects/CombineDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/OldEnvelope.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/pictures/DIBitmap.h"
#include "model/tables/legacy/ConvertOldGeometry.h"
#include "model/tables/legacy/LegacyText.h"
#include "model/tables/legacy/LegacyTextReader.h"

#include <Common/Printer.h>
#include <Kernel/Ptr.h>
#include <Q2DCurve.h>
#include <Q2DEnvelope.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtTranslate.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <afxole.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace {

// The version of the last header accepted in this process, or -1 before the first. A rejected
// header leaves the earlier value standing.
float g_legacyVersion = -1;

constexpr char kMagic[] = "Vectrine Picture V";
// Without the terminating zero, which the picture does not contain after the name.
constexpr size_t kMagicLength = sizeof kMagic - 1;
// Groups, combinations and envelopes nest no deeper in a picture.
constexpr int kMaxNesting = 64;
// What an envelope record must hold: the older library's 25-point outline.
constexpr int kEnvelopePoints = 25;

// The lower limit is one above INT_MIN, so that a result can still be negated without overflow.
int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN + 1, INT_MAX));
}

// An ink record's colour and tint. The default here is full black, while ReadInk starts from tint
// 0, so a record that gives no tint comes out white.
struct CLegacyInk
{
    COLORREF colour { 0 };
    int tint { 100 };

    // Tinted toward white; 100 is the colour itself, 0 white.
    COLORREF Rgb() const
    {
        if (tint == 100)
            return colour & 0xFFFFFF;
        // Scales a channel's distance from white: at tint 50 a channel of 55 becomes 255 - 100 =
        // 155. The clamp holds tints outside 0 to 100 to valid channel values.
        const auto channel = [&](int c) { return std::clamp(255 + ::MulDiv(c - 255, tint, 100), 0, 255); };
        return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
    }
};

// What FitLegacyFillControls needs of a fill once the geometry is final.
struct CFillPlacement
{
    // 0 is no fill, 1 solid, 2 linear and 3 radial. The default of 0 makes the fitting step pass
    // over an object whose record had no fill.
    int kind { 0 };
    // For a linear fill, in hundredths of a degree and normalised.
    int angle { 0 };
    // For a radial fill, the centre's offset from the middle of the box, in percent of half its
    // width and half its height.
    int cx { 0 }, cy { 0 };
};

// Gathers what the two text records say in their different forms, so that both can go through
// ApplyLegacyText.
struct CTextValues
{
    CString face;
    int charSet { 0 };
    double size { 0 };
    bool bold { false }, italic { false }, underline { false }, strikeout { false };
    int align { 0 };
    bool absoluteLeading { true };
    // A length when the leading is absolute, otherwise a ratio such as 1.2.
    double leading { 0 };
    double extraSpacing { 0 };

    // As the older character attributes keep them.
    DWORD Style() const { return (bold ? 1 : 0) | (italic ? 2 : 0) | (strikeout ? 4 : 0) | (underline ? 8 : 0); }
};

// A recursive-descent reader of the picture's body. A method that finds the reader failed returns
// early and leaves the flag for its caller, while a record that cannot be continued goes to Error,
// which does not return. A null object without a failure means that the object is left out and
// reading goes on.
class CLegacyParser
{
public:
    CLegacyParser(CLegacyTextReader& reader, Story::CRoot* pRoot) : m_r(reader), m_pRoot(pRoot) {}

    void ReadBody(CLegacyPicture& picture);

private:
    // The depth counts the lists around this one, and every nested call passes one more.
    void ReadObjectList(CBaseDoVector& out, int depth);
    CBaseDoPtr ReadObject(int kind, int depth);
    CBaseDoPtr ReadRoundRect();
    CBaseDoPtr ReadEllipse();
    CBaseDoPtr ReadPositionalText();
    CBaseDoPtr ReadCurve();
    CBaseDoPtr ReadGroup(int depth);
    CBaseDoPtr ReadCombination(int depth);
    CBaseDoPtr ReadBitmap();
    CBaseDoPtr ReadEnvelope(int depth);
    CBaseDoPtr ReadQuickShape();
    CBaseDoPtr ReadTaggedText();

    CLegacyInk ReadInk();
    CFillPlacement ReadFill(CBaseDo& object);
    void ReadOutline(CBaseDo& object);
    Q2DLtGeneral ReadTransform();
    CPoint ReadPoint();
    std::optional<CRect> ReadSpacedRect();
    CRect ReadCommaRect();
    void ReadIntList(std::vector<LONG>& out, bool first, bool& present);
    void ReadFontRecord(CTextValues& values, int& escapement);
    void ReadByteCount(std::vector<BYTE>& out, size_t bytesPerItem, int count);

    // Borrowed: the reader must outlive the parser, and its position is the parser's place in the
    // picture.
    CLegacyTextReader& m_r;
    // May be null; text objects are then made without a document root.
    Story::CRoot* m_pRoot;
};

// --- values -----------------------------------------------------------------------------

CLegacyInk CLegacyParser::ReadInk()
{
    CLegacyInk ink { 0, 0 };
    // Steps over the opening brace.
    m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return CLegacyInk {};
        if (tag == '}')
            break;
        switch (tag) {
        case 'c': ink.colour = m_r.Hex(); break;
        // The value is not used but has to be read, or its digits would be taken for tags.
        case 'p': m_r.Int(); break;
        case 't': ink.tint = m_r.Int(); break;
        case 'z': break;
        default: m_r.SkipTagValue(); break;
        }
    }
    return ink;
}

// The brackets and the comma are stepped over without a check of what they are, so a malformed
// point shows up only through the reader's failure flag.
CPoint CLegacyParser::ReadPoint()
{
    m_r.Get();
    const int x = m_r.Int();
    m_r.Get();
    const int y = m_r.Int();
    m_r.Get();
    return CPoint(x, y);
}

Q2DLtGeneral CLegacyParser::ReadTransform()
{
    // Six numbers with one character between them and none taken after the last. They go to the
    // transform in the order read.
    double v[6] {};
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            m_r.Get();
        v[i] = m_r.Real();
    }
    return Q2DLtGeneral(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Reads the form {10,20 110,220}: there is a comma inside each pair, but no character is taken
// between the pairs, so that gap is left to the number reader. Wrong punctuation marks the reader
// as failed and gives no rectangle.
std::optional<CRect> CLegacyParser::ReadSpacedRect()
{
    const auto expect = [&](char c) {
        if (m_r.Get() != c)
            m_r.MarkFailed();
        // A number that failed to read is caught here as well, at the next punctuation mark, so a
        // half-read rectangle is not returned.
        return !m_r.Failed();
    };
    CRect rect;
    if (!expect('{'))
        return std::nullopt;
    rect.left = m_r.Int();
    if (!expect(','))
        return std::nullopt;
    rect.top = m_r.Int();
    rect.right = m_r.Int();
    if (!expect(','))
        return std::nullopt;
    rect.bottom = m_r.Int();
    if (!expect('}'))
        return std::nullopt;
    return rect;
}

// The form with commas between all four sides. It has no failure result of its own; the caller's
// loop notices the reader's flag.
CRect CLegacyParser::ReadCommaRect()
{
    CRect rect;
    m_r.Expect('{');
    LONG* sides[] = { &rect.left, &rect.top, &rect.right, &rect.bottom };
    for (int i = 0; i < 4; ++i) {
        *sides[i] = m_r.Int();
        m_r.Expect(i < 3 ? ',' : '}');
    }
    return rect;
}

// Appends numbers up to the closing brace. The flag present tells an empty list from one that did
// not open; in the latter case one character has still been consumed.
void CLegacyParser::ReadIntList(std::vector<LONG>& out, bool first, bool& present)
{
    present = false;
    const char open = m_r.Get();
    if (m_r.Failed())
        return;
    if (open != '{')
        return;
    present = true;
    (void)first;
    while (!m_r.Failed()) {
        // Peeking leaves the closing brace for the Expect below; a negative result is the end of
        // the input.
        const int next = m_r.Peek();
        if (next < 0 || next == '}')
            break;
        const int value = m_r.Int();
        if (m_r.Failed())
            break;
        out.push_back(value);
    }
    m_r.Expect('}');
}

// Sets the fill at once, but with gradient controls that are not yet fitted. The returned
// placement goes to FitLegacyFillControls when the object's bounds are final.
CFillPlacement CLegacyParser::ReadFill(CBaseDo& object)
{
    CFillPlacement placement;
    m_r.Get();
    placement.kind = m_r.Int();
    switch (placement.kind) {
    case 0:
        object.SetFill(QuarnGDI::CFillNone(), false, true);
        break;
    case 1:
        object.SetFill(QuarnGDI::CFillSolid(ReadInk().Rgb()), false, true);
        break;
    case 2:
    case 3: {
        // Separate declarators are evaluated from left to right, so the inks are read in record
        // order. As arguments of one call they could be read in another order.
        const CLegacyInk a = ReadInk(), b = ReadInk(), c = ReadInk();
        const int middle = m_r.Int();
        m_r.Get();
        m_r.Int();
        m_r.Get();
        std::unique_ptr<QuarnGDI::CFillGradient> fill;
        if (placement.kind == 2) {
            // The record's angle is in tenths of a degree: 450 becomes 4500. The product is made
            // in long long so that it cannot overflow before the clamp.
            placement.angle = NormaliseAngle(ClampToInt(10LL * m_r.Int()));
            fill = std::make_unique<QuarnGDI::CFillLinear>();
        } else {
            placement.cx = m_r.Int();
            m_r.Get();
            placement.cy = m_r.Int();
            fill = std::make_unique<QuarnGDI::CFillRadial>();
        }
        fill->Clear();
        fill->Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(a.Rgb()), 0));
        // The middle position is a percentage and the stops run to 10000, so 50 becomes 5000.
        fill->Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(b.Rgb()), ClampToInt(100LL * middle)));
        fill->Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(c.Rgb()), 10000));
        object.SetFill(*fill, false, true);
        break;
    }
    default:
        // An unknown kind has an unknown layout, so the reading cannot find the record's end and
        // stops.
        m_r.MarkFailed();
        CLegacyTextReader::Error();
    }
    m_r.Expect('}');
    return placement;
}

void CLegacyParser::ReadOutline(CBaseDo& object)
{
    m_r.Get();
    const int present = m_r.Int();
    // Ink and width are read even for an absent outline, since the record holds them either way
    // and the reader must end up behind it.
    const CLegacyInk ink = ReadInk();
    const int width = m_r.Int();
    m_r.Expect('}');
    if (present == 0) {
        object.SetLineStyle(QuarnGDI::CLineStyle::GetNull(), QuarnGDI::CLineStyle::MaskAll);
        return;
    }
    // A drawn outline keeps its ink and width, 0 being the thinnest.
    object.SetLineStyle(QuarnGDI::CLineStyle(width == 0 ? 2 : std::abs(double(width))), QuarnGDI::CLineStyle::MaskAll);
    object.SetLineFill(QuarnGDI::CFillSolid(ink.Rgb()));
}

// Dividing what is left avoids an overflow of count times size: with 100 bytes left and 4 per
// item, 25 passes and 26 is refused. bytesPerItem must not be 0.
void CLegacyParser::ReadByteCount(std::vector<BYTE>& out, size_t bytesPerItem, int count)
{
    // Checked against what is left before anything is allocated.
    if (count < 0 || size_t(count) > m_r.Left() / bytesPerItem)
        CLegacyTextReader::Error();
    out.assign(size_t(count) * bytesPerItem, 0);
    m_r.Block(out.data(), out.size());
}

// Values without a tag in the record keep what the caller put there. A failure just ends the loop
// and is found by the caller's next check.
void CLegacyParser::ReadFontRecord(CTextValues& values, int& escapement)
{
    m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed() || tag == '}')
            return;
        switch (tag) {
        case 'f': {
            // These bits are ordered differently from those of CTextValues::Style, where 1 is bold
            // and 8 underline, so the number cannot be passed on as it is.
            const int style = m_r.Int();
            values.italic = (style & 1) != 0;
            values.underline = (style & 2) != 0;
            values.strikeout = (style & 4) != 0;
            values.bold = (style & 8) != 0;
            break;
        }
        case 'n':
            // A Windows font description has room for 32 characters of face name, the last being
            // the terminating zero.
            values.face = m_r.String().Left(31);
            break;
        case 'r': escapement = m_r.Int(); break;
        case 's': m_r.Int(); break;
        case 'w':
        case 'x': m_r.SkipValue(m_r.Raw()); break;
        case 'y': m_r.Int(); break;
        case 'z': break;
        default: m_r.SkipTagValue(); break;
        }
    }
}

// --- geometry that waits for the whole record ---------------------------------------------

void FitLegacyFillControls(CBaseDo& object, const CFillPlacement& placement)
{
    // Must run after bounds, transform and handles are set, because the controls are computed from
    // the object's bounds. Plain and absent fills need no controls.
    auto* pFilled = dynamic_cast<CFilledDo*>(&object);
    if (pFilled == nullptr || (placement.kind != 2 && placement.kind != 3))
        return;
    const CRect b = object.GetBoundsRect(0);
    std::unique_ptr<QuarnGDI::CFill> fill(pFilled->GetFill(false, true).Clone());
    if (placement.kind == 2) {
        // Moves the box's centre to the origin and turns it so that the gradient runs vertically.
        // The middles of the turned extent's bottom and top, mapped back, are the controls. At
        // angle 0 a box of 200 by 100 turns into 100 by 200, so the controls lie 200 apart on its
        // horizontal middle line.
        Q2DLtGeneral g { Q2DLtTranslate(-(b.left + (b.right - b.left) / 2), -(b.top + (b.bottom - b.top) / 2)) };
        g += Q2DLtRotate(static_cast<int>(NormaliseAngle(27000 - placement.angle)));
        CRect r = b;
        g.ApplyToMaxRect(r);
        r.NormalizeRect();
        const int m = r.left + (r.right - r.left) / 2;
        const Q2DLtGeneral back = g.GetInverse();
        Q2DDblPoint start(m, r.bottom), end(m, r.top);
        back.ApplyTo(start);
        back.ApplyTo(end);
        fill->SetControls(start, end);
    } else {
        const CPoint centre = b.CenterPoint();
        // In a box from 0 to 200, an offset of 50 puts the centre at 100 + 100 * 50 / 100 = 150.
        // The arithmetic is in long long and clamped, as the percentage comes straight from the
        // record.
        const CPoint at(ClampToInt(centre.x + (long long)((b.right - b.left) / 2) * placement.cx / 100),
                        ClampToInt(centre.y + (long long)((b.bottom - b.top) / 2) * placement.cy / 100));
        const CPoint corners[] = { { b.left, b.top }, { b.left, b.bottom }, { b.right, b.top }, { b.right, b.bottom } };
        CPoint edge = corners[0];
        double farthest = -1;
        // The gradient must reach the farthest corner to cover the box. On a tie the earlier
        // corner in the list stays, since the comparison is strict.
        for (const CPoint& corner : corners) {
            const double dx = double(corner.x) - at.x, dy = double(corner.y) - at.y;
            if (dx * dx + dy * dy > farthest) {
                farthest = dx * dx + dy * dy;
                edge = corner;
            }
        }
        fill->SetControls(Q2DDblPoint(at.x, at.y), Q2DDblPoint(edge.x, edge.y));
    }
    pFilled->SetFill(*fill, false, true);
}

// The curves of a curve record: a figure starts at a node marked so and
// ends at one marked so (or at the last record); quadratic control points
// become the two cubic ones of the same curve.
void BuildLegacyCurves(const std::vector<BYTE>& pointBytes, const std::vector<BYTE>& typeBytes, int n, Q2DPolyCurve& out)
{
    // Four bytes a point, x before y, each a signed 16-bit number with the low byte first, so FF
    // FF is -1.
    const auto point = [&](int i) {
        const BYTE* p = &pointBytes[size_t(i) * 4];
        return CPoint(static_cast<short>(p[0] | (p[1] << 8)), static_cast<short>(p[2] | (p[3] << 8)));
    };
    // The low byte holds the node's type and the high byte the figure marks: 0x02 starts a figure,
    // 0x01 closes and ends it, 0x04 ends it open.
    const auto type = [&](int i) { return static_cast<WORD>(typeBytes[size_t(i) * 2] | (typeBytes[size_t(i) * 2 + 1] << 8)); };
    std::unique_ptr<Q2DCurve> current;
    Q2DArrayPoint points;
    CArray<WORD> types;
    const auto append = [&](const CPoint& p, WORD t) {
        points.Add(p);
        // The mask drops the figure marks, which are not part of the library's node type.
        types.Add(static_cast<WORD>(t & 0x77));
    };
    for (int i = 0; i < n; ++i) {
        const CPoint p = point(i);
        const WORD t = type(i);
        const int figure = t >> 8;
        if (figure & 0x02) {
            // Each figure has nodes of its own.
            current = std::make_unique<Q2DCurve>();
            points.RemoveAll();
            types.RemoveAll();
        }
        // The last node of a figure is appended before the curve is built, so that the curve
        // includes it.
        if ((figure & 0x05) != 0 || i == n - 1) {
            append(p, t);
            // Covers a figure that ends without a start mark.
            if (!current)
                current = std::make_unique<Q2DCurve>();
            current->RemoveAll();
            for (INT_PTR k = 0; k < points.GetSize(); ++k) {
                if (k == 0)
                    current->StartCurve(points[k]);
                else
                    current->AddLine(points[k]);
                // The first point of a curve is always a node.
                current->SetType(k, k == 0 ? static_cast<WORD>(Q2DPR_ONCURVE | (types[k] & Q2DNK_MASK)) : types[k]);
            }
            if (figure & 0x01)
                current->SetIsClosed(TRUE);
            out.Add(current.release());
        }
        // A control point q between a and b becomes (a + 2q) / 3 and (b + 2q) / 3. With x values
        // of 0, 30 and 90 the two cubic points lie at 20 and 50.
        if ((t & 0x70) == 0x40) {
            // A missing neighbour at either end is the point itself.
            const CPoint before = i > 0 ? point(i - 1) : p;
            const CPoint after = i + 1 < n ? point(i + 1) : p;
            append(CPoint((before.x + 2 * p.x) / 3, (before.y + 2 * p.y) / 3), 0x21);
            append(CPoint((after.x + 2 * p.x) / 3, (after.y + 2 * p.y) / 3), 0x31);
        } else {
            append(p, t);
        }
    }
}

// --- objects ------------------------------------------------------------------------------

CBaseDoPtr CLegacyParser::ReadRoundRect()
{
    Kernel::CPtr<CQsGroup1Do> shape(new CQsGroup1Do(0));
    CRect bounds;
    int corner = 0;
    CFillPlacement fill;
    m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return nullptr;
        if (tag == '}')
            break;
        switch (tag) {
        case 'b':
            bounds = ReadCommaRect();
            shape->SetBounds(bounds);
            break;
        case 'f': fill = ReadFill(*shape); break;
        case 'o': ReadOutline(*shape); break;
        case 'r': corner = m_r.Int(); break;
        // The transform acts as soon as it is read, which counts on the bounds coming before it in
        // the record.
        case 't': shape->Transform(ReadTransform()); break;
        default: m_r.SkipTagValue(); break;
        }
    }
    const int w = bounds.Width(), h = bounds.Height();
    const int most = shape->GetHandleMax(0);
    // Handle 0 falls from half its maximum at a square corner to 0 at a radius of half the shorter
    // side. With a maximum of 1000, a side of 200 and a radius of 50 it is 500 - 250 = 250. MulDiv
    // returns -1 for a side of 0, so an empty box does not divide by zero.
    shape->SetHandleValue(0, most / 2 - ::MulDiv(most, corner, w > h ? h : w));
    FitLegacyFillControls(*shape, fill);
    return CBaseDoPtr(shape.Get());
}

CBaseDoPtr CLegacyParser::ReadEllipse()
{
    Kernel::CPtr<CQsGroup1Do> shape(new CQsGroup1Do(1));
    Q2DLtGeneral transform;
    int e = 0, s = 0, x = 0, y = 0;
    CFillPlacement fill;
    m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return nullptr;
        if (tag == '}')
            break;
        switch (tag) {
        // The centre is read and dropped: the shape is built round the origin and the transform
        // puts it in place.
        case 'c': ReadPoint(); break;
        case 'e': e = m_r.Int(); break;
        case 'f': fill = ReadFill(*shape); break;
        case 'o': ReadOutline(*shape); break;
        case 'p': m_r.Digit(); break;
        case 's': s = m_r.Int(); break;
        case 't': transform = ReadTransform(); break;
        case 'x': x = m_r.Int(); break;
        case 'y': y = m_r.Int(); break;
        default: m_r.SkipTagValue(); break;
        }
    }
    // Radii of 300 and 200 give the box (-300, -200, 300, 200). The transform follows, since it
    // has to act on these bounds.
    shape->SetBounds(CRect(ClampToInt(-(long long)x), ClampToInt(-(long long)y), x, y));
    shape->Transform(transform);
    // The end angle is counted back from the handle's maximum and the start angle directly, both
    // multiplied by ten: an e of 900 gives the maximum less 9000.
    shape->SetHandleValue(0, ClampToInt(shape->GetHandleMax(0) - 10LL * e));
    shape->SetHandleValue(1, ClampToInt(10LL * s));
    FitLegacyFillControls(*shape, fill);
    return CBaseDoPtr(shape.Get());
}

// This record has no tags: values follow in a fixed order, and the single Get calls step over the
// separators. Adding or dropping one would shift everything read after it.
CBaseDoPtr CLegacyParser::ReadPositionalText()
{
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    if (m_pRoot != nullptr)
        text->SetDocumentRoot(m_pRoot);
    CTextValues values;
    for (int i = 0; i < 3; ++i)
        m_r.Get();
    values.face = m_r.String().Left(31);
    values.charSet = 1;
    // A size of 12 becomes 2400.
    values.size = double(m_r.Real()) * 200;
    m_r.Get();
    const int style = m_r.Int();
    // Here bit 1 is bold and bit 2 italic, unlike the font record of the tagged text.
    values.bold = (style & 1) != 0;
    values.italic = (style & 2) != 0;
    m_r.Get();
    m_r.Get();
    const int align = m_r.Int();
    // Values other than 0 and 1 count as 2.
    values.align = align == 0 ? 0 : align == 1 ? 1 : 2;
    m_r.Get();
    const CPoint at = ReadPoint();
    const CFillPlacement fill = ReadFill(*text);
    ReadOutline(*text);
    const int p = m_r.Int();
    m_r.Get();
    const int q = m_r.Int();
    m_r.Get();
    Q2DLtGeneral transform = ReadTransform();
    m_r.Get();
    m_r.Digit();
    const CString characters = m_r.String();
    m_r.Get();
    // One check is enough for the whole sequence, and it stands before the text is laid out with
    // values that may be incomplete.
    if (m_r.Failed())
        return nullptr;
    values.absoluteLeading = false;
    // The leading is a percentage here: 120 becomes a ratio of 1.2.
    values.leading = q * 0.01;
    values.extraSpacing = p * 0.01;
    ApplyLegacyText(*text, characters, values.face, values.charSet, values.size, values.Style(), values.align,
                    values.absoluteLeading, values.leading, values.extraSpacing);
    // The text is moved to its point first and the record's transform is applied after that, so it
    // acts on the position too.
    Q2DLtGeneral place { Q2DLtTranslate(at.x, at.y) };
    place += transform;
    text->Transform(place);
    FitLegacyFillControls(*text, fill);
    return CBaseDoPtr(text.Get());
}

CBaseDoPtr CLegacyParser::ReadCurve()
{
    Kernel::CPtr<CPolyCurveDo> curve(new CPolyCurveDo);
    std::vector<BYTE> points, types;
    int n = 0;
    CFillPlacement fill;
    m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return nullptr;
        if (tag == '}')
            break;
        switch (tag) {
        case 'a': m_r.Int(); break;
        case 'f': fill = ReadFill(*curve); break;
        case 'o': ReadOutline(*curve); break;
        case 'p': {
            const int count = m_r.Int();
            // This leaves the switch only; the failure is found at the next tag and ends the
            // record.
            if (m_r.Failed())
                break;
            // Six bytes a point at least; more than that cannot be here.
            if (count < 0 || size_t(count) > m_r.Left() / 6)
                CLegacyTextReader::Error();
            n = count;
            // The coordinates of all points come first, followed by all the types, so the two
            // arrays are read one after the other. Both then hold n entries, which
            // BuildLegacyCurves relies on.
            ReadByteCount(points, 4, n);
            ReadByteCount(types, 2, n);
            break;
        }
        default: m_r.SkipTagValue(); break;
        }
    }
    Q2DPolyCurve* pCurves = curve->BeginCurveEdit();
    if (pCurves != nullptr && n > 0)
        BuildLegacyCurves(points, types, n, *pCurves);
    // Ends the edit even when there were no points, and comes before the fitting, which needs the
    // curve's bounds.
    curve->EndCurveEdit();
    FitLegacyFillControls(*curve, fill);
    return CBaseDoPtr(curve.Get());
}

CBaseDoPtr CLegacyParser::ReadGroup(int depth)
{
    m_r.Get();
    CBaseDoVector children;
    // The list reader checks the depth, so a group nested too deeply stops there before its
    // children are read.
    ReadObjectList(children, depth + 1);
    m_r.Expect('}');
    return CBaseDoPtr(new CGroupDo(children, CContainerDo::KindGroup));
}

CBaseDoPtr CLegacyParser::ReadCombination(int depth)
{
    Kernel::CPtr<CCombineDo> combination(new CCombineDo);
    CFillPlacement fill;
    m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return nullptr;
        if (tag == '}')
            break;
        switch (tag) {
        case 'a': m_r.Int(); break;
        case 'b': {
            CBaseDoVector parts;
            ReadObjectList(parts, depth + 1);
            // The parts may come before or after the fill in the record, which is why the fill is
            // fitted after the loop.
            for (const CBaseDoPtr& part : parts)
                combination->Add(part.Get());
            break;
        }
        case 'f': fill = ReadFill(*combination); break;
        case 'o': ReadOutline(*combination); break;
        default: m_r.SkipTagValue(); break;
        }
    }
    FitLegacyFillControls(*combination, fill);
    return CBaseDoPtr(combination.Get());
}

CBaseDoPtr CLegacyParser::ReadBitmap()
{
    std::vector<BYTE> header, bits;
    bool hasHeader = false, hasBits = false;
    std::optional<CRect> bounds;
    m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return nullptr;
        if (tag == '}')
            break;
        switch (tag) {
        case 'a': m_r.Int(); break;
        case 'b': {
            const int size = m_r.Int();
            if (m_r.Failed())
                break;
            ReadByteCount(bits, 1, size);
            hasBits = true;
            break;
        }
        case 'c': m_r.Short(); break;
        case 'd': bounds = ReadSpacedRect(); break;
        case 'h': {
            const int size = m_r.Int();
            if (m_r.Failed())
                break;
            ReadByteCount(header, 1, size);
            hasHeader = true;
            break;
        }
        case 'r': m_r.Unsigned(); break;
        case 's': ReadSpacedRect(); break;
        default: m_r.SkipTagValue(); break;
        }
    }
    // A picture without its header or bits, or one whose header asks for
    // more than its bits, is left out.
    if (!hasHeader || !hasBits)
        return nullptr;
    // A packed bitmap is its header directly followed by its bits, so the two separately stored
    // blocks are joined before loading.
    std::vector<BYTE> packed(header);
    packed.insert(packed.end(), bits.begin(), bits.end());
    CDIBitmap picture;
    if (!picture.LoadFromPacked(packed.data(), packed.size()))
        return nullptr;
    Kernel::CPtr<CBitmapDo> bitmap(new CBitmapDo);
    bitmap->SetPicture(picture, false);
    // Without a rectangle in the record, the object keeps the bounds it has after SetPicture.
    if (bounds)
        bitmap->SetBounds(*bounds);
    return CBaseDoPtr(bitmap.Get());
}

CBaseDoPtr CLegacyParser::ReadEnvelope(int depth)
{
    std::optional<CRect> bounds;
    std::vector<CPoint> points;
    std::vector<short> types;
    for (int i = 0; i < 3; ++i)
        m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return nullptr;
        if (tag == '}')
            break;
        switch (tag) {
        case 'b': bounds = ReadSpacedRect(); break;
        case 'd': m_r.Digit(); break;
        case 'p':
            m_r.Get();
            // A break in this loop leaves the point list, not the record; a failure is found at
            // the next tag of the outer loop.
            for (;;) {
                const char item = m_r.Get();
                if (m_r.Failed() || item == '}')
                    break;
                if (item == 'p') {
                    const int x = m_r.Int();
                    m_r.Expect(',');
                    const int y = m_r.Int();
                    if (m_r.Failed())
                        CLegacyTextReader::Error();
                    points.emplace_back(x, y);
                } else if (item == 'z') {
                    // Discards the points collected so far, so the ones that follow start a new
                    // outline.
                    points.clear();
                } else {
                    m_r.SkipTagValue();
                }
            }
            break;
        case 't':
            // A later type list replaces an earlier one, while point lists add up unless a 'z'
            // item clears them.
            types.clear();
            m_r.Expect('{');
            while (!m_r.Failed()) {
                const int next = m_r.Peek();
                if (next < 0 || next == '}')
                    break;
                types.push_back(m_r.Short());
            }
            m_r.Expect('}');
            break;
        default: m_r.SkipTagValue(); break;
        }
    }
    // Both counts must match exactly, because Set below takes kEnvelopePoints entries from each
    // array.
    if (points.size() != kEnvelopePoints || types.size() != kEnvelopePoints)
        CLegacyTextReader::Error();
    // The style and the children follow the tagged part's closing brace, and a further brace ends
    // the whole record.
    m_r.Get();
    const int style = m_r.Int();
    m_r.Get();
    CBaseDoVector children;
    ReadObjectList(children, depth + 1);
    m_r.Expect('}');

    CEnvelope old;
    // Bounds and points stay in the record's units here; ConvertOldEnvelope multiplies both by 50.
    old.SetBounds(bounds.value_or(CRect(0, 0, 0, 0)));
    auto* pOutline = new CCurve;
    pOutline->Set(points.data(), types.data(), kEnvelopePoints);
    CEnvelope::ConvertFrom25Points(*pOutline);
    old.GetCurves().Add(pOutline);
    try {
        old.BuildEdges();
    } catch (CException* e) {
        // The library's exceptions are thrown as pointers, so this one is deleted before the
        // failure is passed on as the parser's own error.
        e->Delete();
        CLegacyTextReader::Error();
    }
    const Kernel::CPtr<Q2DEnvelope> envelope = ConvertOldEnvelope(old);
    // The children first, so the envelope is fitted round them as a loaded
    // envelope object is.
    Kernel::CPtr<CEnvelopeDo> object(new CEnvelopeDo);
    for (const CBaseDoPtr& child : children)
        object->Add(child.Get());
    object->SetEnvelope(*envelope);
    object->SetStyleIndex(style);
    return CBaseDoPtr(object.Get());
}

CBaseDoPtr CLegacyParser::ReadQuickShape()
{
    // Stands in for the shape while the record is read: the real kind depends on group and index,
    // which may come after the fill and outline.
    Kernel::CPtr<CQsGroup1Do> holder(new CQsGroup1Do(0));
    std::vector<short> h;
    std::optional<CRect> bounds;
    Q2DLtGeneral transform;
    int group = 0, index = 0;
    CFillPlacement fill;
    m_r.Get();
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return nullptr;
        if (tag == '}')
            break;
        switch (tag) {
        case 'a': m_r.Int(); break;
        case 'c': m_r.Digit(); break;
        case 'f': fill = ReadFill(*holder); break;
        case 'g': group = m_r.Int(); break;
        case 'h': {
            const int count = m_r.Int();
            if (m_r.Failed())
                break;
            // Each entry takes ten characters at least.
            if (count < 0 || size_t(count) > m_r.Left() / 10)
                CLegacyTextReader::Error();
            // Two points of an entry are dropped and two short values kept, so entry k fills
            // places 2k and 2k + 1. The odd places used below are the entries' second values.
            for (int i = 0; i < count && !m_r.Failed(); ++i) {
                m_r.Get();
                ReadPoint();
                ReadPoint();
                h.push_back(m_r.Short());
                h.push_back(m_r.Short());
                m_r.Get();
            }
            break;
        }
        case 'o': ReadOutline(*holder); break;
        case 'p': index = m_r.Int(); break;
        case 'r': bounds = ReadSpacedRect(); break;
        case 't': transform = ReadTransform(); break;
        default: m_r.SkipTagValue(); break;
        }
    }
    // Handle values the record does not hold count as 0.
    const auto hv = [&](size_t i) { return i < h.size() ? int(h[i]) : 0; };
    struct Row {
        int kind;
        std::vector<std::pair<int, int>> handles;
    };
    // A kind of -1 means that no row matched the group and index.
    Row row { -1, {} };
    const auto set = [&](int kind, std::vector<std::pair<int, int>> handles) { row = Row { kind, std::move(handles) }; };
    // Each row turns a group and index into a shape kind and its handle values, rescaled where the
    // two shapes measure a handle differently.
    if (group == 0) {
        switch (index) {
        case 0: set(0, { { 0, hv(1) } }); break;
        case 1: set(1, { { 0, 10 * hv(1) }, { 1, 10 * hv(3) } }); break;
        case 2: set(3, { { 0, hv(1) }, { 1, hv(3) / 2 }, { 2, hv(5) } }); break;
        // A value of 4 gives 100 / 4 - 1 = 24; 0 or less takes 100, which also avoids dividing by
        // zero.
        case 3: set(12, { { 0, hv(2) - hv(3) }, { 1, hv(1) > 0 ? 100 / hv(1) - 1 : 100 } }); break;
        case 4: set(15, { { 0, hv(1) } }); break;
        // The first value shifts the third handle: with hv(1) = 1 and hv(5) = 30 the handles 0 and
        // 2 get 200 and 400.
        case 5: set(10, { { 0, 200 * hv(1) }, { 1, 10 * hv(3) }, { 2, 10 * hv(5) + 100 * hv(1) } }); break;
        case 6: set(5, { { 0, hv(1) }, { 1, hv(3) }, { 2, hv(5) }, { 3, 10 * hv(7) } }); break;
        case 7: set(6, { { 0, 10 * hv(1) }, { 1, hv(3) } }); break;
        default: break;
        }
    } else if (group == 1) {
        switch (index) {
        case 0:
        case 1: set(4, { { 0, hv(1) }, { 1, hv(3) / 2 }, { 2, hv(4) - hv(5) } }); break;
        case 3: set(20, { { 0, hv(1) } }); break;
        case 4: set(2, { { 0, hv(1) - 1 }, { 1, 10 * hv(3) } }); break;
        case 5: set(11, { { 0, hv(1) }, { 1, hv(3) } }); break;
        case 6: set(8, { { 0, hv(1) }, { 1, hv(3) }, { 2, hv(5) } }); break;
        case 7: set(16, { { 0, 2 * hv(1) } }); break;
        case 8: set(17, { { 0, hv(1) }, { 1, hv(3) }, { 2, hv(5) } }); break;
        case 9: set(18, { { 0, hv(1) }, { 1, hv(3) }, { 2, hv(5) } }); break;
        case 10: set(19, { { 0, hv(1) / 2 }, { 1, hv(3) / 2 }, { 2, hv(5) } }); break;
        // The two values are crossed over here: the first entry goes to handle 1, and it is set
        // before handle 0.
        case 11: set(14, { { 1, hv(1) }, { 0, hv(3) } }); break;
        case 12: set(7, { { 0, hv(1) }, { 1, hv(3) }, { 2, hv(5) } }); break;
        case 13: set(23, { { 0, hv(0) - hv(1) } }); break;
        case 14: set(9, { { 0, hv(1) } }); break;
        case 15: set(21, { { 0, hv(1) }, { 1, hv(3) } }); break;
        case 16: set(24, { { 0, hv(1) }, { 1, hv(3) } }); break;
        case 17: set(22, { { 0, 10 * hv(1) }, { 1, hv(3) } }); break;
        default: break;
        }
    } else if (group == 2 && index == 0) {
        set(13, { { 0, 10 * hv(1) } });
    }
    // An unknown shape ends the reading of the whole picture, unlike missing bounds, which cost
    // just this shape.
    if (row.kind < 0)
        CLegacyTextReader::Error();
    // A shape without its bounds has no place: it is left out.
    if (!bounds)
        return nullptr;
    Kernel::CPtr<CQsGroup1Do> shape(new CQsGroup1Do(row.kind));
    for (const auto& [handle, value] : row.handles)
        shape->SetHandleValue(handle, value);
    shape->SetBounds(*bounds);
    shape->Transform(transform);
    // Brings over the fill and outline gathered by the holder. It must come before the fitting,
    // which reads the fill from the shape itself.
    shape->CopyAttributes(holder.Get());
    FitLegacyFillControls(*shape, fill);
    return CBaseDoPtr(shape.Get());
}

CBaseDoPtr CLegacyParser::ReadTaggedText()
{
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    if (m_pRoot != nullptr)
        text->SetDocumentRoot(m_pRoot);
    CTextValues values;
    // Leading is absolute unless the record says otherwise.
    int leadingMode = 1, leading = 0, spacing = 0, kerning = 0, align = 0, escapement = 0;
    double size = 0;
    Q2DLtGeneral transform;
    CString characters;
    CFillPlacement fill;
    // No opening brace is stepped over before this loop, as the other tagged records do; a
    // character without a case of its own is simply passed.
    for (;;) {
        const char tag = m_r.Get();
        if (m_r.Failed())
            return nullptr;
        if (tag == '}')
            break;
        switch (tag) {
        case 'a': m_r.Int(); break;
        case 'f': fill = ReadFill(*text); break;
        case 'l': ReadOutline(*text); break;
        case 'r': m_r.Digit(); break;
        case 's':
            // The values after the font record have no tags; they are told apart by order alone,
            // with one character skipped between them.
            m_r.Get();
            ReadFontRecord(values, escapement);
            m_r.Get();
            align = m_r.Int();
            m_r.Get();
            leadingMode = m_r.Digit();
            m_r.Get();
            leading = m_r.Int();
            m_r.Get();
            spacing = m_r.Int();
            m_r.Get();
            kerning = m_r.Int();
            m_r.Get();
            size = m_r.Real();
            m_r.Get();
            break;
        case 't': transform = ReadTransform(); break;
        case 'x': characters = m_r.String(); break;
        default: break;  // the value is read as tags of its own
        }
    }
    // A size of 2.4 becomes 2400.
    values.size = size * 1000;
    values.align = align == 0 ? 0 : align == 1 ? 1 : 2;
    values.absoluteLeading = leadingMode != 0;
    // With mode 0 a leading of 120 is the ratio 1.2; otherwise it is the length 120.
    values.leading = leadingMode != 0 ? double(leading) : leading * 0.01;
    values.extraSpacing = spacing;
    (void)kerning;
    const double ascent = ApplyLegacyText(*text, characters, values.face, 0, values.size, values.Style(), values.align,
                                          values.absoluteLeading, values.leading, values.extraSpacing);
    // The shift by the returned ascent is added after the record's transform, so it is neither
    // turned nor scaled by it.
    transform += Q2DLtTranslate(0, -ascent);
    text->Transform(transform);
    FitLegacyFillControls(*text, fill);
    return CBaseDoPtr(text.Get());
}

CBaseDoPtr CLegacyParser::ReadObject(int kind, int depth)
{
    switch (kind) {
    case 0: return ReadRoundRect();
    case 1: return ReadEllipse();
    case 2: return ReadPositionalText();
    case 3:
    case 4: return ReadCurve();
    case 5: return ReadGroup(depth);
    case 6:
    case 7: return ReadCombination(depth);
    case 8: return ReadBitmap();
    case 9: return ReadEnvelope(depth);
    case 10: return ReadQuickShape();
    case 11: return ReadTaggedText();
    default: break;
    }
    // The list reader has already refused kinds outside 0 to 11. Error does not return, so the
    // function needs no value here.
    CLegacyTextReader::Error();
}

void CLegacyParser::ReadObjectList(CBaseDoVector& out, int depth)
{
    // Lists call themselves through groups, combinations and envelopes; the limit keeps a deeply
    // nested picture from using up the stack.
    if (depth > kMaxNesting)
        CLegacyTextReader::Error();
    m_r.Expect('{');
    int count = m_r.Int();
    // A negative count is treated as a failed read; the check after the loop then ends the
    // reading.
    if (m_r.Failed() || count < 0) {
        m_r.MarkFailed();
        count = 0;
    }
    for (int i = 0; i < count && !m_r.Failed(); ++i) {
        const int kind = m_r.Int();
        if (m_r.Failed())
            break;
        if (kind < 0 || kind > 11)
            CLegacyTextReader::Error();
        CBaseDoPtr object = ReadObject(kind, depth);
        // An object that was left out still counts towards the list's number, so the next kind is
        // read from the right place.
        if (object && !m_r.Failed())
            out.push_back(object);
    }
    // Failures noted quietly inside the objects become an error here, so a damaged object does not
    // leave a partly read list behind.
    if (m_r.Get() != '}' || m_r.Failed()) {
        m_r.MarkFailed();
        CLegacyTextReader::Error();
    }
}

void CLegacyParser::ReadBody(CLegacyPicture& picture)
{
    for (;;) {
        const char tag = m_r.Get();
        // A picture cut before its closing brace is not a picture.
        if (m_r.Failed())
            CLegacyTextReader::Error();
        if (tag == '}')
            return;
        switch (tag) {
        case 'm': {
            CRect margins;
            margins.left = m_r.Int();
            margins.top = m_r.Int();
            margins.right = m_r.Int();
            margins.bottom = m_r.Int();
            // Margins are taken over only when the four numbers were read.
            if (!m_r.Failed())
                picture.margins = margins;
            break;
        }
        case 'r':
            // Just the size of the rectangle is kept: its position is dropped. The differences are
            // made in long long, as opposite extremes would overflow.
            if (const std::optional<CRect> sheet = ReadSpacedRect())
                picture.sheet = CSize(ClampToInt((long long)sheet->right - sheet->left),
                                      ClampToInt((long long)sheet->bottom - sheet->top));
            break;
        case 'g': {
            bool present = false;
            std::vector<LONG> first;
            ReadIntList(first, true, present);
            if (m_r.Failed())
                break;
            // The first list holds the horizontal guides and the second the vertical ones. Both
            // are appended, so a repeated tag adds guides.
            picture.guides[0].insert(picture.guides[0].end(), first.begin(), first.end());
            std::vector<LONG> second;
            // Only a list that opens is read; anything else ends the guides.
            if (m_r.Peek() == '{') {
                ReadIntList(second, false, present);
                picture.guides[1].insert(picture.guides[1].end(), second.begin(), second.end());
            }
            break;
        }
        case 'o':
            ReadObjectList(picture.objects, 0);
            break;
        case 'z':
            break;
        default:
            m_r.SkipTagValue();
            break;
        }
    }
}

// The header: two characters, the format's name, a version of 1.0 to 4.0,
// the rest of the header's braces and one character.
double ReadLegacyHeader(CLegacyTextReader& reader)
{
    reader.Get();
    reader.Get();
    char magic[kMagicLength] = {};
    for (size_t i = 0; i < kMagicLength; ++i)
        magic[i] = reader.Raw();
    // A wrong name gives -1 instead of an error, so that a caller can use this to ask whether the
    // data is such a picture.
    if (reader.Failed() || std::memcmp(magic, kMagic, kMagicLength) != 0)
        return -1;
    const float version = reader.Real();
    // Written as a negated range test so that a value that is not a number is refused too.
    if (reader.Failed() || !(version >= 1.0f && version <= 4.0f))
        return -1;
    reader.SkipBraced();
    reader.Get();
    if (reader.Failed())
        return -1;
    // Recorded after the last check, so a header that breaks off later does not change it.
    g_legacyVersion = version;
    return version;
}

} // namespace

float GetLegacyVersion()
{
    return g_legacyVersion;
}

double ParseLegacyPicture(const BYTE* pBytes, size_t nBytes, CLegacyPicture* pPicture, Story::CRoot* pRoot)
{
    CLegacyTextReader reader(pBytes, nBytes);
    const double version = ReadLegacyHeader(reader);
    // Without a picture to fill, the call checks the header and reports its version.
    if (version < 0 || pPicture == nullptr)
        return version;
    pPicture->version = version;
    CLegacyParser parser(reader, pRoot);
    parser.ReadBody(*pPicture);
    return version;
}

double ReadLegacyContents(CVectrineDoc* pDoc, const BYTE* pBytes, size_t nBytes)
{
    if (pDoc == nullptr)
        return ParseLegacyPicture(pBytes, nBytes, nullptr, nullptr);
    CVnDocModel fresh(QuarnUiGdi::DocModel::TypeDrawing);
    fresh.SetDefaults();
    // The document is emptied before the picture is parsed, because text objects are bound to its
    // story root while they are read. A return of -1 from the parsing below therefore leaves an
    // empty document with default settings.
    pDoc->ResetDocument(fresh);
    CLegacyPicture picture;
    const double version = ParseLegacyPicture(pBytes, nBytes, &picture, &pDoc->GetStoryRoot());
    if (version < 0)
        return version;

    // The settings are changed on a copy and handed over in one step by SetDocModel.
    std::unique_ptr<QuarnUiGdi::CDocModel> model(pDoc->GetDocModel().CreateCopy());
    if (picture.margins)
        model->SetMargins(*picture.margins);
    if (picture.sheet) {
        model->SetDocSheetSize(*picture.sheet);
        // The first version kept no sheet of its own: the paper is the sheet.
        if (version < 1.1) {
            // The version was read as a float; 1.1 widened to double is slightly above 1.1, so
            // such a picture does not come here. The paper is measured at 12 units and scaled by
            // 1000 / 12, so 120 becomes 10000.
            const CSize paper = QCPrinter::GetPaperSizeFor(pDoc->GetDocModel().GetPaperCode(), 12.0);
            if (paper.cx > 0 && paper.cy > 0)
                model->SetDocSheetSize(CSize(::MulDiv(paper.cx, 1000, 12), ::MulDiv(paper.cy, 1000, 12)));
            else
                model->SetDocSheetSize(pDoc->GetDocModel().GetDocSheetSize());
        }
    }
    pDoc->SetDocModel(*model);
    // Fetched after the settings are in place. Guides and objects are added to this first spread.
    CSpread* pSpread = pDoc->GetSpread(0);
    if (pSpread == nullptr)
        CLegacyTextReader::Error();
    for (LONG guide : picture.guides[0])
        pSpread->GetHorizontalGuides().Add(guide);
    for (LONG guide : picture.guides[1])
        pSpread->GetVerticalGuides().Add(guide);
    // Objects are added in record order.
    for (const CBaseDoPtr& object : picture.objects)
        pSpread->AddObject(object.Get());
    return version;
}

double ReadLegacyContents(CVectrineDoc* pDoc, CKStorage& storage)
{
    COleStreamFile* pFile = storage.OpenStreamFile(L"CONTENTS", CKStorage::modeOpen);
    // A storage without this stream gives the same -1 as a stream with an unknown header.
    if (pFile == nullptr)
        return -1;
    std::vector<BYTE> bytes;
    try {
        const ULONGLONG length = pFile->GetLength();
        // The whole stream is the picture; a stream of gigabytes is none.
        if (length > 0x7FFFFFFF)
            CLegacyTextReader::Error();
        bytes.assign(size_t(length), 0);
        size_t read = 0;
        // Read may return less than asked for, so it is repeated until the buffer is full or
        // nothing more comes. The buffer is then cut to what arrived.
        while (read < bytes.size()) {
            const UINT n = pFile->Read(bytes.data() + read, static_cast<UINT>(bytes.size() - read));
            if (n == 0)
                break;
            read += n;
        }
        bytes.resize(read);
    } catch (...) {
        // Abort closes the stream without throwing, so the first exception is the one passed on.
        pFile->Abort();
        delete pFile;
        throw;
    }
    // The stream is closed before parsing starts, so an error in the picture cannot leave it open.
    pFile->Abort();
    delete pFile;
    return ReadLegacyContents(pDoc, bytes.data(), bytes.size());
}
