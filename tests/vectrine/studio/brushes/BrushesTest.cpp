// The Brushes pane over a brush library made for each test: what each
// category lists, choosing a brush, the menus' enabling, Brush Edit's
// sections, zoom and textures, and the brush and category commands with the
// library's files checked on disk, hostile names and failed writes included.
#include "../../commands/RunningProgram.h"

#include "Vectrine/AttributesRes.h"
#include "Vectrine/BrushesRes.h"
#include "Vectrine/LineToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "studio/BrushPreviewWnd.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/tables/brushes/StrokeBrushManager_App.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "studio/brushes/BrushComboBox.h"
#include "studio/brushes/BrushPane.h"
#include "studio/brushes/StrokeBrushEditDlg.h"
#include "studio/frame/StudioManager.h"

#include <Common/FileName.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <QuarnUiGdi/StrokeBrushGridCell.h>

#include <user/Window.h>
#include <vnpath.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs the program in-process and drives its pane, dialogs and menu commands against a library
// folder on disk. The fixture empties and refills that folder, then reloads the library manager
// and the pane, so a test starts from known files. A test picks a category, marks a cell or clicks
// a row, registers a lambda that will act as the user of a dialog, and then sends the command that
// opens it; the lambda's return value is the button pressed. Results are compared between the
// grid, the manager, the object's line style and the files. Message boxes raised on the way
// collect in s_boxes.
CVectrineApp theApp;

namespace {

namespace fs = std::filesystem;

// Packs a point as a mouse message carries it. Going through short keeps a negative coordinate in
// its own 16 bits: (-1, 2) becomes 0x0002FFFF, with y untouched.
LPARAM MouseAt(CPoint point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

// Shows the window without activating it, paints it and its children at once, and pumps what that
// posted before grabbing. ASSERT_NE needs a void function and leaves only this helper when it
// fails; the calling test goes on.
void SavePicture(CWnd& window, const char* name)
{
    window.ShowWindow(SW_SHOWNA);
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(theApp);
    QWidget* pWidget = vn::user::WidgetOf(window.GetSafeHwnd());
    ASSERT_NE(pWidget, nullptr);
    EXPECT_TRUE(pWidget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/") + QString::fromUtf8(name)));
}

// Library paths are wide strings with backslashes; std::filesystem and the streams here need them
// converted first.
fs::path Native(const CString& path)
{
    return VnToNativePath(path.GetString());
}

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A striped texture: dark head, light body, dark tail (bits a pixel given).
Kernel::CPtr<QuarnGDI::CLtBitmap> Texture(int width, int height, COLORREF body)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture(new QuarnGDI::CLtBitmap);
    std::vector<DWORD> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A fifth of the width, rounded down, is dark at each end. For 60 pixels that is 0 to
            // 11 and 48 to 59, which is where MakeBrush's repeat areas change, at 0.2 and 0.8.
            const bool end = x < width / 5 || x >= width - width / 5;
            const COLORREF c = end ? RGB(40, 40, 40) : body;
            // COLORREF keeps red in its lowest byte while the pixel wants it in bits 16 to 23, so
            // the channels are placed one by one under an opaque alpha. RGB(200, 60, 60) becomes
            // 0xFFC83C3C.
            pixels[size_t(y) * width + x] = 0xFF000000 | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    picture->SetARGB(width, height, pixels.data(), false);
    return picture;
}

} // namespace

// Fixture whose library holds Plain in the root, Charcoal in Art and Chalk in Art\Soft, so that
// every level of the tree has exactly one brush directly in it.
class Brushes : public RunningProgram
{
protected:
    // The dialogs whose answers the tests give through CAnsweredDialog::SetAnswer.
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_BRUSH_EDIT, IDD_BRUSH_CATEGORY }; }

    // The base comes first, because the pane, doc and view used below belong to the running
    // program. A failed ASSERT here makes the test framework skip the test body.
    void SetUp() override
    {
        RunningProgram::SetUp();
        pane = GetBrushPane();
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(pane->GetSafeHwnd(), nullptr);
        pane->SetActiveView(doc, view);
        root = StrokeBrushManager_App::GetBrushFolder();
        // Must hold before the loop below, which deletes whatever the folder contains.
        ASSERT_FALSE(root.IsEmpty());
        for (const auto& entry : fs::directory_iterator(Native(root))) {
            // An entry that lost its owner permissions could refuse to have its contents removed,
            // so they are given back first. The root folder itself stays.
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
            fs::remove_all(entry.path());
        }
        // The parent is made before its child, and both before the brushes, since MakeBrush writes
        // straight into them.
        QCFileName::CreateFolder(root + L"\\Art");
        QCFileName::CreateFolder(root + L"\\Art\\Soft");
        MakeBrush(root, L"Plain", RGB(200, 60, 60));
        MakeBrush(root + L"\\Art", L"Charcoal", RGB(90, 90, 90));
        MakeBrush(root + L"\\Art\\Soft", L"Chalk", RGB(230, 230, 200));
        // The brushes exist only as files until this reads them into the manager and the pane.
        Reload();
        VnSetMessageBoxHook(&AnswerBox);
    }

    void TearDown() override
    {
        // Set again before the base closes the program, so that boxes raised on the way down get
        // the standard answer whatever hook was left in place.
        VnSetMessageBoxHook(&AnswerBox);
        RunningProgram::TearDown();
    }

    static int AnswerYes(HWND, LPCWSTR text, LPCWSTR, UINT type)
    {
        s_boxes.emplace_back(text ? text : L"");
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }

    // Writes a brush file of a 60 by 12 texture and returns its path. The folder must exist and
    // the label must be usable as a file name, since it goes into the path unchanged. The library
    // does not know the brush until Reload. A failed write is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    static CString MakeBrush(const CString& folder, LPCWSTR label, COLORREF body)
    {
        Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(new QuarnGDI::CStroke_Brush);
        brush->SetLabel(label);
        brush->SetTexture(Texture(60, 12, body).Get());
        // Each area gives its start as a fraction of the texture, its method and whether it
        // repeats: a head up to 0.2, a repeated body of method 1 up to 0.8, and a tail. Later
        // tests rely on that 1 to tell an untouched brush from an edited one.
        brush->SetRepeatAreas({ { 0.0, 0, false }, { 0.2, 1, true }, { 0.8, 0, false } });
        const CString path = folder + L"\\" + label + L".vnr";
        // SerializeFile takes no path, so the file name has to be set before it. FALSE writes,
        // TRUE reads.
        brush->SetFileName(path);
        EXPECT_TRUE(brush->SerializeFile(FALSE));
        return path;
    }

    // Forgets the brushes in memory and reads the folder again, then rebuilds the tree and the
    // grid in that order, as both show what the manager holds. A pointer obtained from
    // LibraryBrush earlier should be fetched again afterwards.
    void Reload() const
    {
        StrokeBrushManager_App& library = StrokeBrushManager_App::Instance();
        library.RemoveAll();
        library.Load();
        pane->RebuildCategoryTree();
        pane->RefreshGrid();
    }

    // Labels in the order of the grid's rows, so a comparison checks the sorting as well as the
    // contents.
    std::vector<CString> Listed() const
    {
        std::vector<CString> labels;
        for (int i = 0; i < pane->GetGrid().GetCount(); ++i)
            labels.push_back(pane->GetBrushAt(i)->GetLabel());
        return labels;
    }

    // Row of the first brush with this label in the category now shown, or -1. Rows shift when the
    // category changes or brushes come and go, so the index is looked up right before use.
    int IndexOf(LPCWSTR label) const
    {
        for (int i = 0; i < pane->GetGrid().GetCount(); ++i)
            if (pane->GetBrushAt(i)->GetLabel() == label)
                return i;
        return -1;
    }

    // Searches the manager instead of the grid, so the result does not depend on the chosen
    // category. Entries that are not stroke brushes are passed over. The library keeps the
    // ownership; null means no such label.
    QuarnGDI::CStroke_Brush* LibraryBrush(LPCWSTR label) const
    {
        StrokeBrushManager_App& library = StrokeBrushManager_App::Instance();
        for (auto it = library.Begin(); it != library.End(); ++it)
            if (auto* pBrush = dynamic_cast<QuarnGDI::CStroke_Brush*>(it->second.Get()); pBrush && pBrush->GetLabel() == label)
                return pBrush;
        return nullptr;
    }

    // A click on a grid row, as the mouse makes it.
    void ClickRow(int index) const
    {
        // The row's rectangle is asked for at the time of the click, so the index must be a row of
        // the current list. Press and release are both sent, as a release alone chooses nothing,
        // and the pump then runs whatever the click posted.
        const CPoint point = pane->GetGrid().GetItemRect(index).CenterPoint();
        pane->GetGrid().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(point));
        pane->GetGrid().SendMessage(WM_LBUTTONUP, 0, MouseAt(point));
        PumpMessages(theApp);
    }

    // A brushed line: a rectangle whose line is the library brush.
    CPolyCurveDo* BrushedRectangle(LPCWSTR label)
    {
        // The click strokes the current selection, so the object is selected first. The root
        // category is chosen because it lists the brushes of all folders below it. On return the
        // pane still shows the root and nothing is selected, so callers choose their category and
        // selection again.
        CPolyCurveDo* pObject = Place(CRect(1000, 1000, 30000, 20000));
        Select({ pObject });
        pane->SelectCategory(root);
        ClickRow(IndexOf(label));
        Select({});
        return pObject;
    }

    // Null when the line is not a stroke style, and also when the stroke has no brush.
    static const QuarnGDI::CStroke_Brush* BrushOf(const CBaseDo* pObject)
    {
        const auto* pStyle = dynamic_cast<const QuarnGDI::CLineStyleStroke*>(pObject->GetLineStyle());
        return pStyle != nullptr ? pStyle->GetStroke().GetBrush() : nullptr;
    }

    // Belongs to the program; fetched anew by every SetUp.
    BrushPane* pane { nullptr };
    // Library folder without a closing separator, which is why the tests append "\\Art" and the
    // like.
    CString root;
};

