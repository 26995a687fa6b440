// Design template sets read from hand-written XML files: the shape the reader
// keeps and drops, the values of attributes, files that fail with the
// parser's report, hostile files, a set written back and read again, and the
// lookups, category filters, merges and read-only flag copies over sets.
#include "browser/templates/WizardTemplateVisitor.h"
#include "browser/templates/WizardTemplates.h"

#include <afxwin.h>

#include <atlbase.h>
#include <msxml2.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>
#include <vntext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Wizard;

namespace {

// Texts of the message boxes raised since the last clear. Tests count the entries to tell a
// failure that was reported once from one that was silent or reported twice.
std::vector<std::wstring> g_boxes;

// Stands in for the message box, so a failing load neither blocks the run nor needs a user. A null
// text is kept as an empty string, so the box still counts.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return IDOK;
}

std::string U8(const CString& text) { return VnWideToUtf8(text.GetString()); }

// A tree in one line: each node's kind and name, what it holds, and its
// children in brackets.
std::string Describe(const CWizardTemplateObject& node)
{
    const std::wstring element = node.GetNodeName();
    // The final branch takes whatever name is left, so an element of a new kind would show up as
    // "mux" until it gets a line of its own here.
    std::string text = element == L"wizard_templates"    ? "set"
                       : element == L"wizard_category"   ? "cat"
                       : element == L"wizard_template"   ? "tpl"
                       : element == L"attribute"         ? "att"
                       : element == L"embedded_xml"      ? "xml"
                       : element == L"video_stream"      ? "vs"
                       : element == L"audio_stream"      ? "as"
                       : element == L"video_compression" ? "vc"
                       : element == L"audio_compression" ? "ac"
                                                         : "mux";
    text += ":" + U8(node.GetName());
    // Optional parts are written only when set, which keeps the expected trees short: 'label' in
    // quotes, ! for hidden, +custom, {categories}, <type> and ~generic template. A tree without
    // such a mark therefore also asserts that the part is empty.
    if (!node.GetLabel().IsEmpty())
        text += "'" + U8(node.GetLabel()) + "'";
    if (!node.IsVisible())
        text += "!";
    if (auto* t = dynamic_cast<const CWizardTemplate*>(&node)) {
        if (t->IsCustomTemplate())
            text += "+custom";
        if (!t->GetCategory().IsEmpty())
            text += "{" + U8(t->GetCategory()) + "}";
        if (!t->GetType().IsEmpty())
            text += "<" + U8(t->GetType()) + ">";
        if (!t->GetGenericTemplate().IsEmpty())
            text += "~" + U8(t->GetGenericTemplate());
    }
    // The equals sign is written even for an empty value, and # marks read-only: att:b=# is an
    // attribute b with no value that is read-only.
    if (auto* a = dynamic_cast<const CWizardTemplateAttribute*>(&node))
        text += "=" + U8(a->GetValue()) + (a->IsReadOnly() ? "#" : "");
    if (auto* x = dynamic_cast<const CWizardTemplateEmbeddedXml*>(&node))
        text += "=" + U8(x->GetXml()) + (x->IsReadOnly() ? "#" : "");
    // The version and the default template name are left out of the text, so two sets with equal
    // descriptions can still differ in them. Tests that care compare those separately.
    if (auto* s = dynamic_cast<const CWizardTemplates*>(&node)) {
        if (!s->GetFileExtension().IsEmpty())
            text += "." + U8(s->GetFileExtension());
        if (!s->GetFileDescription().IsEmpty())
            text += "\"" + U8(s->GetFileDescription()) + "\"";
    }
    // Children are walked through the sibling links and joined by single spaces, so their order is
    // part of what a comparison checks.
    if (node.HasChildren()) {
        text += "(";
        for (const CWizardTemplateObject* child = node.GetFirstChild(); child; child = child->GetNextSibling())
            text += (child == node.GetFirstChild() ? "" : " ") + Describe(*child);
        text += ")";
    }
    return text;
}

class WizardTemplates : public ::testing::Test
{
protected:
    // The hook is set once before the first test of the suite, while the texts are cleared before
    // each test. A test that loads several files has to clear them itself between loads.
    static void SetUpTestSuite() { VnSetMessageBoxHook(&AnswerBox); }

