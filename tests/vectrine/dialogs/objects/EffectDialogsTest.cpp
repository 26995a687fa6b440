// Filter Effects opened by its command: effects switched in the dialog show
// on the selected objects at once and in the preview, Cancel gives the
// objects their earlier effects byte for byte and OK records one step.
#include "../../commands/RunningProgram.h"

#include "dialogs/effects/EffectsPreview.h"
#include "dialogs/effects/LayerEffectsDlg.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/effects/DoFX.h"

#include <Vectrine/AttributesRes.h>
#include <Vectrine/MainFrameRes.h>

#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>

#include <filesystem>

// The object as large as fits 10 pixels inside the window, in its middle:
// a tall, thin object is scaled by its height and centred across.
TEST(EffectsPreview, TheObjectFitsTenPixelsInsideInTheMiddle)
{
    struct Case { CRect client, object, world; };
    const Case cases[] = {
        { CRect(0, 0, 200, 100), CRect(0, 0, 1000, 10000), CRect(-12000, -1250, 13000, 11250) },
        { CRect(0, 0, 120, 120), CRect(0, 0, 10000, 1000), CRect(-1000, -5500, 11000, 6500) },
        { CRect(0, 0, 200, 100), CRect(0, 0, 0, 0), CRect(0, 0, 0, 0) },
        { CRect(0, 0, 20, 100), CRect(0, 0, 1000, 1000), CRect(0, 0, 0, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEffectsPreview::WorldRect(c.client, c.object), c.world) << c.object.Width() << "x" << c.object.Height();
}

class EffectDialogs : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_LAYER_EFFECTS }; }

    // The archive form with every object's centre of rotation worked out,
    // which an edit forgets until asked.
    std::string Form(std::initializer_list<CBaseDo*> objects) const
    {
        for (CBaseDo* pObject : objects)
            pObject->GetRotationCentre();
        return ArchiveForm();
    }
};

TEST_F(EffectDialogs, FilterEffectsShowLiveAndCancelOrOkLeaveNoneOrOneStep)
{
    CBaseDo* first = Place(CRect(10000, 10000, 40000, 30000));
    CBaseDo* second = Place(CRect(50000, 10000, 60000, 50000));
    Select({ first, second });
    const std::string before = Form({ first, second });
    const int steps = doc->GetCmdStack().UndoSize();
    for (const int button : { IDCANCEL, IDOK }) {
        CAnsweredDialog::SetAnswer(IDD_LAYER_EFFECTS, [&](CDialog& shown) {
            auto& dialog = static_cast<CVectrineLayerEffectsDlg&>(shown);
            shown.SendDlgItemMessage(IDC_EFFECT_SLOT0 + Raster::CDropShadowEffect::s_nSlot, BM_CLICK);
            EXPECT_NE(first->GetEffectsHolder()->GetDropShadow(), nullptr) << "live";
            EXPECT_NE(second->GetEffectsHolder()->GetDropShadow(), nullptr);
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
            EXPECT_NE(dialog.GetPreview().GetImage(), nullptr);
            if (button == IDOK)
                return IDOK;
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            shown.ShowWindow(SW_SHOW);
            shown.UpdateWindow();
            EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/filter-effects.png")));
            shown.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        });
        Command(ID_FORMAT_FILTER_EFFECTS);
        ClearAnswers();
        if (button == IDCANCEL) {
            EXPECT_EQ(Form({ first, second }), before) << "Cancel";
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
        }
    }
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1);
    EXPECT_NE(second->GetEffectsHolder()->GetDropShadow(), nullptr);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Form({ first, second }), before);
}

class Instant3dDialog : public EffectDialogs
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_INSTANT_3D }; }

    static double Depth(CBaseDo* pObject) { return pObject->Get3dEffects()->GetParameters().GetDepth(); }
};

// Live changes reach every selected object from the first one's values;
// Cancel gives each its parameters and switch back, the one that was off
// included; OK with the switch off turns all off as one step.
TEST_F(Instant3dDialog, LiveChangesCancelToTheEarlierStateAndOkIsOneStep)
{
    CBaseDo* first = Place(CRect(10000, 10000, 40000, 30000));
    CBaseDo* second = Place(CRect(50000, 10000, 60000, 50000));
    Q3dApplet::Parameters deep = first->Get3dEffects()->GetParameters();
    deep.SetDepth(12000);
    first->Get3dEffects()->SetParameters(deep);
    first->Set3dEffectsEnabled(true);
    Select({ first, second });
    const std::string before = Form({ first, second });
    const int steps = doc->GetCmdStack().UndoSize();
    for (const int button : { IDCANCEL, IDOK }) {
        CAnsweredDialog::SetAnswer(IDD_INSTANT_3D, [&](CDialog& dialog) {
            EXPECT_EQ(dialog.GetDlgItemInt(IDC_THREED_DEPTH), 12000u) << "from the first object";
            dialog.SetDlgItemInt(IDC_THREED_DEPTH, 20000, FALSE);
            EXPECT_TRUE(second->Has3dEffects()) << "live";
            EXPECT_EQ(Depth(second), 20000);
            dialog.SendDlgItemMessage(IDC_THREED_ON, BM_CLICK);
            EXPECT_FALSE(first->Has3dEffects());
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
            if (button == IDOK)
                return IDOK;
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            dialog.ShowWindow(SW_SHOW);
            dialog.UpdateWindow();
            EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/instant-3d.png")));
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        });
        Command(ID_FORMAT_INSTANT_3D);
        ClearAnswers();
        if (button == IDCANCEL) {
            EXPECT_TRUE(first->Has3dEffects());
            EXPECT_EQ(Depth(first), 12000);
            EXPECT_FALSE(second->Has3dEffects());
            EXPECT_EQ(Form({ first, second }), before) << "Cancel";
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
        }
    }
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1);
    EXPECT_FALSE(first->Has3dEffects());
    EXPECT_FALSE(second->Has3dEffects());
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(first->Has3dEffects());
    EXPECT_EQ(Form({ first, second }), before);
}