TEST_F(Brushes, EachCategoryListsItsBrushesAndThoseBelowIt)
{
    // An empty path stands for the Document category. It lists nothing here because no object uses
    // a brush yet.
    const struct {
        CString category;
        std::vector<CString> labels;
    } cases[] = {
        { root, { L"Chalk", L"Charcoal", L"Plain" } },
        { root + L"\\Art", { L"Chalk", L"Charcoal" } },
        { root + L"\\Art\\Soft", { L"Chalk" } },
        { CString(), {} },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(pane->SelectCategory(c.category)) << static_cast<LPCWSTR>(c.category);
        EXPECT_EQ(Listed(), c.labels) << static_cast<LPCWSTR>(c.category);
    }
    // The tree: Document, Global, and the folders below Global.
    QUITreeComboBox& combo = pane->GetCategoryCombo();
    // Four entries: Document, Global, Art and Soft.
    ASSERT_EQ(combo.GetCount(), 4);
    CTreeCtrl& tree = combo.GetTreeCtrl();
    const HTREEITEM document = tree.GetRootItem();
    const HTREEITEM global = tree.GetNextSiblingItem(document);
    const HTREEITEM art = tree.GetChildItem(global);
    const HTREEITEM soft = tree.GetChildItem(art);
    EXPECT_EQ(combo.GetItemText(document), L"Document");
    EXPECT_EQ(combo.GetItemText(global), L"Global");
    EXPECT_EQ(combo.GetItemText(art), L"Art");
    EXPECT_EQ(combo.GetItemText(soft), L"Soft");
    // Depth counts from 0 at the top level: Global 0, Art 1, Soft 2.
    EXPECT_EQ(combo.GetDepth(soft), 2);
}

TEST_F(Brushes, ChoosingABrushStrokesTheSelectionAndReachesTheBrushControls)
{
    CPolyCurveDo* pObject = Place(CRect(1000, 1000, 30000, 20000));
    Select({ pObject });
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    // The object has a line but no brush yet, so there is no brush width to set.
    EXPECT_FALSE(Enabled(ID_CONTEXT_BRUSH_WIDTH));
    // A release without a press in the grid chooses nothing.
    const CPoint row = pane->GetGrid().GetItemRect(IndexOf(L"Charcoal")).CenterPoint();
    pane->GetGrid().SendMessage(WM_LBUTTONUP, 0, MouseAt(row));
    EXPECT_EQ(BrushOf(pObject), nullptr);
    ClickRow(IndexOf(L"Charcoal"));
    ASSERT_NE(BrushOf(pObject), nullptr);
    // Compared by ID rather than by pointer, so the object may hold a brush object of its own.
    EXPECT_EQ(BrushOf(pObject)->GetID(), LibraryBrush(L"Charcoal")->GetID());
    EXPECT_TRUE(Enabled(ID_CONTEXT_BRUSH));
    EXPECT_TRUE(Enabled(ID_CONTEXT_BRUSH_WIDTH));
    EXPECT_TRUE(Enabled(ID_CONTEXT_BRUSH_OPACITY));
    // The grid marks the brush the selection uses.
    pane->SelectFromSelection();
    EXPECT_EQ(pane->GetGrid().GetCurSel(), IndexOf(L"Charcoal"));
    // One step, undone at once.
    doc->GetCmdStack().Undo();
    // A single Undo takes the whole choice back, to a line without any brush.
    EXPECT_EQ(BrushOf(pObject), nullptr);

    // The Document category lists a brush of the document's that no file
    // holds, once an object uses it.
    Kernel::CPtr<QuarnGDI::CStroke_Brush> own(new QuarnGDI::CStroke_Brush(*LibraryBrush(L"Plain")));
    // A new ID, label and empty file name cut the copy loose from Plain and its file, so it can be
    // listed only as the document's own brush.
    own->SetID(QCCryptoID());
    own->SetLabel(L"Own");
    own->SetFileName(L"");
    // The object selected at the start is still the target, and using the brush is what brings it
    // into the Document category.
    Notify(StudioApplyBrush, StudioWord(own.Get()));
    ASSERT_TRUE(pane->SelectCategory(CString()));
    EXPECT_EQ(Listed(), std::vector<CString> { L"Own" });
}

