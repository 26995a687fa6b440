// The running program as its command tests drive it. The program starts once
// for the test program, in a private world whose message boxes are answered
// OK (and noted); each test starts with one empty drawing, nothing selected
// and nothing to undo. Commands reach the main frame as WM_COMMAND, studio
// notifications go through the main window as a pane sends them, and a
// drawing is compared as its archive form: the spreads' streams as saved.
//
// The test program defines the application object, `CVectrineApp theApp;`.
#pragma once

#include "../app/AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "dialogs/AnsweredDialog.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StudioNotify.h"
#include "view/VectrineView.h"

#include <TestSupport/ArchiveBytes.h>

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

extern CVectrineApp theApp;

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Where two archive forms part, for a message shorter than both forms.
inline ::testing::AssertionResult SameForm(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "forms differ from hex digit " << at << " (sizes " << actual.size() << ", "
                                         << expected.size() << "): " << actual.substr(at > 40 ? at - 40 : 0, 120)
                                         << " instead of " << expected.substr(at > 40 ? at - 40 : 0, 120);
}

class RunningProgram : public ::testing::Test
{
protected:
    // One program for every suite of the test program; its world goes when
    // all of them have run.
    static void SetUpTestSuite()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        s_world.Create(TestMachineRegistry() + s_machineRegistryExtra);
        ::testing::AddGlobalTestEnvironment(new WorldRemoval);
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    // Each test starts with one empty drawing.
    void SetUp() override
    {
        PumpMessages(theApp);
        s_boxes.clear();
        if (Documents().empty())
            Command(ID_FILE_NEW);
        std::vector<CVectrineDoc*> documents = Documents();
        for (size_t i = 1; i < documents.size(); ++i) {
            documents[i]->SetModifiedFlag(FALSE);
            documents[i]->OnCloseDocument();
        }
        PumpMessages(theApp);
        doc = Documents().front();
        view = GetActiveVectrineView();
        ASSERT_NE(view, nullptr);
        Prepare();
        view->ClearSelection();
        CSpread* pSpread = doc->GetSpread(0);
        for (int l = 0; l < pSpread->GetLayerCount(); ++l) {
            CLayer* pLayer = pSpread->GetLayer(l);
            while (pLayer->GetCount() > 0)
                pLayer->RemoveAt(pLayer->GetCount() - 1);
        }
        doc->ClearCmdStack();
        doc->GetCmdStack().SetStackSize(50);
    }

    void TearDown() override { ClearAnswers(); }

    // What a suite sets up besides the empty drawing, once the view is known
    // and before the drawing is emptied (a tool, the object defaults).
    virtual void Prepare() {}

    // The dialogs a suite's tests answer: their answers go after each test.
    virtual std::vector<UINT> AnsweredDialogs() const { return {}; }

    void ClearAnswers() const
    {
        for (UINT id : AnsweredDialogs())
            CAnsweredDialog::SetAnswer(id, {});
    }

    // What a suite's rectangles have besides their fill (nothing).
    virtual void Dress(CPolyCurveDo&) const {}

