// The document template in the running program: which paths open through the
// CAD importer, the document strings of drawings and animations, untitled
// numbering, and finding an open document by its path.
#include "../app/AppTestSupport.h"

#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"

#include <Vectrine/resource.h>

#include <TestSupport/TempFolder.h>

#include <fstream>
#include <string>
#include <vector>

// Checks CVNTemplate inside a CVectrineApp started once for the suite. Files are written to a
// temporary folder and opened through the template, where the extensions in the preferences decide
// between the CAD importer and the ordinary document reader; the box hook collects the messages in
// g_boxes. The tests share one template with its document strings and open documents, so SetUp
// loads the drawing's strings again, and the tests close the documents they open.
CVectrineApp theApp;

namespace {

PrivateWorld g_world;
std::vector<std::wstring> g_boxes;

// Answers OK at once, so a refused file cannot hold up the test with an open box.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return IDOK;
}

// A small DXF text of pairs, a group code and then its value: one LINE on layer 0, from (0, 0)
// given by codes 10 and 20 to (10, 0) given by codes 11 and 21.
const char kLineDrawing[] = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n";

class Template : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    static void TearDownTestSuite() { g_world.Remove(); }

    void SetUp() override
    {
        PumpMessages(theApp);
        g_boxes.clear();
        // Tests change the extensions and the strings, and one that stops at a failed ASSERT does
        // not put them back, so both are set anew each time.
        CPreferences::Files().SetAutocadExtns(L"dwg dxf");
        Tmpl()->LoadDocStrings(IDR_VECTRINETYPE);
    }

    static CVNTemplate* Tmpl() { return theApp.GetDocTemplate(); }

    static std::vector<CDocument*> Documents()
    {
        std::vector<CDocument*> documents;
        for (POSITION pos = Tmpl()->GetFirstDocPosition(); pos;)
            documents.push_back(Tmpl()->GetNextDoc(pos));
        return documents;
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string file = m_folder.Native(name);
        // Binary mode keeps the line ends as given. The stream is a temporary, closed at the end
        // of the statement, so the file is complete before it is opened.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // Answers null when the file is refused. Messages waiting after the opening are handled before
    // the test looks at the result.
    static CDocument* Open(const std::string& file)
    {
        CDocument* pDocument = Tmpl()->OpenDocumentFile(VnFromNativePath(file).c_str());
        PumpMessages(theApp);
        return pDocument;
    }

    TestSupport::TempFolder m_folder;
};

TEST_F(Template, TheExtensionsOfThePreferenceChooseTheCadImporter)
{
    struct Case {
        const wchar_t* extensions;
        const wchar_t* path;
        bool cad;
    };
    // Only what follows the last dot of the file name counts, in either case: drawing.dxf.vnd has
    // the extension vnd, and the dot in the folder plans.dxf is not looked at. A name without a
    // dot, or with nothing after it, is no CAD drawing.
    const Case cases[] = {
        { L"dwg dxf", L"C:\\plans\\drawing.DXF", true },
        { L"dwg dxf", L"C:\\plans\\drawing.dwg", true },
        { L"dwg dxf", L"C:\\plans\\drawing.dxf.vnd", false },
        { L"dwg dxf", L"C:\\plans\\drawing", false },
        { L"dwg dxf", L"C:\\plans.dxf\\drawing", false },
        { L"dwg dxf", L"C:\\plans\\drawing.", false },
        // Every entry counts, and runs of blanks separate as one.
        { L"dxf  dwg", L"drawing.DWG", true },
        { L"", L"drawing.dxf", false },
        { L"dwg", L"drawing.dxf", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << VnWideToUtf8(c.path) << " with '" << VnWideToUtf8(c.extensions) << "'");
        CPreferences::Files().SetAutocadExtns(c.extensions);
        EXPECT_EQ(CVNTemplate::IsCADDrawing(c.path), c.cad);
    }
}

TEST_F(Template, ACadDrawingBecomesAnUntitledModifiedDrawingAndAFailureAMessageWithItsPath)
{
    const std::string file = Write("drawing.DXF", kLineDrawing);
    const size_t before = Documents().size();
    auto* pDoc = dynamic_cast<CVectrineDoc*>(Open(file));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Documents().size(), before + 1);
    // The imported drawing is not tied to the DXF file: it has no path and counts as modified from
    // the start.
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_TRUE(pDoc->IsModified());
    // Only the start of the title is compared, since the number depends on the documents made
    // before.
    EXPECT_EQ(pDoc->GetTitle().Find(L"Drawing"), 0) << VnWideToUtf8(pDoc->GetTitle().GetString());
    pDoc->SetModifiedFlag(FALSE);
    pDoc->OnCloseDocument();

    // With no CAD extensions the same file is read as a document and refused
    // as one, without the CAD message.
    CPreferences::Files().SetAutocadExtns(L"");
    g_boxes.clear();
    EXPECT_EQ(Open(file), nullptr);
    // Whatever boxes the document reader shows, even none, the CAD message must not be among them.
    for (const std::wstring& box : g_boxes)
        EXPECT_EQ(box.find(L"Couldn't load CAD file"), std::wstring::npos);

    CPreferences::Files().SetAutocadExtns(L"dwg dxf");
    const std::string bad = Write("bad.dxf", "not a drawing");
    g_boxes.clear();
    EXPECT_EQ(Open(bad), nullptr);
    // A failed import must not leave a half-made document in the template.
    EXPECT_EQ(Documents().size(), before);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].find(L"Couldn't load CAD file: "), 0u) << VnWideToUtf8(g_boxes[0]);
    EXPECT_NE(g_boxes[0].find(L"bad.dxf"), std::wstring::npos);
}