TEST_F(Brushes, TheMenusAreEnabledByCategoryAndCell)
{
    // A menu item of -1 means no cell. Edit, copy and delete need a cell, adding needs a library
    // category, and renaming or deleting a category needs a folder below the root, because the
    // root itself cannot be changed. In Art, item 1 is Charcoal, after Chalk.
    const struct {
        CString category;
        int menuItem;
        bool edit, addBrush, addCategory, changeCategory;
    } cases[] = {
        { CString(), -1, false, false, false, false },
        { root, -1, false, true, true, false },
        { root, 0, true, true, true, false },
        { root + L"\\Art", 1, true, true, true, true },
    };
    for (const auto& c : cases) {
        pane->SelectCategory(c.category);
        // Set after the category, since the index counts the rows of the list now shown.
        pane->SetMenuItem(c.menuItem);
        const CString where = c.category + L" " + CString(std::to_wstring(c.menuItem).c_str());
        EXPECT_EQ(Enabled(ID_BRUSH_EDIT), c.edit) << static_cast<LPCWSTR>(where);
        EXPECT_EQ(Enabled(ID_BRUSH_COPY), c.edit) << static_cast<LPCWSTR>(where);
        EXPECT_EQ(Enabled(ID_BRUSH_DELETE), c.edit) << static_cast<LPCWSTR>(where);
        EXPECT_EQ(Enabled(ID_BRUSH_ADD), c.addBrush) << static_cast<LPCWSTR>(where);
        EXPECT_EQ(Enabled(ID_BRUSH_CATEGORY_ADD), c.addCategory) << static_cast<LPCWSTR>(where);
        EXPECT_EQ(Enabled(ID_BRUSH_CATEGORY_RENAME), c.changeCategory) << static_cast<LPCWSTR>(where);
        EXPECT_EQ(Enabled(ID_BRUSH_CATEGORY_DELETE), c.changeCategory) << static_cast<LPCWSTR>(where);
    }
    pane->SetMenuItem(-1);
}

// --- Brush Edit -------------------------------------------------------------------------------------

TEST_F(Brushes, BrushEditSectionsFollowTheirLimits)
{
    // This brush never enters the library; the dialog is given it directly.
    Kernel::CPtr<QuarnGDI::CStroke_Brush> plain(new QuarnGDI::CStroke_Brush);
    plain->SetLabel(L"Plain");
    plain->SetTexture(Texture(100, 20, RGB(10, 200, 10)).Get());
    auto text = [](CDialog& d, UINT id) {
        CString t;
        d.GetDlgItemText(static_cast<int>(id), t);
        return t;
    };
    // Changing the text alone commits nothing: the dialog takes the value when the edit loses
    // focus. That notification is sent by hand, with the control's ID and code in wParam and its
    // handle in lParam.
    auto type = [](CDialog& d, UINT id, LPCWSTR value) {
        d.SetDlgItemText(static_cast<int>(id), value);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(d.GetDlgItem(static_cast<int>(id))->GetSafeHwnd()));
    };
    // Each case types into one edit of a brush without repeat areas; the
    // three edits then show head, body and tail.
    const struct {
        // 0 types nothing, which shows the starting split: the whole texture is body.
        UINT edit;
        LPCWSTR typed;
        LPCWSTR head, body, tail;
    } cases[] = {
        { 0, L"", L"0.0", L"100.0", L"0.0" },
        { IDC_BRUSH_HEAD, L"30", L"30.0", L"70.0", L"0.0" },
        { IDC_BRUSH_HEAD, L"250", L"100.0", L"0.0", L"0.0" },
        { IDC_BRUSH_TAIL, L"25", L"0.0", L"75.0", L"25.0" },
        { IDC_BRUSH_BODY, L"40", L"30.0", L"40.0", L"30.0" },
        { IDC_BRUSH_BODY, L"500", L"0.0", L"100.0", L"0.0" },
        { IDC_BRUSH_HEAD, L"not a number", L"0.0", L"100.0", L"0.0" },
    };
    // The three values add up to 100. A typed head or tail takes its share from the body: head 30
    // leaves 70. A typed body splits the rest evenly: 40 leaves (100 - 40) / 2 = 30 on each side.
    // Values above 100 are held at 100, so a head of 250 leaves no body.
    for (const auto& c : cases) {
        CString head, body, tail;
        // Registered before DoModal, which runs it while the dialog is open. The edits are read
        // inside, as their windows are gone afterwards, and Cancel keeps one case from reaching
        // the next.
        CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
            if (c.edit != 0)
                type(d, c.edit, c.typed);
            head = text(d, IDC_BRUSH_HEAD);
            body = text(d, IDC_BRUSH_BODY);
            tail = text(d, IDC_BRUSH_TAIL);
            return IDCANCEL;
        });
        CStrokeBrushEditDlg dialog(false);
        dialog.SetBrush(plain.Get());
        dialog.DoModal();
        EXPECT_EQ(head, c.head) << c.typed;
        EXPECT_EQ(body, c.body) << c.typed;
        EXPECT_EQ(tail, c.tail) << c.typed;
    }
}

