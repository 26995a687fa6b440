// A logo wizard file of 500 objects named by questions of every kind the
// builder changes (texts, envelopes, shades, contrasts, fills, objects kept
// or removed, pictures left unanswered): the design built from the answers
// and placed on the page's "Paper" layer, replacing the previous one, as the
// watermark wizard's Finish does. No outside program builds such designs, so
// the benchmark stands alone.
#include "browser/wizards/PageWizard.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/selection/Selection.h"
#include "model/settings/RegistryKey.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int kObjects = 500;

struct Question {
    const wchar_t* name;
    const wchar_t* descriptor;
    const wchar_t* value;
    const wchar_t* answer;
};

const Question kQuestions[] = {
    { L"Words", L"T,Name", L"Sample", L"Brand" },      { L"Shape", L"E,Env", L"3", L"5" },
    { L"Shade", L"I,Faint", L"100", L"40" },           { L"Contrast", L"C,Punch", L"0", L"25" },
    { L"Colour", L"F,Paint,C", L"[255 0 0]", L"0" },   { L"Keep", L"O,Keep", L"1", L"1" },
    { L"Drop", L"O,Drop", L"1", L"0" },                { L"Picture", L"P,Pict", L"", L"" },
};
const wchar_t* const kNames[] = { L"Env", L"Faint", L"Punch", L"Paint", L"Keep", L"Drop", L"Pict", L"Faint,Punch" };

struct Setup {
    std::string file;
    std::unique_ptr<CDatabase> asked;
    std::unique_ptr<CVectrineDoc> user;

    Setup()
    {
        char home[] = "/tmp/vn-wizbench-XXXXXX";
        const std::string folder = mkdtemp(home);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");

        CVectrineDoc wizard;
        wizard.m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(25 * 30000, 20 * 30000));
        wizard.SetDocModel(model);
        CSpread* spread = wizard.GetSpread(0);
        for (int i = 0; i < kObjects; ++i) {
            const int x = (i % 25) * 30000, y = (i / 25) * 30000;
            if (i % 10 == 0) {
                Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
                text->SetDocumentRoot(&wizard.GetStoryRoot());
                text->SetText(L"Sample");
                text->SetBounds(CRect(x, y, x + 24000, y + 8000));
                spread->AddObject(text.Get());
                continue;
            }
            Q2DCurve curve;
            curve.AddRect(CRect(x, y, x + 20000, y + 20000));
            Kernel::CPtr<CPolyCurveDo> box(new CPolyCurveDo(curve));
            box->SetFill(QuarnGDI::CFillSolid(RGB(255, 0, 0)), false, true);
            box->SetName(kNames[i % 8]);
            spread->AddObject(box.Get());
        }
        CDatabase& questions = wizard.GetDatabase();
        CRecord values(static_cast<int>(std::size(kQuestions)));
        CRecord answers(static_cast<int>(std::size(kQuestions)));
        for (size_t i = 0; i < std::size(kQuestions); ++i) {
            CField field;
            field.SetName(kQuestions[i].name);
            field.SetDescriptor(kQuestions[i].descriptor);
            questions.AddField(field);
            values.SetAt(static_cast<int>(i), kQuestions[i].value);
            answers.SetAt(static_cast<int>(i), kQuestions[i].answer);
        }
        // The file holds the template's values; the answers are the wizard's.
        questions.AddRecord(values);
        asked = std::make_unique<CDatabase>(questions);
        asked->AddRecord(answers);
        file = folder + "/logo.vnd";
        wizard.OnSaveDocument(CString(file.c_str()));
        wizard.DeleteContents();

        user = std::make_unique<CVectrineDoc>();
        user->m_bAutoDelete = FALSE;
        user->SetDocModel(model);
    }
};

void BuildAndPlaceALogoOf500Objects(benchmark::State& state)
{
    static Setup setup;
    for (auto _ : state) {
        CDatabase questions(*setup.asked);
        CPageWizard builder;
        const CString name = L"Logo";
        builder.Init(setup.user.get(), nullptr, &questions, &setup.user->GetSelection(), &name);
        CPageWizardRequest request;
        request.wizardFile = CString(setup.file.c_str());
        request.placementMode = 2;
        request.kindTag = CPageWizard::KindWatermark;
        builder.BuildDesign(request);
        benchmark::DoNotOptimize(setup.user->GetSpread(0)->GetLayerCount());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

} // namespace

BENCHMARK(BuildAndPlaceALogoOf500Objects)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