TEST_F(Template, DocumentStringsSwapAndTheWindowTitleIsNeverGiven)
{
    CString field;
    EXPECT_FALSE(Tmpl()->GetDocString(field, CDocTemplate::windowTitle));
    EXPECT_TRUE(field.IsEmpty());
    ASSERT_TRUE(Tmpl()->GetDocString(field, CDocTemplate::filterExt));
    EXPECT_EQ(field.CompareNoCase(L".vnd"), 0) << VnWideToUtf8(field.GetString());

    // The whole text with all its fields is kept, to be compared after each swap below.
    const CString drawing = Tmpl()->m_strDocStrings;
    // The animation's strings replace the drawing's, and loading the
    // drawing's again answers the animation's.
    EXPECT_EQ(Tmpl()->LoadDocString(IDR_ANIMATIONTYPE), drawing);
    ASSERT_TRUE(Tmpl()->GetDocString(field, CDocTemplate::filterExt));
    EXPECT_EQ(field.CompareNoCase(L".vna"), 0) << VnWideToUtf8(field.GetString());
    const CString animation = Tmpl()->m_strDocStrings;
    EXPECT_EQ(Tmpl()->LoadDocString(IDR_VECTRINETYPE), animation);
    EXPECT_EQ(Tmpl()->m_strDocStrings, drawing);

    // An empty text and a missing resource change nothing.
    EXPECT_TRUE(Tmpl()->SwapDocStrings(L"").IsEmpty());
    EXPECT_TRUE(Tmpl()->LoadDocString(61999).IsEmpty());
    EXPECT_EQ(Tmpl()->m_strDocStrings, drawing);
    // A field past the last is not there.
    const CString before = Tmpl()->SwapDocStrings(L"Title\nSketch");
    // Two fields are set, divided by a line break: docName is the second, Sketch, and filterName
    // lies past the end.
    EXPECT_TRUE(Tmpl()->GetDocString(field, CDocTemplate::docName));
    EXPECT_EQ(field, L"Sketch");
    EXPECT_FALSE(Tmpl()->GetDocString(field, CDocTemplate::filterName));
    // The template is shared, so the strings it had before are given back.
    Tmpl()->SwapDocStrings(before);
}

TEST_F(Template, NumberedTitlesCountUpAndOpenDocumentsAreFoundWhateverTheCase)
{
    CDocument* pDoc = Tmpl()->OpenDocumentFile(nullptr);
    ASSERT_NE(pDoc, nullptr);
    // The title is the document-name field of the strings with the number set after it.
    Tmpl()->SetNumberedTitle(pDoc, 4);
    EXPECT_EQ(pDoc->GetTitle(), L"Drawing4");
    // The next untitled document takes the number after the count.
    CDocument* pNext = Tmpl()->OpenDocumentFile(nullptr);
    ASSERT_NE(pNext, nullptr);
    const CString nextTitle = pNext->GetTitle();
    // Takes a number of its own, so that two open untitled documents do not carry the same title.
    Tmpl()->MakeUntitled(pDoc);
    EXPECT_NE(pDoc->GetTitle(), nextTitle);
    pNext->OnCloseDocument();

    // Without a document-name field: the framework's untitled name alone.
    const CString before = Tmpl()->SwapDocStrings(L"Title\n");
    Tmpl()->SetNumberedTitle(pDoc, 9);
    // Without a name to put it after, the number 9 is left out altogether.
    EXPECT_EQ(pDoc->GetTitle().Find(L'9'), -1) << VnWideToUtf8(pDoc->GetTitle().GetString());
    Tmpl()->SwapDocStrings(before);

    // FALSE keeps the path out of the recent file list. No such file is written: the search is
    // among the paths of open documents.
    pDoc->SetPathName(VnFromNativePath(m_folder.Native("b.vnd")).c_str(), FALSE);
    CString upper = pDoc->GetPathName();
    upper.MakeUpper();
    EXPECT_EQ(Tmpl()->FindOpenDocument(upper), pDoc);
    CString other = pDoc->GetPathName();
    // Turns b.vnd into b.vna; a path that differs in its last letter alone must not be found.
    other.SetAt(other.GetLength() - 1, L'a');
    EXPECT_EQ(Tmpl()->FindOpenDocument(other), nullptr);
    EXPECT_EQ(Tmpl()->FindOpenDocument(L""), nullptr);
    pDoc->OnCloseDocument();
}

} // namespace