    void SetUp() override { g_boxes.clear(); }

    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned to a reader. Binary mode keeps line ends as given, which the
    // reported line numbers rely on.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string file = m_folder.Native(name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // Takes ownership of the loaded set; a file that fails gives a null pointer. Loads under the
    // default name overwrite one file, which does no harm since the set is already in memory.
    std::unique_ptr<CWizardTemplates> Load(const std::string& bytes, const std::string& name = "set.xml")
    {
        return std::unique_ptr<CWizardTemplates>(LoadWizardTemplates(VnFromNativePath(Write(name, bytes)).c_str()));
    }

    // A set of the given categories under a root of that version.
    static std::string Set(const std::string& body, const std::string& version = "2.0")
    {
        // The version and the body go in unescaped, so callers must pass text that is valid inside
        // an attribute and inside an element. The declaration and the line breaks also make this
        // the usual form of a file, against which the cases written out by hand differ.
        return "<?xml version=\"1.0\"?>\n<QuarnXML version=\"" + version
               + "\">\n  <wizard_templates Name=\"S\">\n" + body + "\n  </wizard_templates>\n</QuarnXML>\n";
    }

    TestSupport::TempFolder m_folder;
};

// Each case gives a whole file and the one-line tree it should become. Failure takes two forms
// that must stay apart: a null tree means the load gives nothing and reports it, while a dropped
// part leaves a shorter tree and no message.
TEST_F(WizardTemplates, FilesReadIntoTheShapeTheReaderKeeps)
{
    struct Case {
        const char* name;
        std::string xml;
        const char* tree; // nullptr: the file fails with the report
    };
    const std::string att = "<attribute Name=\"File\" Value=\"a.vnd\"/>";
    // Number flags count as set when the leading number is not zero: CustomTemplate "2" and
    // ReadOnly "-1" set theirs, while "no" and "x" read as 0. Visible is a word instead, so "1"
    // hides the category just as "yes" does. Stream parts are read in sequence: in the case with
    // video_compression, the attribute h after it no longer appears in the tree.
    const Case cases[] = {
        { "a declaration, then the root", Set("<wizard_category Name=\"A\"/>"), "set:S(cat:A)" },
        { "the root alone",
          "<QuarnXML version=\"1\"><wizard_templates Name=\"S\" FileExtension=\"vnd\" FileDescription=\"D\">"
          "<wizard_category Name=\"A\"/></wizard_templates></QuarnXML>",
          "set:S.vnd\"D\"(cat:A)" },
        { "a comment before the root as well",
          "<?xml version=\"1.0\"?><!-- made by hand --><QuarnXML version=\"1\"><wizard_templates Name=\"S\"/></QuarnXML>",
          nullptr },
        { "categories of one name merge in file order",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t1\"/></wizard_category>"
              "<wizard_category Name=\"B\"/>"
              "<wizard_category Name=\"A\" Label=\"Later\"><wizard_template Name=\"t2\"/></wizard_category>"),
          "set:S(cat:A'Later'(tpl:t1 tpl:t2) cat:B)" },
        { "names differing in case stay apart", Set("<wizard_category Name=\"A\"/><wizard_category Name=\"a\"/>"),
          "set:S(cat:A cat:a)" },
        { "a template after a sub-category fails the file",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t1\"/><wizard_template Name=\"t2\"/>"
              "<wizard_category Name=\"sub\"/><wizard_template Name=\"t3\"/></wizard_category>"),
          nullptr },
        { "templates, then sub-categories merged by name",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t1\"/><wizard_category Name=\"sub\">"
              "<wizard_template Name=\"t2\"/></wizard_category><wizard_category Name=\"sub\">"
              "<wizard_template Name=\"t3\"/></wizard_category></wizard_category>"),
          "set:S(cat:A(tpl:t1 cat:sub(tpl:t2 tpl:t3)))" },
        { "an element other than a category in the set fails the file",
          Set("<wizard_template Name=\"t\"/>"), nullptr },
        { "audio stream and embedded element kept, a video stream after them ignored",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\">" + att
              + "<audio_stream Name=\"au\"><attribute Name=\"rate\" Value=\"44100\"/></audio_stream>"
                "<embedded_xml><preset quality=\"9\"/></embedded_xml><video_stream/></wizard_template></wizard_category>"),
          "set:S(cat:A(tpl:t(att:File=a.vnd as:au(att:rate=44100) xml:=<preset quality=\"9\"/>)))" },
        { "a multiplexer, then an embedded element",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\"><mux Name=\"m\"/>"
              "<embedded_xml ReadOnly=\"1\"><x/></embedded_xml></wizard_template></wizard_category>"),
          "set:S(cat:A(tpl:t(mux:m xml:=<x/>#)))" },
        { "a video stream keeps its compression and stops",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\"><video_stream Name=\"v\">"
              "<attribute Name=\"w\" Value=\"320\"/><video_compression Name=\"c\"><attribute Name=\"q\" Value=\"5\"/>"
              "</video_compression><attribute Name=\"h\" Value=\"240\"/></video_stream></wizard_template></wizard_category>"),
          "set:S(cat:A(tpl:t(vs:v(att:w=320 vc:c(att:q=5)))))" },
        { "a video stream with another section is dropped, the template stays",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\">" + att
              + "<video_stream Name=\"v\"><mux/></video_stream></wizard_template></wizard_category>"),
          "set:S(cat:A(tpl:t(att:File=a.vnd)))" },
        { "an embedded element without content is dropped",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\"><embedded_xml/></wizard_template></wizard_category>"),
          "set:S(cat:A(tpl:t))" },
        { "Visible: true in any case, empty or absent visible; other words hidden",
          Set("<wizard_category Name=\"A\" Visible=\"TRUE\"/><wizard_category Name=\"B\" Visible=\"yes\"/>"
              "<wizard_category Name=\"C\" Visible=\"1\"/><wizard_category Name=\"D\" Visible=\"\"/>"),
          "set:S(cat:A cat:B! cat:C! cat:D)" },
        { "flags read as numbers",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\" CustomTemplate=\"2\" Category=\"Print;Web\" "
              "Type=\"page\" Generic=\"g\"><attribute Name=\"a\" ReadOnly=\"x\" Value=\"v\"/>"
              "<attribute Name=\"b\" ReadOnly=\"-1\"/></wizard_template>"
              "<wizard_template Name=\"u\" CustomTemplate=\"no\"/></wizard_category>"),
          "set:S(cat:A(tpl:t+custom{Print;Web}<page>~g(att:a=v att:b=#) tpl:u))" },
        { "an empty root", "<QuarnXML version=\"1\"/>", nullptr },
        { "another root", "<Other><wizard_templates/></Other>", nullptr },
        { "an empty file", "", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Texts from the previous case would otherwise break the count of one, or the check that a
        // good file raises none.
        g_boxes.clear();
        std::unique_ptr<CWizardTemplates> set = Load(c.xml);
        if (c.tree == nullptr) {
            EXPECT_EQ(set, nullptr);
            ASSERT_EQ(g_boxes.size(), 1u);
            // A find result of 0 means the report begins with this text, not merely that it
            // contains it.
            EXPECT_EQ(g_boxes[0].find(L"Error #: "), 0u);
            continue;
        }
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(g_boxes.empty());
        EXPECT_EQ(Describe(*set), c.tree);
    }
}