TEST_F(Brushes, BrushEditZoomsRepeatsAndEnablesByContent)
{
    Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(LibraryBrush(L"Charcoal"));
    std::vector<double> zooms;
    CString method, info;
    std::vector<QuarnGDI::CStrokeRepeatArea> areas;
    // Both start as the opposite of what is expected, so the checks fail if the dialog never
    // opens.
    bool categoryEnabled = true, headEnabled = false;
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        auto& dialog = static_cast<CStrokeBrushEditDlg&>(d);
        categoryEnabled = dialog.GetCategoryCombo().IsWindowEnabled() != FALSE;
        headEnabled = d.GetDlgItem(IDC_BRUSH_HEAD)->IsWindowEnabled() != FALSE;
        d.GetDlgItemText(IDC_BRUSH_INFO, info);
        // Each click adds 0.5 from a start of 1.0, so the fifth gives 3.5. The tenth would give
        // 6.0 but stops at the limit of 5.0. Ten clicks back would pass below 1.0 and stop there.
        for (int i = 0; i < 10; ++i) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ZOOM_IN, BN_CLICKED));
            zooms.push_back(dialog.GetPreview().GetZoom());
        }
        for (int i = 0; i < 10; ++i)
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ZOOM_OUT, BN_CLICKED));
        zooms.push_back(dialog.GetPreview().GetZoom());
        auto* pRepeat = static_cast<CComboBox*>(d.GetDlgItem(IDC_BRUSH_REPEAT));
        pRepeat->SetCurSel(4);
        pRepeat->GetLBText(4, method);
        // SetCurSel does not notify the parent, so the selection change a user would cause is sent
        // by hand.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_REPEAT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pRepeat->GetSafeHwnd()));
        SavePicture(d, "brush_edit_4_part.png");
        areas = dialog.GetBrush().GetRepeatAreas();
        return IDCANCEL;
    });
    // The flag marks a brush that is already in the library, for which the category cannot be
    // changed here; a new brush is opened with false.
    CStrokeBrushEditDlg dialog(true);
    dialog.SetBrush(brush.Get());
    dialog.DoModal();
    ASSERT_EQ(zooms.size(), 11u);
    EXPECT_DOUBLE_EQ(zooms[4], 3.5);
    EXPECT_DOUBLE_EQ(zooms[9], 5.0);
    EXPECT_DOUBLE_EQ(zooms[10], 1.0);
    EXPECT_EQ(method, L"4-Part");
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[1].method, 4);
    // Choosing another method changes only how the body is repeated; the borders at 0.2 and 0.8
    // stay.
    EXPECT_TRUE(areas[1].repeat);
    EXPECT_DOUBLE_EQ(areas[1].start, 0.2);
    EXPECT_DOUBLE_EQ(areas[2].start, 0.8);
    EXPECT_FALSE(categoryEnabled) << "an existing brush keeps its category";
    EXPECT_TRUE(headEnabled);
    EXPECT_EQ(info, L"Depth: 24bpp.  Dimensions: 60x12px");
    // Cancel: the library's brush is as it was.
    EXPECT_EQ(brush->GetRepeatAreas()[1].method, 1);

    // A new brush without a texture: only the texture can be chosen; an
    // 8-bit picture becomes grey.
    const CString picture = root + L"\\paletted.bmp";
    {
        // A picture of 8 bits a pixel with a red colour table.
        const int width = 8, height = 4;
        // 14 bytes of file header and 40 of info header, 256 colours of 4 bytes, then 8 x 4 pixels
        // of one byte: 1110 bytes. Rows of 8 are already a multiple of 4, so they need no padding.
        std::string bmp(54 + 1024 + width * height, '\0');
        // Writes a number with its lowest byte first, as the format stores them; 0x4D42 in two
        // bytes comes out as "BM".
        auto put = [&bmp](size_t at, uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        put(0, 0x4D42, 2);
        put(2, static_cast<uint32_t>(bmp.size()), 4);
        // Where the pixels start: 54 + 1024 = 1078 bytes into the file.
        put(10, 54 + 1024, 4);
        put(14, 40, 4);
        put(18, width, 4);
        put(22, height, 4);
        put(26, 1, 2);
        put(28, 8, 2);
        put(46, 256, 4);
        // A colour table entry is stored blue, green, red, unused. Shifting by 16 fills only the
        // red byte, so entry 200 is a pure red of 200.
        for (int i = 0; i < 256; ++i)
            put(54 + 4 * i, static_cast<uint32_t>(i) << 16, 4);
        // Every pixel uses entry 200. Keeping the colour table would show (200, 0, 0), whose
        // channels differ, and the grey check below would fail.
        for (int i = 0; i < width * height; ++i)
            bmp[54 + 1024 + i] = static_cast<char>(200);
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the dialog loads it.
        std::ofstream(Native(picture), std::ios::binary) << bmp;
    }
    bool nameEnabled = true;
    DWORD pixel = 0;
    LONG depth = 0;
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        auto& dialog = static_cast<CStrokeBrushEditDlg&>(d);
        // Read before any texture is loaded, when the name is still disabled. The same control is
        // checked again after the load.
        nameEnabled = d.GetDlgItem(IDC_BRUSH_NAME)->IsWindowEnabled() != FALSE;
        // A failed load is reported by the return value, and the next load still works.
        EXPECT_FALSE(dialog.LoadTexture(root + L"\\missing.png"));
        EXPECT_TRUE(dialog.LoadTexture(picture));
        depth = dialog.GetBrush().GetTexture()->GetBitsPerPixel();
        pixel = dialog.GetBrush().GetTexture()->GetPixel(1, 1);
        EXPECT_TRUE(d.GetDlgItem(IDC_BRUSH_NAME)->IsWindowEnabled());
        EXPECT_TRUE(dialog.GetCategoryCombo().IsWindowEnabled());
        return IDCANCEL;
    });
    CStrokeBrushEditDlg fresh(false);
    // Null starts the dialog on a new, empty brush.
    fresh.SetBrush(nullptr);
    fresh.DoModal();
    EXPECT_FALSE(nameEnabled);
    EXPECT_EQ(depth, 8);
    const BYTE r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    EXPECT_TRUE(r == g && g == b) << std::hex << pixel;
    // Loading a picture names the brush after the file, without its extension. The dialog object
    // keeps its brush after it closes, even on Cancel.
    EXPECT_EQ(fresh.GetBrush().GetLabel(), L"paletted");
}

// --- commands ---------------------------------------------------------------------------------------

