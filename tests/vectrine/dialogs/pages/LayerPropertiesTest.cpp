// Layer Properties opened by Add Layer and Layer Properties: the proposed
// name, the refused names, and the one step each command records.
#include "../../commands/RunningProgram.h"

#include "dialogs/document/LayerPropertiesDlg.h"

#include <Vectrine/CommandsRes.h>
#include <Vectrine/MainFrameRes.h>

#include <filesystem>

class LayerProperties : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_LAYER_PROPERTIES }; }

    // The first spread with layers of the names, first to last.
    void Name(std::initializer_list<const wchar_t*> names) const
    {
        CSpread& spread = *doc->GetSpread(0);
        while (spread.GetLayerCount() > static_cast<int>(names.size()))
            spread.DeleteLayer(spread.GetLayerCount() - 1);
        while (spread.GetLayerCount() < static_cast<int>(names.size())) {
            Kernel::CPtr<CLayer> layer(new CLayer(L"x"));
            layer->SetSpread(&spread);
            spread.AddLayer(layer.Get());
        }
        int i = 0;
        for (const wchar_t* name : names)
            spread.GetLayer(i++)->SetName(name);
        spread.SetCurrentLayer(0);
    }
};

// The proposal starts at the layer count + 1 and is raised past every name
// taken, rescanning from the first layer; an animation proposes frames.
TEST_F(LayerProperties, ANewLayerIsProposedTheFirstFreeNumberAfterTheCount)
{
    struct Case {
        const char* what;
        bool animation;
        std::initializer_list<const wchar_t*> names;
        const wchar_t* proposed;
    };
    const Case cases[] = {
        { "Layer 4 then Layer 5 on the rescan", false, { L"Layer 5", L"Layer 4", L"Layer 2" }, L"Layer 6" },
        { "letter case ignored", false, { L"layer 3", L"LAYER 4" }, L"Layer 5" },
        { "the fourth frame", true, { L"Frame 1", L"Frame 2", L"Frame 3" }, L"Frame 4" },
        { "nothing taken", false, { L"Paper", L"Ink" }, L"Layer 3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->GetDocModel().SetType(c.animation ? QuarnUiGdi::DocModel::TypeAnimation
                                               : QuarnUiGdi::DocModel::TypeDrawing);
        Name(c.names);
        EXPECT_EQ(CLayerPropertiesDlg::FreeName(*doc->GetSpread(0)), c.proposed);
    }
    doc->GetDocModel().SetType(QuarnUiGdi::DocModel::TypeDrawing);
}

// Add Layer shows the proposal selected under the caption "Add Layer" and
// refuses a name taken in another case; Layer Properties renames, and one
// Undo restores the name.
TEST_F(LayerProperties, AddLayerRefusesATakenNameAndPropertiesRenameAsOneStep)
{
    Name({ L"Layer 1", L"Layer 2" });
    std::wstring caption, shown;
    bool selected = false;
    COLORREF colour = 0;
    CAnsweredDialog::SetAnswer(IDD_LAYER_PROPERTIES, [&](CDialog& dialog) {
        CString text;
        dialog.GetWindowText(text);
        caption = text.GetString();
        CString name;
        dialog.GetDlgItemText(IDC_LAYER_NAME, name);
        shown = name.GetString();
        int start = 0, end = 0;
        static_cast<CEdit*>(dialog.GetDlgItem(IDC_LAYER_NAME))->GetSel(start, end);
        selected = start == 0 && end == static_cast<int>(shown.size());
        colour = static_cast<QuarnUiGdi::ColourCellButton*>(dialog.GetDlgItem(IDC_LAYER_COLOUR))->GetColour();
        dialog.SetDlgItemText(IDC_LAYER_NAME, L"LAYER 2");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/add-layer.png")));
        return IDCANCEL;
    });
    Command(ID_LAYER_ADD);
    EXPECT_EQ(caption, L"Add Layer");
    EXPECT_EQ(shown, L"Layer 3");
    EXPECT_TRUE(selected);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"\"LAYER 2\" already exists.");
    EXPECT_EQ(doc->GetSpread(0)->GetLayerCount(), 2);
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));

    // An existing layer may take any name, its own in another case too.
    CLayer* pLayer = doc->GetSpread(0)->GetCurrentLayer();
    pLayer->SetColour(RGB(10, 20, 30));
    const std::string before = ArchiveForm();
    CAnsweredDialog::SetAnswer(IDD_LAYER_PROPERTIES, [&](CDialog& dialog) {
        CString text;
        dialog.GetWindowText(text);
        caption = text.GetString();
        colour = static_cast<QuarnUiGdi::ColourCellButton*>(dialog.GetDlgItem(IDC_LAYER_COLOUR))->GetColour();
        dialog.SetDlgItemText(IDC_LAYER_NAME, L"LAYER 1");
        dialog.CheckDlgButton(IDC_LAYER_LOCKED, BST_CHECKED);
        return IDOK;
    });
    s_boxes.clear();
    Command(ID_LAYER_PROPERTIES);
    EXPECT_EQ(caption, L"Layer Properties");
    EXPECT_EQ(colour, RGB(10, 20, 30)) << "the colour cell shows the layer's colour";
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_EQ(pLayer->GetName(), L"LAYER 1");
    EXPECT_TRUE(pLayer->HasFlag(CLayer::FlagLocked));
    EXPECT_EQ(UndoText(), L"Edit Layer");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(pLayer->GetName(), L"Layer 1");
    EXPECT_FALSE(pLayer->HasFlag(CLayer::FlagLocked));
    EXPECT_EQ(ArchiveForm(), before);
}
