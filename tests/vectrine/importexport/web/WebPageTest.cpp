// The web page export: a drawing with two slices, rollovers and a
// navigation bar written as cell images, page and spacer, the page matching
// a fixture written by hand; a one-cell page; hostile names, links and texts
// read back exactly by libxml2's HTML parser and by the script engine; the
// page's scripts swapping images as a browser would run them; and a page
// that cannot be put in place leaving nothing behind.
#include "../../model/CoreTestSupport.h"
#include "../../model/objects/ObjectsTestSupport.h"

#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/web/HTMLPage.h"
#include "importexport/web/WebExport.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"
#include "model/units/Measure.h"
#include "model/web/HTMLGenerator.h"

#include <TestSupport/Programs.h>

#include <QCoreApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using TestSupport::RunProgram;
namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as they are in the file. A file that cannot be opened reads as an
// empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The length is passed along, so the text is not cut at an embedded null.
std::string Utf8(const CString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// What xmllint says of the page as HTML (nothing when it is clean).
std::string XmllintReport(const fs::path& page)
{
    std::string out;
    // The shell takes the first argument after its script as $0. In quotes, a path with spaces,
    // quotes or ampersands arrives whole and is not read as shell text.
    const int status = RunProgram({ "sh", "-c", "xmllint --html --noout \"$0\" 2>&1", page.string() }, &out);
    // Without this, a failure that prints nothing would look like a clean page.
    if (status != 0)
        out += "\n(exit " + std::to_string(status) + ")";
    return out;
}

// One element of the parsed page: its name and attributes.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // script elements
};