TEST_F(Brushes, NewCopiedEditedAndDeletedBrushesAreFilesOfTheLibrary)
{
    // A new brush with an empty name: "Temp", made unique when taken.
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    const CString picture = root + L"\\stripes.png";
    ASSERT_TRUE(Texture(50, 10, RGB(0, 120, 255))->Save(picture));
    // The same empty name is given twice: the first brush takes Temp.vnr and the second must get
    // another name that also begins with Temp.
    for (int round = 0; round < 2; ++round) {
        CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
            static_cast<CStrokeBrushEditDlg&>(d).LoadTexture(picture);
            // Cleared after the load, because loading a picture names the brush after its file.
            d.SetDlgItemText(IDC_BRUSH_NAME, L"");
            return IDOK;
        });
        Command(ID_BRUSH_ADD);
    }
    EXPECT_TRUE(fs::exists(Native(root + L"\\Art\\Temp.vnr")));
    // The empty braces are the end iterator of the folder. rfind with position 0 matches only at
    // the start of the name.
    EXPECT_EQ(std::count_if(fs::directory_iterator(Native(root + L"\\Art")), {},
                            [](const auto& e) { return e.path().filename().string().rfind("Temp", 0) == 0; }),
              2);
    // A label that is no file name keeps its label; its file stays in the category.
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        static_cast<CStrokeBrushEditDlg&>(d).LoadTexture(picture);
        d.SetDlgItemText(IDC_BRUSH_NAME, L"../../x");
        return IDOK;
    });
    Command(ID_BRUSH_ADD);
    ASSERT_NE(LibraryBrush(L"../../x"), nullptr);
    // Slashes turn into underscores and the leading dots go, so "../../x" is filed as "_.._x"
    // directly in Art.
    EXPECT_EQ(LibraryBrush(L"../../x")->GetFileName(), root + L"\\Art\\_.._x.vnr");

    // A copy: "Copy of" the label, a file of its own.
    pane->SetMenuItem(IndexOf(L"Charcoal"));
    CString offered;
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        d.GetDlgItemText(IDC_BRUSH_NAME, offered);
        return IDOK;
    });
    // The copy command acts on the cell marked by SetMenuItem, so no row has to be clicked for it.
    Command(ID_BRUSH_COPY);
    EXPECT_EQ(offered, L"Copy of Charcoal");
    EXPECT_TRUE(fs::exists(Native(root + L"\\Art\\Copy of Charcoal.vnr")));
    EXPECT_TRUE(fs::exists(Native(root + L"\\Art\\Charcoal.vnr")));

    // An edit of a brush an object uses: the object follows, the file is
    // rewritten in place, the document is modified.
    CPolyCurveDo* pObject = BrushedRectangle(L"Charcoal");
    // Cleared after the rectangle is placed and stroked, as those change the document too. A set
    // flag further down then comes from the edit.
    doc->SetModifiedFlag(FALSE);
    const std::string before = Bytes(Native(root + L"\\Art\\Charcoal.vnr"));
    // BrushedRectangle left the pane on the root, where the row numbers differ.
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    pane->SetMenuItem(IndexOf(L"Charcoal"));
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        // The same label keeps the brush in the same file, which is what lets the bytes be
        // compared before and after.
        d.SetDlgItemText(IDC_BRUSH_NAME, L"Charcoal");
        auto* pRepeat = static_cast<CComboBox*>(d.GetDlgItem(IDC_BRUSH_REPEAT));
        pRepeat->SetCurSel(3);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_REPEAT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pRepeat->GetSafeHwnd()));
        return IDOK;
    });
    Command(ID_BRUSH_EDIT);
    EXPECT_NE(Bytes(Native(root + L"\\Art\\Charcoal.vnr")), before);
    ASSERT_NE(BrushOf(pObject), nullptr);
    EXPECT_EQ(BrushOf(pObject)->GetRepeatAreas()[1].method, 3);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(LibraryBrush(L"Charcoal")->GetRepeatAreas()[1].method, 3);
    // The command drops the marked cell when it is done, so the next one has to mark it again.
    EXPECT_EQ(pane->GetMenuItem(), -1);

    // Deleting: the file and the entry go, the object keeps its brush.
    pane->SetMenuItem(IndexOf(L"Charcoal"));
    Command(ID_BRUSH_DELETE);
    EXPECT_FALSE(fs::exists(Native(root + L"\\Art\\Charcoal.vnr")));
    EXPECT_EQ(LibraryBrush(L"Charcoal"), nullptr);
    EXPECT_EQ(IndexOf(L"Charcoal"), -1);
    // The object's brush does not depend on the library's entry or its file.
    ASSERT_NE(BrushOf(pObject), nullptr);
    EXPECT_EQ(BrushOf(pObject)->GetLabel(), L"Charcoal");
}

TEST_F(Brushes, AFailedWriteLeavesTheBrushAndItsFile)
{
    // The brush's new file cannot be made beside the old one.
    const CString file = root + L"\\Art\\Charcoal.vnr";
    // The new contents are written under this name before they replace the old file. A folder in
    // its place blocks that whatever rights the user has, which a read-only flag would not do.
    fs::create_directory(Native(file + L".tmp"));
    const std::string before = Bytes(Native(file));
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    pane->SetMenuItem(IndexOf(L"Charcoal"));
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        auto* pRepeat = static_cast<CComboBox*>(d.GetDlgItem(IDC_BRUSH_REPEAT));
        pRepeat->SetCurSel(3);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_REPEAT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pRepeat->GetSafeHwnd()));
        return IDOK;
    });
    Command(ID_BRUSH_EDIT);
    ASSERT_EQ(s_boxes.size(), 1u);
    // One box tells the user; s_boxes holds its text.
    EXPECT_NE(s_boxes[0].find(L"could not be saved"), std::wstring::npos);
    EXPECT_EQ(Bytes(Native(file)), before);
    ASSERT_NE(LibraryBrush(L"Charcoal"), nullptr);
    // The brush in memory must stay in step with its file: both keep method 1, not the 3 chosen in
    // the dialog.
    EXPECT_EQ(LibraryBrush(L"Charcoal")->GetRepeatAreas()[1].method, 1);
    EXPECT_NE(IndexOf(L"Charcoal"), -1);
    fs::remove(Native(file + L".tmp"));
}