// The decimal point must not depend on the program's locale. A reader that followed German rules
// would stop at the point in "2.5abc" and give 2, and would take "2,5" as 2.5; the table demands
// 2.5 and 2 in both locales.
TEST_F(WizardTemplates, TheVersionIsALeadingNumberInEveryLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns a pointer to storage that later calls may overwrite, so the name is copied
    // before the loop changes the locale.
    const std::string saved = previous ? previous : "C";
    struct Case {
        const char* text;
        float version;
    };
    const Case cases[] = { { "2.5abc", 2.5f }, { "abc", 0.0f }, { "", 0.0f }, { " 1.0", 1.0f }, { "2,5", 2.0f } };
    for (const char* locale : { "C", "de_DE.UTF-8" }) {
        // A locale that is not installed is skipped, so on such a machine the test covers just the
        // C locale.
        if (std::setlocale(LC_NUMERIC, locale) == nullptr)
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " '" + c.text + "'");
            std::unique_ptr<CWizardTemplates> set = Load(Set("<wizard_category Name=\"A\"/>", c.text));
            ASSERT_NE(set, nullptr);
            // Exact comparison of floats works here because 2.5, 2, 1 and 0 all have exact binary
            // forms.
            EXPECT_EQ(set->GetVersion(), c.version);
        }
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(WizardTemplates, AMalformedFileReportsTheParsersLineAndPosition)
{
    std::unique_ptr<CWizardTemplates> set = Load("<QuarnXML version=\"1\">\n<wizard_templates Name=\"S\">\n  <oops a=b/>\n</wizard_templates></QuarnXML>\n");
    EXPECT_EQ(set, nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find(L"Line #: 3\n"), std::wstring::npos) << VnWideToUtf8(g_boxes[0]);
    EXPECT_EQ(g_boxes[0].find(L"Line Position: 0\n"), std::wstring::npos) << VnWideToUtf8(g_boxes[0]);
    EXPECT_NE(g_boxes[0].find(L"Document URL: "), std::wstring::npos);

    g_boxes.clear();
    // A file that does not exist goes through the same reporting path: a null result and one
    // message.
    EXPECT_EQ(LoadWizardTemplates(VnFromNativePath(m_folder.Native("missing.xml")).c_str()), nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
}

// A parser may refuse such a file or load it without resolving the entity, and both outcomes pass.
// What must not happen is that the marker's text or the expanded entity reaches the set, or that
// the load takes long.
TEST_F(WizardTemplates, HostileFilesReadNoEntityNoDtdAndNothingFromTheNetwork)
{
    const std::string marker = Write("marker.txt", "SECRET-MARKER");
    const std::string body = "<QuarnXML version=\"1\"><wizard_templates Name=\"&x;\"><wizard_category Name=\"A\"/>"
                             "</wizard_templates></QuarnXML>";
    // Each of the levels 1 to 11 refers four times to the level below, so full expansion gives
    // 4^11 = 4194304 copies of "lol", about 12.6 million characters from a few lines of text.
    std::string laughs = "<!DOCTYPE QuarnXML [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 12; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + std::string() + "&l" + std::to_string(i - 1) + ";&l"
                  + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";\">";
    laughs += "<!ENTITY x \"&l11;\">]>";
    struct Case {
        const char* name;
        std::string xml;
    };
    // The body uses the entity x as the set's name, so a resolved entity would show in the
    // description. The web addresses point at the local machine, so an attempted fetch does not
    // leave it.
    const Case cases[] = {
        { "an entity of a local file", "<!DOCTYPE QuarnXML [<!ENTITY x SYSTEM \"file://" + marker + "\">]>" + body },
        { "an entity of a web address", "<!DOCTYPE QuarnXML [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]>" + body },
        { "an external subset", "<!DOCTYPE QuarnXML SYSTEM \"http://127.0.0.1:9/t.dtd\">" + body },
        { "nested entities", laughs + body },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_boxes.clear();
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CWizardTemplates> set = Load(c.xml);
        // The limit catches a load that waits for a connection or expands the nested entities at
        // length.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (set != nullptr) {
            EXPECT_EQ(Describe(*set).find("SECRET"), std::string::npos);
            EXPECT_EQ(Describe(*set).find("lol"), std::string::npos);
        } else {
            EXPECT_EQ(g_boxes.size(), 1u);
        }
    }
}

