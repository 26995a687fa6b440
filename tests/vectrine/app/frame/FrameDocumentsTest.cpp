// The main frame with drawing windows in it: the menu bar of the active
// document's kind, and the brush preview of the context toolbar following
// the selection.
#include "../../view/ViewTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/selection/Selection.h"
#include "studio/BrushPreviewWnd.h"
#include "tools/BaseMt.h"
#include "tools/LineSelectMt.h"
#include "view/VectrineView.h"

#include <Vectrine/CommandsRes.h>
#include <Vectrine/FileCmdsRes.h>
#include <Vectrine/LineToolsRes.h>
#include <Vectrine/MainFrameRes.h>
#include <Vectrine/ShapeToolsRes.h>
#include <Vectrine/ToolsRes.h>
#include <Vectrine/ViewRes.h>
#include <Vectrine/resource.h>

#include <QUI/ToolBar.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/PressureProfile.h>

#include <afxpriv.h>

#include <algorithm>
#include <filesystem>

namespace {

// Notes the commands its windows send.
class CCommandFrame : public CMainFrame
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && lParam)
            m_commands.push_back(LOWORD(wParam));
        return CMainFrame::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> m_commands;
};

class FrameDocumentsTest : public CoreTest
{
protected:
    static void SetUpTestSuite()
    {
        static wchar_t commandLine[] = L"";
        AfxWinInit(nullptr, nullptr, commandLine, SW_SHOW);
    }

    void SetUp() override
    {
        CoreTest::SetUp();
        m_frame = new CCommandFrame;
        ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        AfxGetApp()->m_pMainWnd = m_frame;
        m_frame->ShowWindow(SW_SHOW);
        m_template = new CMultiDocTemplate(IDR_VECTRINETYPE, RUNTIME_CLASS(CVectrineDoc), RUNTIME_CLASS(CMDIChildWnd),
                                           RUNTIME_CLASS(CVectrineView));
        m_template->LoadTemplate();
    }

    void TearDown() override
    {
        AfxGetApp()->m_pMainWnd = nullptr;
        if (m_frame)
            m_frame->DestroyWindow();  // with the document windows
        for (auto& doc : m_docs)
            m_template->RemoveDocument(doc.get());
        m_docs.clear();
        delete m_template;
        CoreTest::TearDown();
    }

    static void Pump()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }

    // A drawing or an animation in a new window of the frame, active.
    CVectrineDoc* Open(bool animation)
    {
        auto doc = std::make_unique<CVectrineDoc>();
        CVnDocModel model(animation ? QuarnUiGdi::DocModel::TypeAnimation : QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(720000, 540000));
        doc->SetDocModel(model);
        doc->m_bAutoDelete = FALSE;
        m_template->AddDocument(doc.get());
        CFrameWnd* pChild = m_template->CreateNewFrame(doc.get(), nullptr);
        EXPECT_NE(pChild, nullptr);
        if (pChild == nullptr)
            return nullptr;
        m_template->InitialUpdateFrame(pChild, doc.get(), TRUE);
        Pump();
        m_docs.push_back(std::move(doc));
        return m_docs.back().get();
    }

    static CMDIChildWnd* WindowOf(CVectrineDoc* pDoc)
    {
        POSITION pos = pDoc->GetFirstViewPosition();
        CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
        return pView ? dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
    }

    // Whether a submenu anywhere in the menu holds the command.
    static bool Holds(HMENU hMenu, UINT id)
    {
        for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
            if (HMENU hSub = ::GetSubMenu(hMenu, i)) {
                if (Holds(hSub, id))
                    return true;
            } else if (::GetMenuItemID(hMenu, i) == id) {
                return true;
            }
        }
        return false;
    }

    HMENU MenuBar() const { return ::GetMenu(m_frame->m_hWnd); }

    CCommandFrame* m_frame { nullptr };
    CMultiDocTemplate* m_template { nullptr };
    std::vector<std::unique_ptr<CVectrineDoc>> m_docs;
};