TEST_F(Brushes, StretchingTheWholeTextureStoresNoRepeatAreas)
{
    ASSERT_TRUE(pane->SelectCategory(root));
    pane->SetMenuItem(IndexOf(L"Plain"));
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        // With head and tail both at 0 the body covers the whole texture. Each edit needs its own
        // lost-focus notification to take effect.
        for (const UINT edit : { IDC_BRUSH_HEAD, IDC_BRUSH_TAIL }) {
            CWnd* pEdit = d.GetDlgItem(static_cast<int>(edit));
            pEdit->SetWindowText(L"0");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(edit, EN_KILLFOCUS), reinterpret_cast<LPARAM>(pEdit->GetSafeHwnd()));
        }
        auto* pRepeat = static_cast<CComboBox*>(d.GetDlgItem(IDC_BRUSH_REPEAT));
        // Entry 0 sets method 0, which stretches. One stretched area over the full length says no
        // more than having none, so the brush is expected to store an empty list.
        pRepeat->SetCurSel(0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_REPEAT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pRepeat->GetSafeHwnd()));
        return IDOK;
    });
    Command(ID_BRUSH_EDIT);
    ASSERT_NE(LibraryBrush(L"Plain"), nullptr);
    EXPECT_TRUE(LibraryBrush(L"Plain")->GetRepeatAreas().empty());
    // Checks the file as well as the memory: the library is dropped and read again, and the brush
    // is looked up afresh.
    Reload();
    EXPECT_TRUE(LibraryBrush(L"Plain")->GetRepeatAreas().empty()) << "as read again from its file";
}

TEST_F(Brushes, CategoriesRefuseHostileNamesAndRenamesOntoOthers)
{
    // An empty name, the parent folder, both kinds of separator, a path leading upward, and 300
    // characters, which is more than the 255 that file systems commonly allow in one name.
    const CString hostile[] = { L"", L"..", L"a/b", L"a\\b", L"../../x", CString(L'n', 300) };
    ASSERT_TRUE(pane->SelectCategory(root));
    // Starts one folder above the root, so that a folder made beside the library would show up
    // too.
    const auto listing = [this] {
        std::vector<fs::path> entries;
        for (const auto& e : fs::recursive_directory_iterator(Native(root).parent_path()))
            entries.push_back(e.path());
        return entries;
    };
    const auto before = listing();
    for (const CString& name : hostile) {
        // Emptied for every name, so that the count below belongs to this name alone.
        s_boxes.clear();
        CAnsweredDialog::SetAnswer(IDD_BRUSH_CATEGORY, [&](CDialog& d) {
            d.SetDlgItemText(IDC_BRUSH_CATEGORY_NAME, name);
            // Presses OK inside the dialog so that its own check runs and complains. The refusal
            // leaves it open, and the Cancel returned next closes it.
            d.SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        Command(ID_BRUSH_CATEGORY_ADD);
        EXPECT_EQ(s_boxes.size(), 1u) << static_cast<LPCWSTR>(name);
    }
    EXPECT_EQ(listing(), before) << "nothing made anywhere";

    // A new category: a folder, chosen at once; one of a name taken: nothing.
    CAnsweredDialog::SetAnswer(IDD_BRUSH_CATEGORY, [](CDialog& d) {
        d.SetDlgItemText(IDC_BRUSH_CATEGORY_NAME, L"Inks");
        return IDOK;
    });
    Command(ID_BRUSH_CATEGORY_ADD);
    EXPECT_TRUE(fs::is_directory(Native(root + L"\\Inks")));
    // Null when no category is chosen, so this guards the access that follows.
    ASSERT_NE(pane->GetSelectedCategory(false), nullptr);
    EXPECT_EQ(pane->GetSelectedCategory(false)->path, root + L"\\Inks");

    // Renaming Art onto Inks is refused; onto Media moves its brushes' files.
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    s_boxes.clear();
    CAnsweredDialog::SetAnswer(IDD_BRUSH_CATEGORY, [](CDialog& d) {
        d.SetDlgItemText(IDC_BRUSH_CATEGORY_NAME, L"Inks");
        return IDOK;
    });
    Command(ID_BRUSH_CATEGORY_RENAME);
    EXPECT_EQ(s_boxes.size(), 1u);
    // The refused rename left the folder and its brush where they were.
    EXPECT_TRUE(fs::exists(Native(root + L"\\Art\\Charcoal.vnr")));
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    CAnsweredDialog::SetAnswer(IDD_BRUSH_CATEGORY, [](CDialog& d) {
        d.SetDlgItemText(IDC_BRUSH_CATEGORY_NAME, L"Media");
        return IDOK;
    });
    Command(ID_BRUSH_CATEGORY_RENAME);
    EXPECT_TRUE(fs::exists(Native(root + L"\\Media\\Soft\\Chalk.vnr")));
    // The brushes in memory follow the folder, even one two levels down, so that a later save goes
    // to the new place.
    EXPECT_EQ(LibraryBrush(L"Chalk")->GetFileName(), root + L"\\Media\\Soft\\Chalk.vnr");
    EXPECT_TRUE(pane->SelectCategory(root + L"\\Media\\Soft"));
    EXPECT_EQ(Listed(), std::vector<CString> { L"Chalk" });
}

TEST_F(Brushes, DeletingACategoryAsksAndStaysInsideTheLibrary)
{
    // A folder outside that a link inside the category leads to.
    const fs::path outside = Native(root).parent_path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "kept";
    // A delete that followed this link would empty the folder outside; only the link itself may
    // go.
    fs::create_directory_symlink(outside, Native(root + L"\\Art\\link"));

    // Answered OK, which is no Yes: nothing goes.
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    Command(ID_BRUSH_CATEGORY_DELETE);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"Delete Category 'Art'. Are you Sure?");
    EXPECT_TRUE(fs::exists(Native(root + L"\\Art\\Charcoal.vnr")));

    // Left Ctrl skips the question.
    HWND hMain = Frame()->GetSafeHwnd();
    ::PostMessageW(hMain, WM_KEYDOWN, VK_CONTROL, 0);
    // The key press is posted, so it takes effect once the queue has been pumped, which must
    // happen before the command asks for the key.
    PumpMessages(theApp);
    s_boxes.clear();
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    Command(ID_BRUSH_CATEGORY_DELETE);
    ::PostMessageW(hMain, WM_KEYUP, VK_CONTROL, 0);
    // The release is pumped as well, so that Ctrl does not stay down for later steps.
    PumpMessages(theApp);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_FALSE(fs::exists(Native(root + L"\\Art")));
    // The link went with the category, while the folder it led to is untouched.
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_EQ(LibraryBrush(L"Charcoal"), nullptr);
    EXPECT_EQ(LibraryBrush(L"Chalk"), nullptr);
    // The parent is chosen; the tree lost the category and the one below it.
    ASSERT_NE(pane->GetSelectedCategory(false), nullptr);
    EXPECT_EQ(pane->GetSelectedCategory(false)->path, root);
    // Art took Soft with it, so of the four entries Document and Global remain.
    EXPECT_EQ(pane->GetCategoryCombo().GetCount(), 2);
    EXPECT_EQ(pane->GetCategories().size(), 2u);
    // Lies beside the library's root, where the emptying in SetUp does not reach.
    fs::remove_all(outside);
}

TEST_F(Brushes, TheBrushPreviewOpensBrushEditOnTheDocumentsBrush)
{
    CPolyCurveDo* pObject = BrushedRectangle(L"Plain");
    // Selected again, because BrushedRectangle ends with nothing selected and the command works on
    // the selection.
    Select({ pObject });
    ASSERT_TRUE(Enabled(ID_CONTEXT_BRUSH));
    CString shown;
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        d.GetDlgItemText(IDC_BRUSH_NAME, shown);
        d.SetDlgItemText(IDC_BRUSH_NAME, L"Plain edited");
        return IDOK;
    });
    // Stroking the rectangle already modified the document; after this only the edit can set the
    // flag.
    doc->SetModifiedFlag(FALSE);
    Command(ID_CONTEXT_BRUSH);
    EXPECT_EQ(shown, L"Plain");
    ASSERT_NE(BrushOf(pObject), nullptr);
    EXPECT_EQ(BrushOf(pObject)->GetLabel(), L"Plain edited");
    EXPECT_TRUE(doc->IsModified());
    // The library's brush and file are not the document's.
    EXPECT_NE(LibraryBrush(L"Plain"), nullptr);
    // Cancel changes nothing.
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [](CDialog& d) {
        d.SetDlgItemText(IDC_BRUSH_NAME, L"Other");
        return IDCANCEL;
    });
    Command(ID_CONTEXT_BRUSH);
    EXPECT_EQ(BrushOf(pObject)->GetLabel(), L"Plain edited");
}