TEST_F(WizardTemplates, ASetWrittenUnderARootPassesXmllintAndReadsBackEqual)
{
    // The set mixes what is easily lost in writing: an ampersand that must be escaped again, a
    // backslash, nested embedded markup, a stream section without a name and a hidden category
    // that has no children.
    std::unique_ptr<CWizardTemplates> set = Load(Set(
        "<wizard_category Name=\"A\" Label=\"Ads\"><wizard_template Name=\"t\" Category=\"Print\" CustomTemplate=\"1\">"
        "<attribute Name=\"File\" Value=\"%FOLDER%\\a &amp; b.vnd\" ReadOnly=\"1\"/><video_stream Name=\"v\">"
        "<video_compression/></video_stream><embedded_xml><preset a=\"1\"><inner>text</inner></preset></embedded_xml>"
        "</wizard_template><wizard_category Name=\"hidden\" Visible=\"false\"/></wizard_category>"));
    ASSERT_NE(set, nullptr);
    // Kept as text because set is changed later on; the file read back, the clone and the stored
    // set are all compared with this.
    const std::string before = Describe(*set);

    // COM must be running before the document is created. The block below ends before
    // CoUninitialize, so the smart pointers release their objects while COM is still there.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
        CComPtr<IXMLDOMDocument> document;
        ASSERT_TRUE(SUCCEEDED(document.CoCreateInstance(CLSID_DOMDocument40, nullptr, CLSCTX_INPROC_SERVER)));
        CComPtr<IXMLDOMElement> root;
        ASSERT_TRUE(SUCCEEDED(document->createElement(CComBSTR(L"QuarnXML"), &root)));
        // The root and its version are made here by the test, and Save puts the set beneath that
        // root. The version read back further down therefore comes from this line.
        ASSERT_TRUE(SUCCEEDED(root->setAttribute(CComBSTR(L"version"), CComVariant(L"2.0"))));
        ASSERT_TRUE(SUCCEEDED(document->appendChild(root, nullptr)));
        CComPtr<IXMLDOMElement> appendedRoot;
        // The root is fetched again from the document, so the set is saved under the element that
        // the document itself reports as its root.
        ASSERT_TRUE(SUCCEEDED(document->get_documentElement(&appendedRoot)));
        ASSERT_TRUE(SUCCEEDED(set->Save(document, appendedRoot)));
        ASSERT_TRUE(SUCCEEDED(document->save(CComVariant(VnFromNativePath(m_folder.Native("written.xml")).c_str()))));

        // An embedded text that does not parse fails the save.
        CComPtr<IXMLDOMElement> other;
        // The file was saved before this point and this element is not appended to the document,
        // so the failing save cannot affect what is read back below.
        ASSERT_TRUE(SUCCEEDED(document->createElement(CComBSTR(L"other"), &other)));
        CWizardTemplateEmbeddedXml broken;
        broken.SetXml(L"<unclosed>");
        EXPECT_TRUE(FAILED(broken.Save(document, other)));
    }
    CoUninitialize();
    // An exit code of 0 from an independent parser shows that the file is well formed, which
    // reading it back with the same library would not show as clearly.
    EXPECT_EQ(TestSupport::RunProgram({ "/usr/bin/xmllint", "--noout", m_folder.Native("written.xml") }), 0);
    std::unique_ptr<CWizardTemplates> again(
        LoadWizardTemplates(VnFromNativePath(m_folder.Native("written.xml")).c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Describe(*again), before);
    EXPECT_EQ(again->GetVersion(), 2.0f);

    // A hidden object writes Visible="false"; a visible one none; Name and
    // Label always.
    std::ifstream in(m_folder.Native("written.xml"));
    // The extra parentheses around the first iterator keep the line from being parsed as the
    // declaration of a function.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The searched text fixes the order of the attributes as well, and shows that an empty label
    // is still written.
    EXPECT_NE(written.find("Name=\"hidden\" Label=\"\" Visible=\"false\""), std::string::npos) << written;
    EXPECT_EQ(written.find("Visible=\"true\""), std::string::npos);

    // The clone is equal but for the set's default name and version.
    set->SetDefaultTemplateName(L"t");
    std::unique_ptr<CWizardTemplates> clone(static_cast<CWizardTemplates*>(set->Clone()));
    EXPECT_EQ(Describe(*clone), before);
    EXPECT_TRUE(clone->GetDefaultTemplateName().IsEmpty());
    EXPECT_EQ(clone->GetVersion(), 0.0f);

    CPersistentWizardTemplates store;
    EXPECT_FALSE(store.SetTemplates(nullptr));
    // release hands the clone over because the store owns a set it accepts. A refused set stays
    // with the caller, which is why the one below is deleted here.
    EXPECT_TRUE(store.SetTemplates(clone.release()));
    ASSERT_NE(store.GetWorking(), nullptr);
    EXPECT_EQ(Describe(*store.GetWorking()), before);
    CWizardTemplates* refused = new CWizardTemplates;
    EXPECT_FALSE(store.SetTemplates(refused));
    delete refused;
}