// Each activation puts a fresh menu of the document's kind on the bar: the
// Layers menu for a drawing, the Frames menu for an animation, no authoring
// commands, and a Window menu listing the windows. The menu it replaces is
// freed once, and every window shares the one in use.
TEST_F(FrameDocumentsTest, TheMenuBarFollowsTheActiveDocumentsKind)
{
    const HMENU hDefault = MenuBar();
    ASSERT_NE(hDefault, nullptr);
    EXPECT_FALSE(Holds(hDefault, ID_FILE_EXECUTE_WIZARD)) << "pruned at creation";

    CVectrineDoc* pDrawing = Open(false);
    CVectrineDoc* pAnimation = Open(true);
    ASSERT_NE(pDrawing, nullptr);
    ASSERT_NE(pAnimation, nullptr);
    ASSERT_TRUE(pAnimation->IsAnimation());

    std::vector<HMENU> replaced;
    struct Step {
        const char* what;
        CVectrineDoc* active;
        bool animation;
    } steps[] = { { "back to the drawing", pDrawing, false },
                  { "the animation again", pAnimation, true },
                  { "the drawing once more", pDrawing, false } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const HMENU hBefore = MenuBar();
        m_frame->MDIActivate(WindowOf(step.active));
        Pump();
        const HMENU hMenu = MenuBar();
        ASSERT_NE(hMenu, hBefore);
        EXPECT_EQ(hMenu, m_template->m_hMenuShared);
        for (CVectrineDoc* pDoc : { pDrawing, pAnimation })
            EXPECT_EQ(WindowOf(pDoc)->m_hMenuShared, hMenu);
        EXPECT_EQ(Holds(hMenu, ID_LAYER_ADD), !step.animation);
        EXPECT_EQ(Holds(hMenu, ID_FRAME_NEW), step.animation);
        EXPECT_TRUE(Holds(hMenu, ID_FILE_OPEN));
        for (const UINT id : { UINT(ID_FILE_EXECUTE_WIZARD), UINT(ID_FILE_REPLACE) })
            EXPECT_FALSE(Holds(hMenu, id));
        // The Window menu lists both windows below its own three commands.
        HMENU hWindow = m_frame->GetWindowMenuPopup(hMenu);
        ASSERT_NE(hWindow, nullptr);
        EXPECT_GE(::GetMenuItemCount(hWindow), 3 + 2);
        EXPECT_FALSE(::IsMenu(hBefore)) << "the menu shared before is freed";
        replaced.push_back(hBefore);
        EXPECT_TRUE(::IsMenu(hDefault)) << "the frame's own menu stays";
    }
    // Closing one window leaves the other with the live menu.
    WindowOf(pAnimation)->MDIDestroy();
    Pump();
    EXPECT_TRUE(::IsMenu(MenuBar()));
    EXPECT_EQ(WindowOf(pDrawing)->m_hMenuShared, m_template->m_hMenuShared);
    EXPECT_FALSE(Holds(MenuBar(), ID_FRAME_NEW));
}

// The program's document windows: the first opens maximised, a new one
// follows a maximised one and stays as it comes after windows shown
// normally; a window maximises only at its first activation.
TEST_F(FrameDocumentsTest, TheFirstWindowOpensMaximisedAndNewOnesFollowAMaximisedOne)
{
    m_template->m_pFrameClass = RUNTIME_CLASS(CChildFrame);
    CVectrineDoc* pFirst = Open(false);
    ASSERT_NE(pFirst, nullptr);
    CMDIChildWnd* pFirstWnd = WindowOf(pFirst);
    ASSERT_NE(dynamic_cast<CChildFrame*>(pFirstWnd), nullptr);
    EXPECT_TRUE(pFirstWnd->IsZoomed()) << "the first window";

    CVectrineDoc* pSecond = Open(false);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_TRUE(WindowOf(pSecond)->IsZoomed()) << "after a maximised one";

    for (CVectrineDoc* pDoc : { pFirst, pSecond })
        WindowOf(pDoc)->ShowWindow(SW_RESTORE);
    Pump();
    CVectrineDoc* pThird = Open(false);
    ASSERT_NE(pThird, nullptr);
    EXPECT_FALSE(WindowOf(pThird)->IsZoomed()) << "after windows shown normally";

    // Activated again, a window keeps its state.
    pFirstWnd->ActivateFrame();
    Pump();
    EXPECT_FALSE(pFirstWnd->IsZoomed());

    m_frame->MDIMaximize(WindowOf(pThird));
    Pump();
    CVectrineDoc* pFourth = Open(false);
    ASSERT_NE(pFourth, nullptr);
    EXPECT_TRUE(WindowOf(pFourth)->IsZoomed()) << "after a maximised one again";
}

// Authoring mode keeps the authoring commands but for saving wizard fills
// and transparencies.
TEST_F(FrameDocumentsTest, AuthoringCommandsStayOnlyInAuthoringMode)
{
    for (const bool authoring : { false, true }) {
        SCOPED_TRACE(authoring);
        HMENU hMenu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_VECTRINETYPE));
        ASSERT_NE(hMenu, nullptr);
        // The wizard-saving commands, as a menu built for authoring would hold them.
        HMENU hFile = ::GetSubMenu(hMenu, 0);
        ::AppendMenuW(hFile, MF_STRING, 33217, L"Save Wizard &Fills");
        ::AppendMenuW(hFile, MF_STRING, 1099, L"Save Wi&zard Trans");
        CMainFrame::PruneWizardItems(hMenu, authoring);
        EXPECT_EQ(Holds(hMenu, 33000), authoring) << "Database";
        EXPECT_EQ(Holds(hMenu, ID_FILE_EXECUTE_WIZARD), authoring);
        EXPECT_EQ(Holds(hMenu, ID_FILE_REPLACE), authoring);
        EXPECT_EQ(Holds(hMenu, 33003), authoring);
        EXPECT_FALSE(Holds(hMenu, 33217));
        EXPECT_FALSE(Holds(hMenu, 1099));
        EXPECT_TRUE(Holds(hMenu, ID_FILE_OPEN));
        ::DestroyMenu(hMenu);
    }
}