TEST_F(Brushes, CreateVectorBrushFilesTheSelectionAsABrushThatStrokesLines)
{
    EXPECT_FALSE(Enabled(ID_TOOLS_CREATE_VECTOR_BRUSH)) << "nothing selected";
    // Two shapes side by side; the box of both is (1000, 1000)-(31000, 16000).
    CPolyCurveDo* pFirst = Place(CRect(1000, 1000, 11000, 11000), RGB(200, 40, 40));
    CPolyCurveDo* pSecond = Place(CRect(21000, 6000, 31000, 16000), RGB(40, 40, 200));
    Select({ pFirst, pSecond });
    ASSERT_TRUE(Enabled(ID_TOOLS_CREATE_VECTOR_BRUSH));
    ASSERT_TRUE(pane->SelectCategory(root + L"\\Art"));
    CString info, shownName;
    // Each flag starts as the opposite of the expected value, so a dialog that never opened cannot
    // pass.
    bool nameOn = false, headOn = true, repeatOn = true, categoryOn = false;
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog& d) {
        auto& dialog = static_cast<CStrokeBrushEditDlg&>(d);
        d.GetDlgItemText(IDC_BRUSH_INFO, info);
        d.GetDlgItemText(IDC_BRUSH_NAME, shownName);
        nameOn = d.GetDlgItem(IDC_BRUSH_NAME)->IsWindowEnabled() != FALSE;
        headOn = d.GetDlgItem(IDC_BRUSH_HEAD)->IsWindowEnabled() != FALSE;
        repeatOn = d.GetDlgItem(IDC_BRUSH_REPEAT)->IsWindowEnabled() != FALSE;
        categoryOn = dialog.GetCategoryCombo().IsWindowEnabled() != FALSE;
        // One step in and one back out, so the picture is saved at the starting zoom.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ZOOM_IN, BN_CLICKED));
        EXPECT_DOUBLE_EQ(dialog.GetPreview().GetZoom(), 1.5);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ZOOM_OUT, BN_CLICKED));
        SavePicture(d, "brush_edit_vector.png");
        d.SetDlgItemText(IDC_BRUSH_NAME, L"Two Squares");
        return IDOK;
    });
    Command(ID_TOOLS_CREATE_VECTOR_BRUSH);
    EXPECT_EQ(info, L"Vector Outlines");
    EXPECT_EQ(shownName, L"Vector");
    EXPECT_TRUE(nameOn);
    EXPECT_FALSE(headOn);
    EXPECT_FALSE(repeatOn);
    EXPECT_TRUE(categoryOn);

    // Filed in the category the pane showed, listed there, and read back whole.
    const fs::path file = Native(root + L"\\Art\\Two Squares.vnr");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(IndexOf(L"Two Squares"), -1);
    pane->MoveWindow(0, 0, 250, 200);
    SavePicture(*pane, "brushes_pane_vector.png");
    // A separate brush filled from the file alone, so the checks cover what was written and not
    // what the library holds in memory.
    QuarnGDI::CStroke_Brush read;
    read.SetFileName(root + L"\\Art\\Two Squares.vnr");
    ASSERT_TRUE(read.SerializeFile(TRUE));
    ASSERT_TRUE(read.HasVectorDesc());
    EXPECT_FALSE(read.HasTexture());
    // Refers into read, which lives to the end of the test; the brush on the line is compared with
    // it further down.
    const QuarnGDI::CStrokeVectorDesc& desc = *read.GetVectorDesc();
    ASSERT_EQ(desc.GetCount(), 2);
    // Drawn from the last selected to the first, each mapped into the unit
    // square with y upward: the second shape (right, lower) comes first.
    const struct {
        // The box is 30000 wide and 15000 high. The second shape spans x (21000 - 1000) / 30000 =
        // 2/3 to 1, and y 1/3 to 1 counted downward, which turned upward is 0 to 2/3. The first
        // shape spans x 0 to 1/3 and, turned the same way, y 1/3 to 1.
        COLORREF colour;
        double left, bottom, right, top;
    } expected[] = { { RGB(40, 40, 200), 2.0 / 3, 0, 1, 2.0 / 3 }, { RGB(200, 40, 40), 0, 1.0 / 3, 1.0 / 3, 1 } };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QuarnGDI::CStrokeVectorItem& item = desc.GetItem(i);
        const auto* pFill = dynamic_cast<const QuarnGDI::CFillSolid*>(&item.GetFill());
        ASSERT_NE(pFill, nullptr);
        EXPECT_EQ(pFill->GetColour()->GetRGB(nullptr), expected[i].colour);
        // Starts inside out and beyond the unit square, so the first point replaces all four
        // limits and an item without points fails the checks.
        double l = 9, b = 9, r = -9, t = -9;
        for (const auto& curve : item.GetCurves())
            for (const Q2DDblPoint& p : curve.points) {
                l = std::min(l, p.x);
                r = std::max(r, p.x);
                b = std::min(b, p.y);
                t = std::max(t, p.y);
            }
        EXPECT_NEAR(l, expected[i].left, 1e-9);
        EXPECT_NEAR(r, expected[i].right, 1e-9);
        EXPECT_NEAR(b, expected[i].bottom, 1e-9);
        EXPECT_NEAR(t, expected[i].top, 1e-9);
    }

    // Chosen for a line 4000 units wide, the line draws the two squares along it.
    Q2DCurve line;
    line.StartCurve(CPoint(2000, 5000));
    line.AddLine(CPoint(62000, 5000));
    CPolyCurveDo* pLine = PlaceCurve(line);
    // The width is set before the brush is chosen and is the one the brush is drawn at.
    pLine->SetLineStyle(QuarnGDI::CLineStyleSolid(4000), 0xFFFFFFFF);
    Select({ pLine });
    // The pane still shows Art, where the new brush is listed.
    ClickRow(IndexOf(L"Two Squares"));
    ASSERT_NE(BrushOf(pLine), nullptr);
    ASSERT_TRUE(BrushOf(pLine)->HasVectorDesc());
    EXPECT_EQ(*BrushOf(pLine)->GetVectorDesc(), desc);
    QuarnGDI::CBitmapRC rc;
    ASSERT_TRUE(rc.Create(640, 100));
    QuarnGDI::CRenderContextStack stack(&rc);
    // A hundredth of the document: the line runs from x 20 to 620 at y 50,
    // 40 pixels wide; red above it in its first third, blue below in its last.
    stack.PushTransform(Q2DLtGeneral(0.01, 0, 0, 0, 0.01, 0));
    pLine->RenderEffects(&stack);
    stack.PopTransform();
    // The line covers y 30 to 70. Red fills x 20 to 220 in the upper two thirds, down to about y
    // 57, so (120, 40) is red and (120, 60) is bare. Blue fills x 420 to 620 from about y 43 down,
    // so (520, 60) is blue and (520, 40) is bare. x 320 lies in the gap between them.
    const struct {
        int x, y;
        DWORD colour;
    } probes[] = { { 120, 40, 0xC82828 }, { 120, 60, 0xFFFFFF }, { 520, 60, 0x2828C8 }, { 520, 40, 0xFFFFFF },
                   { 320, 50, 0xFFFFFF } };
    for (const auto& p : probes)
        EXPECT_EQ(rc.GetPixel(p.x, p.y) & 0xFFFFFF, p.colour) << p.x << "," << p.y << " " << std::hex << rc.GetPixel(p.x, p.y);
    rc.GetBitmap()->Save(CString(VN_TEST_OUTPUT "/vector_brush_from_selection_on_a_line.png"));
}

