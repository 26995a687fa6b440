// The XML document model: white space between elements makes no node, the
// declaration shows as a node, documents are refused when they declare a
// document type, and a save replaces a file only when it is complete.
#include <msxml2.h>

#include <atlbase.h>
#include <gtest/gtest.h>
#include <vnpath.h>
#include <vntext.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace XmlDocumentTests {

namespace fs = std::filesystem;

// Takes one DOM document through parsing, refusal, building and saving, and checks each result
// through the COM interfaces a caller would use. All tests work on the shared m_doc, which
// LoadText refills, so Reason and get_parseError speak of the latest load. SetUp starts COM before
// it creates the document, and TearDown undoes this in reverse. Files go into m_dir, a folder made
// for the single test, and PathOf turns its native paths into the variants that load and save
// take.
class XmlDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CoInitialize answers S_FALSE when the thread already has COM running. That still counts
        // as success and still needs its own CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(m_doc.CoCreateInstance(CLSID_DOMDocument40), S_OK);
        // The process id and the test name keep apart runs that happen at the same time.
        m_dir = fs::temp_directory_path() / ("vnxml-" + std::to_string(getpid()) + "-" + Name());
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // Released by hand because the member's destructor runs only after TearDown, when
        // CoUninitialize has already been called.
        m_doc.Release();
        std::error_code ignored;
        // Full owner rights come back first so that the removal can enter the folder. Errors go
        // into a code nobody reads, so cleaning up cannot fail a test by throwing.
        fs::permissions(m_dir, fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
        CoUninitialize();
    }
    static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    bool LoadText(const wchar_t* text)
    {
        // Starts as false, so a loadXML that fails without setting it counts as a refusal. The
        // HRESULT itself is not looked at.
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComBSTR xml(text);
        m_doc->loadXML(xml, &ok);
        return ok == VARIANT_TRUE;
    }
    CComBSTR NameOf(IXMLDOMNode* node)
    {
        CComBSTR name;
        node->get_nodeName(&name);
        return name;
    }
    std::string Reason()
    {
        CComPtr<IXMLDOMParseError> error;
        m_doc->get_parseError(&error);
        CComBSTR reason;
        error->get_reason(&reason);
        // The reason may come back as a null string, which is turned into an empty one before the
        // conversion.
        return VnWideToUtf8(reason ? reason.m_str : L"");
    }
    static std::string Read(const fs::path& path)
    {
        // Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty
        // string, just like an empty file.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    CComVariant PathOf(const fs::path& path) { return CComVariant(VnFromNativePath(path.string()).c_str()); }

    CComPtr<IXMLDOMDocument> m_doc;
    fs::path m_dir;
};