class BrushPreviewTest : public FrameDocumentsTest
{
protected:
    void SetUp() override
    {
        FrameDocumentsTest::SetUp();
        doc = Open(false);
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CVectrineView*>(WindowOf(doc)->GetActiveView());
        ASSERT_NE(view, nullptr);
        WindowOf(doc)->MDIMaximize();
        CObjectDefaults& defaults = doc->GetObjectDefaults();
        defaults.SetBrushLineStyle(QuarnGDI::CLineStyleStroke(2880), QuarnGDI::CLineStyle::MaskAll);
        defaults.SetLineFill(0, QuarnGDI::CFillSolid(kBlue));
    }

    // A brush stroke across the page with a pressure curve, selected.
    CPolyCurveDo* SelectStroke(COLORREF colour, bool brush = true)
    {
        Q2DCurve curve;
        curve.AddLine(CPoint(72000, 72000));
        curve.AddLine(CPoint(360000, 144000));
        Kernel::CPtr<CPolyCurveDo> line(new CPolyCurveDo(curve));
        QuarnGDI::CLineStyleStroke style(7200);
        QuarnGDI::CPressureProfile pressure;
        pressure.StartCurve(Q2DDblPoint(0, 0.2));
        pressure.AddLine(Q2DDblPoint(1, 1));
        style.GetStroke().GetPressure().SetPressure(&pressure);
        if (brush)
            line->SetLineStyle(style, QuarnGDI::CLineStyle::MaskAll);
        line->SetLineFill(QuarnGDI::CFillSolid(colour));
        doc->GetSpread(0)->AddObject(line.Get());
        doc->GetSelection().SetSingle(line.Get(), 0);
        return line.Get();
    }

    CBrushPreviewWnd* Preview() const { return CBrushPreviewWnd::FromContextToolBar(); }

    // The sample's middle and the preview's corner inside its frame.
    COLORREF Middle() const
    {
        CRect client;
        Preview()->GetClientRect(&client);
        CClientDC dc(Preview());
        return dc.GetPixel(client.CenterPoint()) & 0xFFFFFF;
    }
    COLORREF Corner() const
    {
        CClientDC dc(Preview());
        return dc.GetPixel(1, 1) & 0xFFFFFF;
    }

    static constexpr COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 160, 0);

    CVectrineDoc* doc { nullptr };
    CVectrineView* view { nullptr };
};