// The two lookups follow different rules. Categories are matched by exact case among direct
// children; templates are matched in any case and at any depth, including inside a hidden
// category.
TEST_F(WizardTemplates, LookupsAndCategoryFilters)
{
    std::unique_ptr<CWizardTemplates> set = Load(Set(
        "<wizard_category Name=\"Cards\"><wizard_template Name=\"Plain\" Category=\";Print;;Web;\"/>"
        "<wizard_category Name=\"Hidden\" Visible=\"false\"><wizard_template Name=\"Deep\"/></wizard_category>"
        "</wizard_category>"));
    ASSERT_NE(set, nullptr);
    EXPECT_NE(FindCategory(set.get(), L"Cards"), nullptr);
    EXPECT_EQ(FindCategory(set.get(), L"cards"), nullptr);
    EXPECT_EQ(FindCategory(set.get(), L"Hidden"), nullptr); // direct children only
    CWizardTemplate* plain = CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(set.get(), L"PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetName(), L"Plain");
    EXPECT_NE(CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(set.get(), L"deep"), nullptr);
    EXPECT_EQ(CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(nullptr, L"deep"), nullptr);
    const CString web(L"web");
    // The optional filter must match one of the template's categories: "web" finds "Web" in the
    // list ";Print;;Web;", where empty entries between the semicolons do no harm.
    EXPECT_EQ(CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(set.get(), L"Plain", &web), plain);
    // The default is held as a name and looked up like any template, so "deep" finds "Deep" inside
    // the hidden sub-category.
    set->SetDefaultTemplateName(L"deep");
    ASSERT_NE(set->GetDefaultTemplate(), nullptr);
    EXPECT_TRUE(set->IsDefaultTemplate(*set->GetDefaultTemplate()));

    struct Case {
        const wchar_t* filter;
        const wchar_t* categories;
        bool match;
    };
    // An empty filter matches any list, even an empty one. Otherwise a whole entry has to match,
    // in any case: "Pri" does not find "Print", and ";" does not match the empty entries.
    const Case cases[] = {
        { L"print", L";Print;;Web;", true }, { L"WEB", L";Print;;Web;", true }, { L"", L";Print;;Web;", true },
        { L"", L"", true },  { L";", L";Print;;Web;", false }, { L"Pri", L";Print;;Web;", false },
        { L"Print", L"", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWizardTemplateVisitorTemplateByCategory::CategoryMatch(c.filter, c.categories), c.match)
            << VnWideToUtf8(c.filter) << " in " << VnWideToUtf8(c.categories);
}

TEST_F(WizardTemplates, MergingSets)
{
    // Builds a set of empty categories, for the cases in which only the order of categories
    // matters.
    auto cats = [](std::initializer_list<std::string> names) {
        std::string body;
        for (const std::string& name : names)
            body += "<wizard_category Name=\"" + name + "\"/>";
        return Set(body);
    };
    struct Case {
        const char* name;
        std::string target, source;
        const char* merged;
    };
    // The third case shows the rules for a known category: the template "T" counts as the present
    // "t" and is not added, "u" is new and goes last, and Visible "no" hides the category, giving
    // A'New'!(tpl:t tpl:u). In the fourth, "DEEP" is found inside the sub-category and left out,
    // while "new" follows after that sub-category.
    const Case cases[] = {
        { "a category before the target's first goes in front", cats({ "A", "B" }), cats({ "B", "A" }),
          "set:S(cat:B cat:A cat:B)" },
        { "a new category after goes last", cats({ "A", "B" }), cats({ "A", "C" }), "set:S(cat:A cat:B cat:C)" },
        { "a known category takes the newer label and visibility",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\"/></wizard_category>"),
          Set("<wizard_category Name=\"A\" Label=\"New\" Visible=\"no\"><wizard_template Name=\"T\"/>"
              "<wizard_template Name=\"u\"/></wizard_category>"),
          "set:S(cat:A'New'!(tpl:t tpl:u))" },
        { "a template known in a sub-category is not added",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\"/><wizard_category Name=\"sub\">"
              "<wizard_template Name=\"Deep\"/></wizard_category></wizard_category>"),
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"DEEP\"/><wizard_template Name=\"new\"/>"
              "</wizard_category>"),
          "set:S(cat:A(tpl:t cat:sub(tpl:Deep) tpl:new))" },
        { "sub-categories after templates are merged as templates",
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\"/><wizard_category Name=\"sub\"/>"
              "</wizard_category>"),
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\"/><wizard_category Name=\"sub\"/>"
              "</wizard_category>"),
          "set:S(cat:A(tpl:t cat:sub cat:sub))" },
        { "an empty category takes the source's children",
          Set("<wizard_category Name=\"A\"/>"),
          Set("<wizard_category Name=\"A\"><wizard_template Name=\"t\"/><wizard_template Name=\"u\"/>"
              "</wizard_category>"),
          "set:S(cat:A(tpl:t tpl:u))" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CWizardTemplates> target = Load(c.target, "target.xml");
        std::unique_ptr<CWizardTemplates> source = Load(c.source, "source.xml");
        ASSERT_NE(target, nullptr);
        ASSERT_NE(source, nullptr);
        // Only the target is checked afterwards. Its own name S stays, and children it already had
        // keep their order.
        target->Merge(*source);
        EXPECT_EQ(Describe(*target), c.merged);
    }
    // An empty target list merges nothing.
    std::unique_ptr<CWizardTemplates> source = Load(cats({ "A" }));
    CWizardTemplates empty;
    // An empty set has no first child, so the target passed here is null. The merge returns false
    // and has no place to hang the source's categories, so the set stays empty.
    EXPECT_FALSE(MergeTemplateLists(source->GetFirstChild(), empty.GetFirstChild()));
    EXPECT_FALSE(empty.HasChildren());
}