TEST_F(XmlDocumentTest, BlankTextMakesNoNodeAndTheDeclarationIsTheFirstChild)
{
    // The line breaks and indents around a and b would be text nodes if they were kept. They would
    // then show up as the first child, between the siblings or after b.
    ASSERT_TRUE(LoadText(L"<root>\n  <a x=\"1\"/>\n  <b>text</b>\n</root>"));
    CComPtr<IXMLDOMNode> root, a, b, none;
    ASSERT_EQ(m_doc->get_firstChild(&root), S_OK);
    EXPECT_EQ(std::wstring(NameOf(root)), L"root");
    ASSERT_EQ(root->get_firstChild(&a), S_OK);
    EXPECT_EQ(std::wstring(NameOf(a)), L"a");
    ASSERT_EQ(a->get_nextSibling(&b), S_OK);
    EXPECT_EQ(std::wstring(NameOf(b)), L"b");
    // S_FALSE is a success code, so SUCCEEDED could not tell a missing sibling from a found one.
    EXPECT_EQ(b->get_nextSibling(&none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    // The query gives a null pointer when the node is not an element, hence the check before its
    // use.
    CComQIPtr<IXMLDOMElement> element(a);
    ASSERT_TRUE(element);
    CComVariant x, missing;
    EXPECT_EQ(element->getAttribute(CComBSTR(L"x"), &x), S_OK);
    EXPECT_EQ(std::wstring(x.bstrVal), L"1");
    // An absent attribute is told by S_FALSE and a VT_NULL variant, which sets it apart from one
    // that is present but empty.
    EXPECT_EQ(element->getAttribute(CComBSTR(L"y"), &missing), S_FALSE);
    EXPECT_EQ(missing.vt, VT_NULL);
    CComBSTR markup;
    b->get_xml(&markup);
    EXPECT_EQ(std::wstring(markup), L"<b>text</b>");

    // Refills m_doc while b still points into the earlier content. The last check of the test
    // relies on that.
    ASSERT_TRUE(LoadText(L"<?xml version=\"1.0\"?><root/>"));
    CComPtr<IXMLDOMNode> first;
    ASSERT_EQ(m_doc->get_firstChild(&first), S_OK);
    DOMNodeType type = NODE_INVALID;
    first->get_nodeType(&type);
    EXPECT_EQ(type, NODE_PROCESSING_INSTRUCTION);
    EXPECT_EQ(std::wstring(NameOf(first)), L"xml");
    // A node stays valid after its document reads something else.
    EXPECT_EQ(std::wstring(NameOf(b)), L"b");
}

TEST_F(XmlDocumentTest, DocumentsThatDeclareATypeOrAreNotWellFormedAreRefused)
{
    // The file really exists and can be read, so a refusal cannot come from a failed lookup of the
    // entity's target.
    const fs::path secret = m_dir / "secret.txt";
    std::ofstream(secret) << "do not read";
    const std::wstring outside = L"<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + VnFromNativePath(secret.string()).substr(2)
        + L"\">]><r>&x;</r>";
    struct Case
    {
        std::wstring text;
        // Text the parser's reason must contain. An empty string is found in any reason, so those
        // cases check only the refusal and the error code.
        const char* reason;
    };
    // The second case nests entities: c is four b, each b four a and each a four letters, so
    // expanding it would give 4 x 4 x 4 = 64 characters.
    const Case cases[] = {
        { outside, "document type" },
        { L"<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;\">]><r>&c;</r>",
          "document type" },
        { L"<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r/>", "document type" },
        { L"<root><a></root>", "" },
        { L"not xml at all", "" },
        { L"", "" },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadText(c.text.c_str())) << VnWideToUtf8(c.text);
        CComPtr<IXMLDOMParseError> error;
        m_doc->get_parseError(&error);
        long code = 0;
        error->get_errorCode(&code);
        EXPECT_NE(code, 0);
        EXPECT_NE(Reason().find(c.reason), std::string::npos) << Reason();
        // A refused document leaves the model empty.
        CComPtr<IXMLDOMNode> child;
        EXPECT_EQ(m_doc->get_firstChild(&child), S_FALSE);
    }
}

TEST_F(XmlDocumentTest, BuiltDocumentsSaveWithoutDeclarationAndReplaceTheFileOnlyWhenWritten)
{
    CComPtr<IXMLDOMNode> root, added, item, appended;
    CComVariant element;
    // The type tag and lVal belong together: the tag tells createNode which member of the variant
    // to read.
    element.vt = VT_I4;
    element.lVal = NODE_ELEMENT;
    // createNode only makes the node; it joins the tree through appendChild, whose last argument
    // hands back the node in its place.
    ASSERT_EQ(m_doc->createNode(element, CComBSTR(L"root"), nullptr, &root), S_OK);
    ASSERT_EQ(m_doc->appendChild(root, &added), S_OK);
    ASSERT_EQ(m_doc->createNode(element, CComBSTR(L"item"), nullptr, &item), S_OK);
    ASSERT_EQ(added->appendChild(item, &appended), S_OK);
    // The value holds characters that markup must escape. It is read back after the save to show
    // that it survives the round trip.
    CComQIPtr<IXMLDOMElement>(appended)->setAttribute(CComBSTR(L"Name"), CComVariant(L"a <b> & \"c\""));
    // A second root element is refused.
    CComPtr<IXMLDOMNode> other;
    m_doc->createNode(element, CComBSTR(L"other"), nullptr, &other);
    EXPECT_TRUE(FAILED(m_doc->appendChild(other, nullptr)));

    // A node of another document is copied in.
    CComPtr<IXMLDOMDocument> fragment;
    ASSERT_EQ(fragment.CoCreateInstance(CLSID_DOMDocument40), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    fragment->loadXML(CComBSTR(L"<profile version=\"2\"><stream/></profile>"), &ok);
    CComPtr<IXMLDOMNode> profile, copied;
    fragment->get_firstChild(&profile);
    ASSERT_EQ(appended->appendChild(profile, &copied), S_OK);
    CComBSTR markup;
    copied->get_xml(&markup);
    EXPECT_EQ(std::wstring(markup), L"<profile version=\"2\"><stream/></profile>");

    const fs::path file = m_dir / "out.xml";
    ASSERT_EQ(m_doc->save(PathOf(file)), S_OK);
    const std::string written = Read(file);
    // Searching backwards from position 0 can match only at the very start, so anything before the
    // root, such as a declaration, fails here.
    EXPECT_EQ(written.rfind("<root>", 0), 0u) << written;
    // Needs xmllint on the path; a missing program gives a nonzero status and fails the check too.
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);

    CComPtr<IXMLDOMDocument> again;
    again.CoCreateInstance(CLSID_DOMDocument40);
    // Still holds the result of the fragment's load, so it is reset before it is used again.
    ok = VARIANT_FALSE;
    EXPECT_EQ(again->load(PathOf(file), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    CComPtr<IXMLDOMElement> top;
    again->get_documentElement(&top);
    CComPtr<IXMLDOMNode> firstItem;
    top->get_firstChild(&firstItem);
    CComVariant name;
    CComQIPtr<IXMLDOMElement>(firstItem)->getAttribute(CComBSTR(L"Name"), &name);
    EXPECT_EQ(std::wstring(name.bstrVal), L"a <b> & \"c\"");

    // The new file cannot be made (its name is taken by a folder): the save
    // fails and the old file stays as it was.
    CComPtr<IXMLDOMNode> late;
    // Changes the model after the first save. Without this, a save that did replace the file would
    // write the same bytes and go unnoticed.
    m_doc->createNode(element, CComBSTR(L"late"), nullptr, &late);
    added->appendChild(late, nullptr);
    // The suffix has to match the one that save gives its new file; with another name the save
    // would go through.
    fs::create_directory(fs::path(file.string() + ".vnxml-new"));
    EXPECT_TRUE(FAILED(m_doc->save(PathOf(file))));
    EXPECT_EQ(Read(file), written);
    const fs::path missing = m_dir / "no-such-folder" / "out.xml";
    EXPECT_TRUE(FAILED(m_doc->save(PathOf(missing))));
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace XmlDocumentTests