// Elements come in document order, a parent before its children, and the tests index into that
// order. A page that cannot be read gives an empty list.
std::vector<Element> ParseElements(const fs::path& page)
{
    std::vector<Element> elements;
    // The parser keeps quiet about errors, as XmllintReport is what checks for them, and may not
    // fetch anything from the network.
    htmlDocPtr doc = htmlReadFile(page.string().c_str(), nullptr, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (doc == nullptr)
        return elements;
    // A lambda cannot name itself, so it is handed to itself as self. The loop goes along siblings
    // and the recursion goes down to children.
    auto walk = [&](auto&& self, xmlNodePtr node) -> void {
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_ELEMENT_NODE) {
                Element e;
                e.name = reinterpret_cast<const char*>(node->name);
                for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next) {
                    // The last argument has entities replaced by their characters, so the stored
                    // value is what a browser would see. An empty attribute can come back as null
                    // and is stored as an empty string.
                    xmlChar* value = xmlNodeListGetString(doc, a->children, 1);
                    e.attributes[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
                    xmlFree(value);
                }
                if (e.name == "script") {
                    xmlChar* content = xmlNodeGetContent(node);
                    e.text = content ? reinterpret_cast<const char*>(content) : "";
                    xmlFree(content);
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

// The pointers lead into the given vector, so it must stay alive and unchanged while they are
// used. Passing a temporary would leave them dangling.
std::vector<const Element*> Named(const std::vector<Element>& elements, const std::string& name)
{
    std::vector<const Element*> found;
    for (const Element& e : elements)
        if (e.name == name)
            found.push_back(&e);
    return found;
}

QJSEngine& Engine()
{
    // The script engine needs an application object. The application keeps references to argc and
    // argv, so these are static as well.
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "test_web_export";
        static char* argv[] = { name, nullptr };
        static QCoreApplication app(argc, argv);
    }
    // One engine serves the whole test program, so global variables of one script are still there
    // for the next. Some tests use this, others have to define their globals afresh.
    static QJSEngine engine;
    return engine;
}

// Runs an event handler or the table script with a recording
// Quarn_navBar; answers each call's arguments, file names decoded.
std::vector<std::vector<std::string>> NavBarCalls(const std::string& script, bool callLoadInit)
{
    // The opening lines replace what a browser would supply and start with an empty list of calls,
    // so nothing is left from an earlier script. Numbers are recorded as text, which is why a
    // final 1 is expected as "1". The table script only defines Quarn_LoadInit, so callLoadInit
    // adds the call that a page load would make.
    QJSEngine& engine = Engine();
    const QJSValue result = engine.evaluate(QString::fromStdString(
        "var calls = []; var document = { images: true };"
        "function Image(w, h) { this.width = w; this.height = h; }"
        "var Quarn_HookLoad = false;"
        "function Quarn_navBar() { var a = []; for (var i = 0; i < arguments.length; i++)"
        " a.push(typeof arguments[i] == 'string' ? decodeURIComponent(arguments[i]) : String(arguments[i]));"
        " calls.push(a); }\n" + script + (callLoadInit ? "\nQuarn_LoadInit();" : "")));
    EXPECT_FALSE(result.isError()) << result.toString().toStdString() << "\n" << script;
    std::vector<std::vector<std::string>> calls;
    // A var at the top level of a script becomes a property of the global object, which is how the
    // list is reached here.
    const QJSValue list = engine.globalObject().property("calls");
    for (int i = 0; i < list.property("length").toInt(); ++i) {
        std::vector<std::string> args;
        const QJSValue call = list.property(i);
        for (int j = 0; j < call.property("length").toInt(); ++j)
            args.push_back(call.property(j).toString().toStdString());
        calls.push_back(args);
    }
    return calls;
}

class WebPageTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ResetUnitsModule();
        SetUnitsPerInch(72000);
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        // The sheet is two inches by one: 192 by 96 pixels at 96 dots an inch, 144 by 72 at 72.
        model.SetDocSheetSize(CSize(2 * 72000, 72000));
        model.SetMargins(CRect(0, 0, 0, 0));
        m_doc.SetDocModel(model);
        fs::create_directories(Out());
        // The installation's raster export filter.
        GetRegistryKey(REGKEY_MACHINE_PRODUCT)->SetString(L"GraphicExportFilters", L"Portable Network Graphics", L"L,-,PNG,75,0,R");
    }
    void TearDown() override
    {
        // The registry is dropped with the settings that this test wrote, so the next test does
        // not go on with it.
        DestroyFilterRegistry();
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    fs::path Out() const { return GetSandbox().Root() / "out"; }
    CSpread& Spread() { return *m_doc.GetSpread(0); }

    // The states are a sum of rollover bits, with 1 for the normal state. The slice is handed to
    // the spread, and callers do not delete the returned pointer.
    CImageSliceDo* AddSlice(const CRect& rect, int states, bool down, const wchar_t* href, const wchar_t* alt)
    {
        auto* pSlice = new CImageSliceDo(rect);
        pSlice->SetRolloverStates(states);
        pSlice->SetInitialState(down);
        pSlice->SetURL(href);
        pSlice->SetText(alt);
        Spread().AddObject(pSlice);
        return pSlice;
    }

    static CExportOptions PngOptions()
    {
        CExportOptions options;
        options.m_nBitDepth = 24;
        options.m_nResolution = 96;
        // Looked up by file extension, so this depends on the PNG filter entry that SetUp writes.
        options.m_nFilterIndex = GetFilterRegistry().FindExportFilter(L"x.png", false);
        options.m_nFormat = CFilterRegistry::TypePng;
        options.m_bImageSlices = 1;
        options.m_bImageMaps = 1;
        options.m_bHtmlPage = 1;
        return options;
    }

    // The exit status is not looked at: a failed run shows as text that differs from the expected
    // one.
    std::string Identify(const std::string& format, const fs::path& file)
    {
        std::string out;
        RunProgram({ "identify", "-format", format, file.string() }, &out);
        return out;
    }

    CVectrineDoc m_doc;
};

} // namespace

TEST_F(WebPageTest, TwoSlicesWithRolloversAndANavigationBarMatchTheFixture)
{
    const int over = CSpread::RolloverOver, down = CSpread::RolloverDown;
    // The rollover layers must exist before the objects below can be put on them.
    Spread().AddRolloverLayer(over);
    Spread().AddRolloverLayer(down);
    // Something different to see in each state.
    Spread().AddObject(ObjectsTest::MakeRect(CRect(10000, 10000, 134000, 62000)).Get(), Spread().GetLayer(0));
    // This square lies inside the one on the drawing's own layer and has another colour, so
    // showing the over layer changes both cells.
    Kernel::CPtr<CPolyCurveDo> lit = ObjectsTest::MakeRect(CRect(20000, 20000, 124000, 52000));
    lit->SetFill(QuarnGDI::CFillSolid(RGB(20, 200, 20)), false, true);
    Spread().AddObject(lit.Get(), Spread().GetRolloverLayer(over));
    // It starts at 90000, right of the border between the slices at 72000, so it alters the second
    // cell only.
    Spread().AddObject(ObjectsTest::MakeRect(CRect(90000, 0, 144000, 72000)).Get(), Spread().GetRolloverLayer(down));
    // The two slices split the sheet in half without a gap. Each is 72000 units a side, which at
    // 96 dots an inch makes a picture of 96 by 96 pixels.
    AddSlice(CRect(0, 0, 72000, 72000), 1 | over, false, L"a.html", L"First");
    AddSlice(CRect(72000, 0, 144000, 72000), 1 | over | down, true, L"b.html", L"");
    // Kept to show that drawing the separate states leaves the layer's flags unchanged afterwards.
    const int layerFlags = Spread().GetRolloverLayer(over)->GetFlags();

    const WebExportResult result = WriteWebExport(&m_doc, 0, PngOptions(), Win(Out() / "page.png"));
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.cells, 2);
    EXPECT_EQ(result.images, 5) << "two cells, both with over, the second with down";
    EXPECT_TRUE(result.pageWritten);
    EXPECT_TRUE(result.shimWritten);
    EXPECT_EQ(Spread().GetRolloverLayer(over)->GetFlags(), layerFlags) << "the rollover layers are as they were";
    EXPECT_EQ(Spread().GetCurrentLayer(), Spread().GetRolloverLayer(down));

    // Byte for byte, with CR LF line ends.
    std::string expected = ReadBytes(fs::path(VN_TEST_DATA_DIR) / "two-slices.html");
    // The search goes on two characters further, past the CR LF just put in. One step less would
    // find the same line feed again and never end.
    for (size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
        expected.replace(at, 1, "\r\n");
    EXPECT_EQ(ReadBytes(Out() / "page.html"), expected);
    EXPECT_EQ(XmllintReport(Out() / "page.html"), "");

    // Every picture the page names is there, at its cell's size.
    std::set<std::string> sources;
    // Kept in a variable because Named answers pointers into it.
    const auto parsed = ParseElements(Out() / "page.html");
    for (const Element* img : Named(parsed, "img"))
        sources.insert(img->attributes.at("src"));
    // Only the normal pictures and the spacer stand in img elements. The over and down pictures
    // are not among them, so their files are checked by name below.
    EXPECT_EQ(sources, (std::set<std::string> { "page_00.png", "page_01.png", "shim.gif" }));
    for (const char* file : { "page_00.png", "page_00_h.png", "page_01.png", "page_01_h.png", "page_01_d.png" }) {
        ASSERT_TRUE(fs::exists(Out() / file)) << file;
        EXPECT_EQ(Identify("%m %w %h", Out() / file), "PNG 96 96") << file;
    }
    EXPECT_FALSE(fs::exists(Out() / "page_00_d.png")) << "the first slice has no down state";
    // The states were drawn with their own layers.
    auto mean = [&](const char* file) { return std::atof(Identify("%[fx:mean]", Out() / file).c_str()); };
    // The mean brightness runs from 0 to 1, so 0.05 is a clear difference, not a rounding effect.
    EXPECT_GT(std::abs(mean("page_00.png") - mean("page_00_h.png")), 0.05);
    EXPECT_GT(std::abs(mean("page_01.png") - mean("page_01_d.png")), 0.05);
    // The square on the drawing's layer runs from 10000 to 134000, which is 62000 units on either
    // side of the border at 72000. Both normal pictures are therefore covered equally.
    EXPECT_NEAR(mean("page_00.png"), mean("page_01.png"), 0.001) << "the normal state is symmetric";
    EXPECT_LT(mean("page_00.png"), 0.9) << "the drawing's own layer shows in the normal state";
    // Copies for looking at by eye. The sandbox folder is not used for this, and copies of an
    // earlier run are replaced.
    for (const char* file : { "page_00.png", "page_00_h.png", "page_01.png", "page_01_h.png", "page_01_d.png" })
        fs::copy_file(Out() / file, fs::path(VN_TEST_OUTPUT) / (std::string("web-slice-") + file), fs::copy_options::overwrite_existing);

    const std::string shim = ReadBytes(Out() / "shim.gif");
    const unsigned char gif[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                                  0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x14, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                                  0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B };
    // The size is given because the bytes contain zeros, at which a plain C string would end.
    EXPECT_EQ(shim, std::string(reinterpret_cast<const char*>(gif), sizeof gif));
    EXPECT_EQ(Identify("%m %w %h", Out() / "shim.gif"), "GIF 1 1");
    // Nothing half-written is left beside them.
    for (const fs::directory_entry& entry : fs::directory_iterator(Out()))
        EXPECT_TRUE(entry.path().extension() == ".png" || entry.path().extension() == ".gif" || entry.path().extension() == ".html")
            << entry.path();
}

// With no slice there is nothing to divide the sheet, so it stays a single picture and needs
// neither spacer nor rollover script. The picture is then called single.png, without the cell
// number that the sliced export adds.
TEST_F(WebPageTest, OneCellIsAPlainImageWithoutTableOrScript)
{
    Spread().AddObject(ObjectsTest::MakeRect(CRect(10000, 10000, 60000, 60000)).Get());
    CExportOptions options = PngOptions();
    options.m_nResolution = 72;
    const WebExportResult result = WriteWebExport(&m_doc, 0, options, Win(Out() / "single.png"));
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.images, 1);
    EXPECT_FALSE(result.shimWritten);
    EXPECT_EQ(Identify("%w %h", Out() / "single.png"), "144 72") << "the picture keeps the target's own name";
    EXPECT_FALSE(fs::exists(Out() / "shim.gif"));
    const std::string page = ReadBytes(Out() / "single.html");
    // The match includes the line ends around the element, so it also shows that nothing wraps the
    // image.
    EXPECT_NE(page.find("\r\n<img name=\"single\" src=\"single.png\" width=\"144\" height=\"72\" border=\"0\">\r\n\r\n"
                        "<!-- Stop copying the HTML"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<table"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(XmllintReport(Out() / "single.html"), "");
}

// No picture is made here: the page takes its name, its image name and the address from the given
// path, and the size from the two numbers.
TEST_F(WebPageTest, AnAnimationsPageShowsItsOnePicture)
{
    ASSERT_TRUE(WriteAnimationWebPage(Win(Out() / "anim.gif"), 120, 80));
    const std::string page = ReadBytes(Out() / "anim.html");
    EXPECT_NE(page.find("\r\n<img name=\"anim\" src=\"anim.gif\" width=\"120\" height=\"80\" border=\"0\">\r\n"), std::string::npos)
        << page;
    EXPECT_EQ(XmllintReport(Out() / "anim.html"), "");
}

TEST_F(WebPageTest, HostileNamesLinksAndTextsComeBackExactly)
{
    // Each piece could end or change the place it is written to: quotes an attribute or a script
    // string, the ready-made entity a careless decoding, backslashes and the line break a script
    // string, the closing tag and the comment start a script element. The last words cannot be
    // written in a Western code page.
    const CString hostile = L"q\"uote 'apos' <b>&amp; \\back\\slash\r\nline</script><!-- 名前 Ωμέγα";
    const CString link = L"http://example.org/?a=1&b='2'\"></a><script>alert(1)</script>";
    // What a file name can hold.
    const CString baseName = L"P&' x#%;名前";
    Spread().AddRolloverLayer(CSpread::RolloverOver);
    Spread().AddRolloverLayer(CSpread::RolloverDown);
    const int all = CSpread::RolloverNormal | CSpread::RolloverOver | CSpread::RolloverDown;
    // The area, names, slices and hotspot all have to be given before BuildLayout. The cells and
    // maps are read only after it.
    CHTMLGenerator layout;
    layout.SetArea(CRect(0, 0, 800, 400));
    layout.SetFolder(Win(Out()));
    layout.SetBaseName(baseName);
    layout.SetExtension(L"png");
    Kernel::CPtr<CImageSliceDo> first = new CImageSliceDo(CRect(0, 0, 400, 400));
    first->SetRolloverStates(all);
    first->SetInitialState(true);
    first->SetURL(link);
    first->SetText(hostile);
    Kernel::CPtr<CImageSliceDo> second = new CImageSliceDo(CRect(400, 0, 800, 200));
    second->SetRolloverStates(CSpread::RolloverNormal | CSpread::RolloverOver);
    second->SetURL(hostile);
    second->SetText(link);
    layout.AddSlice(&Spread(), first.Get());
    layout.AddSlice(&Spread(), second.Get());
    // The hotspot lies wholly inside the first slice, so the first cell gets an image map and the
    // second none.
    Q2DCurve outline;
    outline.AddRect(CRect(100, 100, 300, 300));
    Kernel::CPtr<CImageMapDo> hotspot = new CImageMapDo(outline);
    hotspot->SetURL(link + L"#spot");
    hotspot->SetText(hostile + L" spot");
    layout.AddHotspot(hotspot.Get());
    // The area of 800 by 400 units becomes 80 by 40 pixels, ten units to a pixel.
    layout.BuildLayout(80, 40);
    // The slices cover the left half and the upper right quarter. The third cell is the lower
    // right quarter, which belongs to no slice.
    ASSERT_EQ(layout.GetCellCount(), 3);
    ASSERT_EQ(layout.GetMapCount(), 1);

    const CHTMLPage page(layout);
    ASSERT_TRUE(page.WritePage());
    const fs::path file = Out() / (Utf8(baseName) + ".html");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(XmllintReport(file), "");

    const std::vector<Element> elements = ParseElements(file);
    // The table's cells: names, sources, texts; the first cell's link is in
    // its map's rectangle.
    std::vector<const Element*> images;
    // Only images with a name are the cells' own, which leaves out any others the table may hold.
    for (const Element* img : Named(elements, "img"))
        if (img->attributes.count("name"))
            images.push_back(img);
    ASSERT_EQ(images.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CHTMLGenerator::CHTMLSlice& cell = layout.GetCell(i);
        const auto& attributes = images[size_t(i)]->attributes;
        EXPECT_EQ(attributes.at("name"), Utf8(cell.name));
        const QString src = QString::fromStdString(attributes.at("src"));
        EXPECT_EQ(QUrl::fromPercentEncoding(src.toUtf8()).toStdString(), Utf8(cell.src)) << "the address names the file";
        // A cell with a map carries its text on the map's areas instead, and a cell without text
        // gets no alt at all. Of the three cells only the second has one.
        EXPECT_EQ(attributes.count("alt"), cell.hasMap || cell.alt.IsEmpty() ? 0u : 1u);
        if (attributes.count("alt")) {
            EXPECT_EQ(attributes.at("alt"), Utf8(cell.alt));
            EXPECT_EQ(attributes.at("title"), Utf8(cell.alt));
        }
    }
    const std::vector<const Element*> anchors = Named(elements, "a");
    ASSERT_EQ(anchors.size(), 1u) << "the second slice's cell; the first has a map";
    EXPECT_EQ(anchors[0]->attributes.at("href"), Utf8(hostile));
    const std::vector<const Element*> areas = Named(elements, "area");
    // The hotspot's area comes first, then the rectangle for the slice's own link. Browsers take
    // the first area that contains the pointer, so in the other order the hotspot could never be
    // reached.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0]->attributes.at("href"), Utf8(link + L"#spot"));
    EXPECT_EQ(areas[0]->attributes.at("alt"), Utf8(hostile + L" spot"));
    EXPECT_EQ(areas[1]->attributes.at("href"), Utf8(link));
    EXPECT_EQ(areas[1]->attributes.at("title"), Utf8(hostile));
    // xmllint itself reads them so.
    auto xpath = [&](const std::string& expression) {
        std::string out;
        RunProgram({ "xmllint", "--html", "--xpath", expression, file.string() }, &out);
        if (!out.empty() && out.back() == '\n')
            out.pop_back();  // xmllint ends its answer with a line feed
        return out;
    };
    EXPECT_EQ(xpath("string(//a/@href)"), Utf8(hostile));
    EXPECT_EQ(xpath("string(//area[1]/@alt)"), Utf8(hostile + L" spot"));
    EXPECT_EQ(xpath("string(//area[2]/@href)"), Utf8(link));

    // Every script string comes back as the name it was made from.
    auto file_ = [&](int cell, int state) { return Utf8(layout.GetSliceFileName(cell, state)); };
    const std::string name0 = Utf8(layout.GetCell(0).name), name1 = Utf8(layout.GetCell(1).name);
    using Calls = std::vector<std::vector<std::string>>;
    // The arguments are the action, the image, its over picture, the picture for down and over
    // together, and a closing 1. The fourth is empty here, as no such picture exists.
    EXPECT_EQ(NavBarCalls(areas[0]->attributes.at("onmouseover"), false),
              (Calls { { "over", name0, file_(0, 2), "", "1" } }));
    // A click presses the image within the group navbar1, so the group's name comes before the
    // image's.
    EXPECT_EQ(NavBarCalls(areas[0]->attributes.at("onclick"), false),
              (Calls { { "down", "navbar1", name0, file_(0, 4), "1" } }));
    EXPECT_EQ(NavBarCalls(anchors[0]->attributes.at("onmouseover"), false),
              (Calls { { "over", name1, file_(1, 2), "", "1" } }));
    const std::vector<const Element*> scripts = Named(elements, "script");
    // The first script holds the page's functions and the second the table's preloading.
    ASSERT_EQ(scripts.size(), 2u);
    // The table script without the line that hides it from old browsers.
    std::string table = scripts[1]->text;
    table.erase(table.find("<!--"), 4);
    // The first slice starts in the down state, so loading the page makes the same call as a click
    // on it.
    EXPECT_EQ(NavBarCalls(table, true), (Calls { { "down", "navbar1", name0, file_(0, 4), "1" } }));
    // The engine still holds the images which the table script has just made, so this must come
    // straight after that call.
    QJSEngine& engine = Engine();
    struct Preload {
        int cell, state;
        const char* suffix;
    };
    for (const Preload& p : { Preload { 0, 1, "_n" }, Preload { 0, 2, "_h" }, Preload { 0, 4, "_d" }, Preload { 1, 2, "_h" } }) {
        const QJSValue image = engine.globalObject().property(QString::fromStdString(Utf8(layout.GetCell(p.cell).name) + p.suffix));
        EXPECT_EQ(QUrl::fromPercentEncoding(image.property("src").toString().toUtf8()).toStdString(), file_(p.cell, p.state));
        // The replaced Image keeps the width it is made with: 400 units at ten to a pixel are 40.
        EXPECT_EQ(image.property("width").toInt(), 40);
    }
}

TEST_F(WebPageTest, TheScriptsSwapImagesAsABrowserRunsThem)
{
    // The head script run over stand-in images: "over" shows the over
    // picture (down-and-over when down), "out" the down or up picture again,
    // "down" moves the group's pressed picture.
    CHTMLGenerator layout;
    layout.SetArea(CRect(0, 0, 10, 10));
    layout.SetBaseName(L"p");
    layout.SetExtension(L"png");
    Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(CRect(0, 0, 5, 10));
    Spread().AddRolloverLayer(CSpread::RolloverOver);
    // 3 is the normal state and the over state together.
    slice->SetRolloverStates(3);
    layout.AddSlice(&Spread(), slice.Get());
    layout.BuildLayout(10, 10);
    const CString text = CHTMLPage(layout).GetText();
    // The 5 steps over the marker and its line feed. That line feed is part of the search, so a
    // comment with text on its first line is not taken for the script. The text has plain line
    // feeds here; CR LF appears only in the written file.
    const int begin = text.Find(L"<!--\n") + 5, end = text.Find(L"//-->");
    ASSERT_GT(end, begin);
    QJSEngine& engine = Engine();
    // The shared engine may still hold the recording Quarn_navBar of another test. The page's own
    // function takes its place here, and document is set up with two images that just remember
    // their address.
    const QJSValue loaded = engine.evaluate(
        QString::fromWCharArray(text.Mid(begin, end - begin).GetString()) +
        "var document = { forms: [], a: { src: 'a.png' }, b: { src: 'b.png' } }; var parent = { frames: [] };"
        "function show() { return document.a.src + ' ' + document.b.src; }");
    ASSERT_FALSE(loaded.isError()) << loaded.toString().toStdString();
    struct Step {
        const char* call;
        const char* shown;
    };
    // Each step starts from what the one before left. Pressing b makes b_d.png its resting
    // picture, so a later "out" goes back to that and not to b.png. Over a pressed image the
    // combined picture is shown, or the plain over picture if that name is empty. Pressing a then
    // releases b to b.png, as both are in one group. The name "missing" belongs to no image and is
    // passed over.
    const Step steps[] = {
        { "Quarn_navBar('over', 'a', 'a_h.png', 'a_hd.png', 'missing', 'x', 'y', 1)", "a_h.png b.png" },
        { "Quarn_navBar('out')", "a.png b.png" },
        { "Quarn_navBar('down', 'navbar1', 'b', 'b_d.png', 1)", "a.png b_d.png" },
        { "Quarn_navBar('over', 'b', 'b_h.png', 'b_hd.png', 1)", "a.png b_hd.png" },
        { "Quarn_navBar('over', 'b', 'b_h.png', '', 1)", "a.png b_h.png" },
        { "Quarn_navBar('out')", "a.png b_d.png" },
        { "Quarn_navBar('down', 'navbar1', 'a', 'a_d.png', 1)", "a_d.png b.png" },
    };
    for (const Step& s : steps) {
        // The answer is the value of the last expression, show(), so it gives both addresses after
        // the call. A script error would appear in its place and fail the comparison.
        const QJSValue shown = engine.evaluate(QString(s.call) + "; show()");
        EXPECT_EQ(shown.toString().toStdString(), s.shown) << s.call;
    }
}

TEST_F(WebPageTest, APageThatCannotBePutInPlaceLeavesNothingBehind)
{
    CHTMLGenerator layout;
    layout.SetArea(CRect(0, 0, 10, 10));
    layout.SetFolder(Win(Out()));
    layout.SetBaseName(L"taken");
    layout.SetExtension(L"png");
    layout.BuildLayout(10, 10);
    // A folder stands where the page would go.
    fs::create_directories(Out() / "taken.html" / "inside");
    // The folder has something in it, so it cannot be swapped for the page as an empty one might
    // be. The write has to report failure and leave the folder alone.
    EXPECT_FALSE(CHTMLPage(layout).WritePage());
    EXPECT_TRUE(fs::is_directory(Out() / "taken.html" / "inside"));
    // An older page is replaced whole.
    layout.SetBaseName(L"older");
    // The stream is a temporary and closes at the end of the statement, so the old page is
    // complete on disk before the new one is written.
    std::ofstream(Out() / "older.html") << "old";
    EXPECT_TRUE(CHTMLPage(layout).WritePage());
    // The new page opens with a comment, so these four characters show that nothing of "old" is
    // left at the start.
    EXPECT_EQ(ReadBytes(Out() / "older.html").substr(0, 4), "<!--");
    size_t files = 0;
    // Only regular files count, so the folder taken.html does not, and older.html is the one
    // expected. A temporary file left by the failed write or by the successful one would raise the
    // number.
    for (const fs::directory_entry& entry : fs::directory_iterator(Out()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file stays";
}