TEST_F(WizardTemplates, ReadOnlyFlagsCopyByPath)
{
    // The two templates hold opposite flags wherever their paths agree, so a copied flag can be
    // told from a kept one. The name q occurs both in the stream and in its compression, which
    // shows that the whole path counts and not the name alone. "GENERIC" finds the template
    // "generic" in spite of its case.
    std::unique_ptr<CWizardTemplates> set = Load(Set(
        "<wizard_category Name=\"A\">"
        "<wizard_template Name=\"generic\"><attribute Name=\"File\" ReadOnly=\"1\"/><attribute Name=\"Size\"/>"
        "<attribute Name=\"File\"/><video_stream><attribute Name=\"q\" ReadOnly=\"1\"/><video_compression>"
        "<attribute Name=\"q\"/></video_compression></video_stream></wizard_template>"
        "<wizard_template Name=\"mine\" Generic=\"GENERIC\"><attribute Name=\"File\"/><attribute Name=\"Size\" ReadOnly=\"1\"/>"
        "<attribute Name=\"Own\" ReadOnly=\"1\"/><video_stream><attribute Name=\"q\"/><video_compression>"
        "<attribute Name=\"q\" ReadOnly=\"1\"/></video_compression></video_stream></wizard_template>"
        "</wizard_category>"));
    ASSERT_NE(set, nullptr);
    const CWizardTemplate* mine = CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(set.get(), L"mine");
    ASSERT_NE(mine, nullptr);
    std::unique_ptr<CWizardTemplate> copy(set->CloneTemplate(*mine, true));
    // File takes the flag of the generic template's first File, not of the second, which has none.
    // Size loses its flag because the generic one has none; Own has no counterpart and keeps its
    // own. The stream's q gains the flag and the compression's q loses it.
    EXPECT_EQ(Describe(*copy), "tpl:mine~GENERIC(att:File=# att:Size= att:Own=# vs:(att:q=# vc:(att:q=)))");
    // With false the generic template is not consulted, so the copy describes the same as its
    // source.
    std::unique_ptr<CWizardTemplate> plain(set->CloneTemplate(*mine, false));
    EXPECT_EQ(Describe(*plain), Describe(*mine));
}

} // namespace