    static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd); }

    static std::vector<CVectrineDoc*> Documents()
    {
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    static void Command(UINT id, UINT code = 0)
    {
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
        PumpMessages(theApp);
    }

    // A studio notification as a pane sends it: through the main window.
    static LRESULT Notify(UINT code, LPARAM payload = 0, LPARAM second = 0)
    {
        const LRESULT result = NotifyMainWnd(StudioNotifyId, code, payload, second);
        PumpMessages(theApp);
        return result;
    }

    // What a menu or toolbar would show of the command: enabled, and its
    // check state (-1 when the handler sets none).
    struct UiState {
        bool enabled { false };
        int check { -1 };
    };

    static UiState Ui(UINT id)
    {
        struct CProbeUI : CCmdUI {
            UiState state;
            void Enable(BOOL on) override
            {
                state.enabled = on != FALSE;
                m_bEnableChanged = TRUE;
            }
            void SetCheck(int check) override { state.check = check; }
        } probe;
        probe.m_nID = id;
        probe.DoUpdate(Frame(), TRUE);
        return probe.state;
    }

    // Whether a command is enabled, a toolbar's as well as a menu's.
    static bool Enabled(UINT id) { return Ui(id).enabled; }

    // The item of the menu bar holding the command, after its menu was
    // opened: its text, and whether it is enabled.
    struct MenuState {
        CString text;
        bool enabled { false };
        bool checked { false };
        bool found { false };
    };

    static MenuState Menu(UINT id)
    {
        MenuState state;
        HMENU hBar = ::GetMenu(Frame()->GetSafeHwnd());
        HMENU hOwner = nullptr;
        int index = -1;
        if (hBar == nullptr || !FindItem(hBar, id, hOwner, index))
            return state;
        Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hOwner), 0);
        wchar_t text[128] = {};
        ::GetMenuStringW(hOwner, static_cast<UINT>(index), text, 128, MF_BYPOSITION);
        state.text = text;
        const UINT flags = ::GetMenuState(hOwner, static_cast<UINT>(index), MF_BYPOSITION);
        state.enabled = (flags & (MF_GRAYED | MF_DISABLED)) == 0;
        state.checked = (flags & MF_CHECKED) != 0;
        state.found = true;
        return state;
    }

    // A filled rectangle, or curve, on the current layer of the drawing's
    // first spread (or of another document's).
    CPolyCurveDo* Place(const CRect& rect, COLORREF fill = PlacedFill, CVectrineDoc* pDoc = nullptr) const
    {
        Q2DCurve curve;
        curve.AddRect(rect);
        return PlaceCurve(curve, fill, pDoc);
    }

    CPolyCurveDo* PlaceCurve(const Q2DCurve& curve, COLORREF fill = PlacedFill, CVectrineDoc* pDoc = nullptr) const
    {
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        object->SetFill(QuarnGDI::CFillSolid(fill), false, true);
        Dress(*object);
        (pDoc != nullptr ? pDoc : doc)->GetSpread(0)->AddObject(object.Get());
        // An object fixes its centre of rotation the first time anyone asks
        // for it (selecting it does); ask now, so that the forms compared
        // hold it from the start.
        object->GetRotationCentre();
        return object.Get();
    }

    // Free text in the document defaults' text attributes, its origin at a
    // point of the drawing's first spread.
    CArtTextDo* PlaceText(const CString& words, const CPoint& at) const
    {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(words);
        doc->GetObjectDefaults().ApplyTo(text.Get(), false);
        text->MoveOriginTo(at.x, at.y);
        doc->GetSpread(0)->AddObject(text.Get());
        text->GetRotationCentre();
        return text.Get();
    }

    void Select(std::initializer_list<CBaseDo*> objects) const
    {
        CBaseDoVector selected;
        for (CBaseDo* pObject : objects)
            selected.emplace_back(pObject);
        view->SetSelection(selected, 0, true);
        PumpMessages(theApp);
    }

    // Puts the mouse cursor over a point of the first spread.
    void PointAt(const CPoint& spread) const
    {
        CPoint point = spread;
        view->GetSpreadToLayoutTransform(0).ApplyTo(point);
        point = view->LayoutToWindow(point);
        view->ClientToScreen(&point);
        ::SetCursorPos(point.x, point.y);
    }

    // The streams of the spreads, their layers and objects as saved.
    static std::string ArchiveForm(CVectrineDoc* pDoc)
    {
        std::string form;
        for (int i = 0; i < pDoc->GetSpreadCount(); ++i) {
            CSpread* pSpread = pDoc->GetSpread(i);
            form += TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { pSpread->Serialize(ar); }));
            form += "|";
        }
        return form;
    }
    std::string ArchiveForm() const { return ArchiveForm(doc); }

    CLayer* Layer() const { return doc->GetSpread(0)->GetCurrentLayer(); }
    CBaseDo* At(int index) const { return Layer()->GetItem(index); }

    CString UndoText() const
    {
        QCCmdStack& stack = doc->GetCmdStack();
        return stack.CanUndo(0) ? stack.GetUndo(0)->GetDescription(25) : CString();
    }

    static constexpr COLORREF PlacedFill = RGB(40, 90, 200);

    // What a test program adds to the machine's registry (set before the
    // program starts: the installation's picture filters, say).
    inline static std::string s_machineRegistryExtra;

    // The private world; the texts of the message boxes shown in this test.
    inline static PrivateWorld s_world;
    inline static std::vector<std::wstring> s_boxes;

    static int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
    {
        s_boxes.emplace_back(text ? text : L"");
        return IDOK;
    }

    CVectrineDoc* doc { nullptr };
    CVectrineView* view { nullptr };

private:
    class WorldRemoval : public ::testing::Environment
    {
    public:
        void TearDown() override { s_world.Remove(); }
    };

    static bool FindItem(HMENU hMenu, UINT id, HMENU& hOwner, int& index)
    {
        for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
            if (HMENU hSub = ::GetSubMenu(hMenu, i)) {
                if (FindItem(hSub, id, hOwner, index))
                    return true;
            } else if (::GetMenuItemID(hMenu, i) == id) {
                hOwner = hMenu;
                index = i;
                return true;
            }
        }
        return false;
    }
};