// The paintbrush's context toolbar holds the preview over its button; with
// nothing selected it shows the defaults' brush at 85 % of its height, a
// selected brush stroke shows that stroke's colour at constant width, and a
// disabled preview is greyed.
TEST_F(BrushPreviewTest, ThePreviewShowsTheSelectionsBrushOrTheDefaults)
{
    view->OnCmdMsg(ID_TOOL_PAINTBRUSH, CN_COMMAND, nullptr, nullptr);
    Pump();
    QUIToolBar* pBar = m_frame->GetContextToolBar();
    ASSERT_NE(pBar, nullptr);
    CBrushPreviewWnd* pPreview = Preview();
    ASSERT_NE(pPreview, nullptr) << "control 1872 of the context toolbar";
    EXPECT_EQ(pPreview->GetDlgCtrlID(), ID_CONTEXT_BRUSH);
    EXPECT_TRUE(pPreview->IsWindowVisible());
    CRect client;
    pPreview->GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(100, 21));
    EXPECT_GT(pPreview->GetLabelSize().cx, 0);

    m_frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_TRUE(pPreview->IsWindowEnabled()) << "the defaults have a brush";
    ASSERT_NE(pPreview->GetLineStyle(), nullptr);
    EXPECT_DOUBLE_EQ(pPreview->GetLineStyle()->GetWidth(), 0.85 * 21);
    EXPECT_EQ(Middle(), kBlue) << "the defaults' line colour";
    const COLORREF face = Corner();
    EXPECT_NE(face, kBlue);

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    EXPECT_TRUE(::VnSaveWindowImage(m_frame->m_hWnd, CString(VN_TEST_OUTPUT "/paintbrush-context-toolbar.png")));

    CPolyCurveDo* pStroke = SelectStroke(kRed);
    pPreview->UpdateFromSelection(&doc->GetSelection());
    pPreview->UpdatePreview();
    EXPECT_EQ(Middle(), kRed);
    ASSERT_NE(pPreview->GetLineStyle(), nullptr);
    EXPECT_EQ(pPreview->GetLineStyle()->GetStroke().GetPressure().GetPressure(), nullptr)
        << "the sample has the brush's full width";
    const auto* pOwn = dynamic_cast<QuarnGDI::CLineStyleStroke*>(pStroke->GetLineStyle());
    ASSERT_NE(pOwn, nullptr);
    EXPECT_NE(pOwn->GetStroke().GetPressure().GetPressure(), nullptr) << "the object keeps its pressure";
    // Near the left end the full-width sample is as thick as in the middle.
    CClientDC dc(pPreview);
    EXPECT_EQ(dc.GetPixel(8, client.Height() / 2 - 6) & 0xFFFFFF, kRed);

    // A selected line without a brush: the defaults again, but there is no
    // brush to edit: the preview is off, its sample grey and covered.
    SelectStroke(kGreen, false);
    pPreview->UpdateFromSelection(&doc->GetSelection());
    pPreview->UpdatePreview();
    EXPECT_EQ(pPreview->GetLineStyle()->GetWidth(), 0.85 * 21);
    m_frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_FALSE(pPreview->IsWindowEnabled());
    const COLORREF grey = Middle();
    EXPECT_NE(grey, kBlue);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    EXPECT_NE(Corner(), face) << "covered with translucent grey";
    doc->GetSelection().RemoveAll();
    m_frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_TRUE(pPreview->IsWindowEnabled());
    EXPECT_EQ(Middle(), kBlue);

    // A click asks the frame to edit the brush shown.
    m_frame->m_commands.clear();
    pPreview->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    pPreview->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
    Pump();
    EXPECT_EQ(std::count(m_frame->m_commands.begin(), m_frame->m_commands.end(), UINT(ID_CONTEXT_BRUSH)), 1);
}

// The paintbrush repaints the preview after an edit or a defaults change,
// but not while it draws a stroke.
TEST_F(BrushPreviewTest, ThePaintbrushUpdatesThePreviewAfterEditsButNotWhileDrawing)
{
    view->OnCmdMsg(ID_TOOL_PAINTBRUSH, CN_COMMAND, nullptr, nullptr);
    Pump();
    ASSERT_NE(Preview(), nullptr);
    CPolyCurveDo* pStroke = SelectStroke(kRed);
    EXPECT_EQ(Middle(), kBlue) << "no hint yet";
    doc->UpdateAllViews(nullptr, DocHint::EndEdit);
    Pump();
    EXPECT_EQ(Middle(), kRed);

    // While the brush draws, an edit leaves the preview as it was.
    CRect client;
    view->GetClientRect(&client);
    const CPoint at = client.CenterPoint();
    view->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    view->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    for (int step = 1; step <= 4; ++step)
        view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 20 * step, at.y + 5 * step));
    Pump();
    ASSERT_TRUE(view->GetTool()->IsDragging());
    pStroke->SetLineFill(QuarnGDI::CFillSolid(kGreen));
    doc->UpdateAllViews(nullptr, DocHint::EndEdit);
    Pump();
    EXPECT_EQ(Middle(), kRed);
    view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + 100, at.y + 25));
    Pump();
    ASSERT_FALSE(view->GetTool()->IsDragging());

    // A defaults change reaches it too; a hint of another kind does not.
    doc->GetSelection().RemoveAll();
    doc->GetObjectDefaults().SetLineFill(0, QuarnGDI::CFillSolid(kGreen));
    doc->UpdateAllViews(nullptr, DocHint::ColourDisplay);
    Pump();
    EXPECT_NE(Middle(), kGreen);
    doc->UpdateAllViews(nullptr, DocHint::ObjectDefaults);
    Pump();
    EXPECT_EQ(Middle(), kGreen);
}

// A selected brush stroke hands the pointer over to the line pointer, which
// keeps the preview with the selection after edits.
TEST_F(BrushPreviewTest, TheLinePointerUpdatesThePreviewAfterEdits)
{
    view->OnCmdMsg(ID_TOOL_POINTER, CN_COMMAND, nullptr, nullptr);
    Pump();
    CPolyCurveDo* pStroke = SelectStroke(kRed);
    view->SetSelection(CBaseDoVector { CBaseDoPtr(pStroke) }, 0, true);
    Pump();
    ASSERT_NE(dynamic_cast<CLineSelectMt*>(view->GetTool()), nullptr);
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Middle(), kRed);
    pStroke->SetLineFill(QuarnGDI::CFillSolid(kGreen));
    doc->UpdateAllViews(nullptr, DocHint::EndChange);
    Pump();
    EXPECT_EQ(Middle(), kGreen);
}

} // namespace