TEST_F(Brushes, PictureOfThePane)
{
    CPolyCurveDo* pObject = BrushedRectangle(L"Chalk");
    Select({ pObject });
    ASSERT_TRUE(pane->SelectCategory(root));
    CStudioManager* pStudio = GetStudioManager();
    ASSERT_NE(pStudio, nullptr);
    // A fixed size keeps the saved picture the same from run to run.
    pane->MoveWindow(0, 0, 250, 200);
    SavePicture(*pane, "brushes_pane.png");
    // The tree's pictures: Document, a category folder and Global.
    CImageList* pImages = pane->GetCategoryCombo().GetTreeCtrl().GetImageList(TVSIL_NORMAL);
    ASSERT_NE(pImages, nullptr);
    EXPECT_EQ(pImages->GetImageCount(), 3);
}

TEST_F(Brushes, TheBrushComboDrawsItsBrushesAndNothingElse)
{
    CBrushComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 200, 200), Frame(), 4711));
    combo.AddBrush(LibraryBrush(L"Plain"));
    // An entry without a brush, which takes index 1 and must paint nothing.
    combo.AddBrush(nullptr);
    CWindowDC screen(static_cast<CWnd*>(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 120, 20);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    // Which items paint: the brush only (a dark head at its left end).
    const struct {
        int index;
        bool painted;
    } cases[] = { { 0, true }, { 1, false }, { 2, false }, { -1, false } };
    for (const auto& c : cases) {
        // An unlikely colour is laid down before each case; if the pixel in the middle still has
        // it, nothing was painted.
        dc.FillSolidRect(0, 0, 120, 20, RGB(1, 2, 3));
        DRAWITEMSTRUCT item {};
        item.CtlType = ODT_COMBOBOX;
        item.itemID = static_cast<UINT>(c.index);
        item.hDC = dc.GetSafeHdc();
        item.rcItem = CRect(0, 0, 120, 20);
        // GetBrush is asked with indices out of range too, and gives null for them as the check
        // after the loop shows.
        item.itemData = reinterpret_cast<ULONG_PTR>(combo.GetBrush(c.index));
        combo.DrawItem(&item);
        EXPECT_EQ(dc.GetPixel(60, 10) != RGB(1, 2, 3), c.painted) << c.index;
    }
    // The bitmap must be out of the device context before either is destroyed.
    dc.SelectObject(pOld);
    EXPECT_EQ(combo.GetBrush(5), nullptr);
    combo.DestroyWindow();
}

TEST_F(Brushes, AClickOnThePaintbrushsBrushPreviewOpensBrushEdit)
{
    // A QuickShape rectangle, as the QuickShape tool makes it.
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(0);
    shape->SetBounds(CRect(1000, 1000, 30000, 20000));
    doc->GetSpread(0)->AddObject(shape.Get());
    Select({ shape.Get() });
    pane->SelectCategory(root);
    ClickRow(IndexOf(L"Plain"));
    ASSERT_NE(BrushOf(shape.Get()), nullptr);
    // The preview sits on the context toolbar of this tool, so it can be found only once the tool
    // is chosen.
    Command(ID_TOOL_PAINTBRUSH);
    CBrushPreviewWnd* pPreview = CBrushPreviewWnd::FromContextToolBar();
    ASSERT_NE(pPreview, nullptr);
    bool opened = false;
    CAnsweredDialog::SetAnswer(IDD_BRUSH_EDIT, [&](CDialog&) {
        opened = true;
        return IDCANCEL;
    });
    // The point lies inside the preview, and both halves of the click are sent to that window
    // directly.
    pPreview->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(CPoint(10, 5)));
    pPreview->SendMessage(WM_LBUTTONUP, 0, MouseAt(CPoint(10, 5)));
    // Pumped before the check, so an opening that was posted instead of done at once is seen as
    // well.
    PumpMessages(theApp);
    EXPECT_TRUE(opened);
    // Goes back to the pointer tool, so that the paintbrush does not stay active.
    Command(ID_TOOL_POINTER);
}
