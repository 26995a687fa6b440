// Random names, links and texts through the web page writer, read back by
// libxml2's HTML parser: the page keeps its elements, and every value comes
// back whole in its own attribute (less what a page cannot carry at all).
#include "importexport/web/HTMLPage.h"
#include "model/document/Spread.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"
#include "model/web/HTMLGenerator.h"

#include <Kernel/Ptr.h>
#include <Q2DCurve.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Any code point the bytes spell, surrogates and all: lead bytes take
// their continuation bytes unchecked.
CString Decode(const uint8_t* p, size_t n)
{
    CString text;
    for (size_t i = 0; i < n;) {
        unsigned int c = p[i++];
        // The lead byte alone decides how many bytes follow. A stray continuation byte counts as a
        // whole character, so 0x80 on its own gives U+0080.
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The mask strips the length bits from the lead byte. E2 82 AC starts as 0x2, becomes 0x82
        // after the second byte and 0x20AC after the third.
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0xFF;
        // Input that ends inside a sequence gives a character made of the bits read so far; the
        // test on i keeps the read within the field.
        for (; more > 0 && i < n; --more)
            c = (c << 6) | (p[i++] & 0x3F);
        // Values are not checked here: ED A0 80 gives the surrogate U+D800 and F7 BF BF BF gives
        // 0x1FFFFF. Carried and FileNameBytes leave such values out of what they expect.
        text += static_cast<wchar_t>(c);
    }
    return text;
}

// Encodes any value it is given, so callers must first drop surrogates and anything above
// 0x10FFFF. For example, 0x20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, unsigned int c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What a page's attribute can carry: no control characters but tab, line
// feed and carriage return, no surrogates, no noncharacters.
std::string Carried(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned int c = static_cast<unsigned int>(text[i]);
        const bool control = (c < 0x20 && c != 9 && c != 10 && c != 13) || (c >= 0x7F && c <= 0x9F);
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        // The mask finds the last two code points of every plane at once: 0xFFFE, 0xFFFF, 0x1FFFE,
        // 0x1FFFF and so on.
        const bool nonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
        if (!control && !surrogate && !nonCharacter && c <= 0x10FFFF)
            AppendUtf8(out, c);
    }
    return out;
}

// A file name's address decoded: every code point a file name can hold
// but surrogates comes back.
std::string Unescaped(const std::string& address)
{
    std::string out;
    for (size_t i = 0; i < address.size(); ++i) {
        // An escape needs two characters after the percent sign, so one nearer the end is copied
        // as it stands. "%41" passes the test with 0 + 2 < 3 and gives "A". Two characters that
        // are no number, such as "zz", make stoi throw, and as nothing here catches that, the run
        // ends as it does for a failed check.
        if (address[i] == '%' && i + 2 < address.size()) {
            out += static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += address[i];
        }
    }
    return out;
}

// Gives the bytes that Unescaped should return for the same name. Unlike Carried it keeps control
// characters and noncharacters, because percent escapes can carry them through a page.
std::string FileNameBytes(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned int c = static_cast<unsigned int>(text[i]);
        if (!(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF)
            AppendUtf8(out, c);
    }
    return out;
}

// One start tag as the parser understood it. An attribute without a value is stored as an empty
// string, so it looks the same as one written with empty quotes.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

std::vector<Element> Parse(const std::string& page)
{
    std::vector<Element> elements;
    // The HTML parser repairs bad markup instead of refusing it, so text that escapes from its
    // attribute shows up as extra elements or altered values, which the checks in the fuzz entry
    // look for. A null document is therefore treated as a failure of its own.
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (doc == nullptr)
        __builtin_trap();
    // The lambda receives itself as an argument because it cannot name itself while being defined.
    // Siblings are handled by the loop and children by recursion after their parent is stored, so
    // the elements come out in document order, and the matching by position further down depends
    // on that.
    auto walk = [&](auto&& self, xmlNodePtr node) -> void {
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_ELEMENT_NODE) {
                Element e { reinterpret_cast<const char*>(node->name), {} };
                for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next) {
                    // The returned string is a new copy with entities replaced by their
                    // characters, and it is null for an attribute without content. It has to be
                    // released with xmlFree once it has been copied into the map.
                    xmlChar* value = xmlNodeListGetString(doc, a->children, 1);
                    e.attributes[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
                    xmlFree(value);
                }
                elements.push_back(e);
            }
            self(self, node->children);
        }
    };
    walk(walk, xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return elements;
}

void Expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// A missing attribute fails just as a wrong value does.
void ExpectAttribute(const Element& e, const char* name, const std::string& value)
{
    const auto found = e.attributes.find(name);
    Expect(found != e.attributes.end() && found->second == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and shared by all later ones. The extra reference is never
    // released, so the spread lives as long as the process; the layout, slices and hotspot are
    // made anew for each input.
    static CSpread* pSpread = [] {
        xmlInitParser();
        auto* p = new CSpread;
        p->AddRef();
        p->AddPage(new CPage(CRect(0, 0, 800, 400)));
        p->AddRolloverLayer(CSpread::RolloverOver);
        p->AddRolloverLayer(CSpread::RolloverDown);
        return p;
    }();
    // Fields split at zero bytes: base name, two links and texts for the
    // slices, a link and a text for the hotspot; the last byte picks states.
    std::vector<CString> fields;
    size_t start = 0;
    // The loop runs on to i == size so that the last field is closed without a zero byte after it:
    // "ab", zero, "c" gives two fields. It stops after seven fields, and whatever follows the
    // seventh is not decoded.
    for (size_t i = 0; i <= size && fields.size() < 7; ++i)
        if (i == size || data[i] == 0) {
            fields.push_back(Decode(data + start, i - start));
            start = i + 1;
        }
    // Short input is padded with empty strings, so indexes 0 to 6 are valid below.
    fields.resize(7);
    // The last byte serves twice: it picks the states and may also be part of a field's text.
    const int pick = size > 0 ? data[size - 1] : 0;

    CHTMLGenerator layout;
    layout.SetArea(CRect(0, 0, 800, 400));
    layout.SetBaseName(fields[0]);
    layout.SetExtension(L"png");
    // The slices leave the lower right quarter of the area uncovered. The hotspot below spans 100
    // to 500 across and 100 to 300 down, so it overlaps both slices and that quarter.
    const CRect rects[] = { CRect(0, 0, 400, 400), CRect(400, 0, 800, 200) };
    for (int s = 0; s < 2; ++s) {
        Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(rects[s]);
        // Bit 0 is always set, and three bits of pick fill bits 1 to 3: its bits 0 to 2 for the
        // first slice, 3 to 5 for the second. A pick of 0x2A gives 1 | 2 << 1 = 5 and then 1 | 5
        // << 1 = 11.
        slice->SetRolloverStates(1 | ((pick >> (s * 3)) & 7) << 1);
        // Bit 6 of pick decides for the first slice and bit 7 for the second, as s + 1 is the mask
        // 1 and then 2.
        slice->SetInitialState(((pick >> 6) & (s + 1)) != 0);
        slice->SetURL(fields[1 + s * 2]);
        slice->SetText(fields[2 + s * 2]);
        layout.AddSlice(pSpread, slice.Get());
    }
    Q2DCurve outline;
    outline.AddRect(CRect(100, 100, 500, 300));
    Kernel::CPtr<CImageMapDo> hotspot = new CImageMapDo(outline);
    hotspot->SetURL(fields[5]);
    hotspot->SetText(fields[6]);
    layout.AddHotspot(hotspot.Get());
    layout.BuildLayout(80, 40);

    const std::vector<Element> elements = Parse(CHTMLPage(layout).GetBytes());
    // The only tags accepted. Any other means that a field's text was read as markup.
    static const std::set<std::string> kinds = { "html", "head", "meta", "title", "script", "body",
                                                 "table", "tr", "td", "img", "a", "map", "area" };
    std::vector<const Element*> cells, anchors, areas, maps;
    for (const Element& e : elements) {
        Expect(kinds.count(e.name) == 1);
        if (e.name == "img" && e.attributes.count("name"))
            cells.push_back(&e);
        else if (e.name == "a")
            anchors.push_back(&e);
        else if (e.name == "area")
            areas.push_back(&e);
        else if (e.name == "map")
            maps.push_back(&e);
    }
    // This check must come before the loop below, which indexes the image elements by cell number.
    Expect(static_cast<int>(cells.size()) == layout.GetCellCount());
    Expect(static_cast<int>(maps.size()) == layout.GetMapCount());
    // Positions of the next anchor and area not yet matched. Each expected one moves its position
    // on, and the comparisons with the list sizes after the loops catch any that are left over.
    size_t anchor = 0, area = 0;
    for (int i = 0; i < layout.GetCellCount(); ++i) {
        const CHTMLGenerator::CHTMLSlice& cell = layout.GetCell(i);
        const Element& img = *cells[static_cast<size_t>(i)];
        ExpectAttribute(img, "name", Carried(cell.name));
        Expect(Unescaped(img.attributes.at("src")) == FileNameBytes(cell.src));
        if (!cell.hasMap && !cell.alt.IsEmpty()) {
            ExpectAttribute(img, "alt", Carried(cell.alt));
            ExpectAttribute(img, "title", Carried(cell.alt));
        }
        // An anchor is expected for a cell without a map that has a link or a rollover list; "#"
        // stands in when there is no link. The test is on the raw link, so one holding only U+0001
        // is not empty and must come back as an empty href, not as "#".
        if (!cell.hasMap && (!cell.href.IsEmpty() || cell.overList.HasItems() || cell.downList.HasItems())) {
            Expect(anchor < anchors.size());
            ExpectAttribute(*anchors[anchor++], "href", cell.href.IsEmpty() ? std::string("#") : Carried(cell.href));
        }
    }
    Expect(anchor == anchors.size());
    // Areas are matched in the order of the maps and of the areas within each, so the page has to
    // write them in that same order.
    for (int m = 0; m < layout.GetMapCount(); ++m)
        for (const CHTMLGenerator::CHTMLMapArea& a : layout.GetMap(m).areas) {
            Expect(area < areas.size());
            const Element& e = *areas[area++];
            ExpectAttribute(e, "href", a.href.IsEmpty() ? std::string("#") : Carried(a.href));
            if (!a.alt.IsEmpty())
                ExpectAttribute(e, "alt", Carried(a.alt));
        }
    Expect(area == areas.size());
    return 0;
}
