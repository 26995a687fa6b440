// A logo wizard file of 500 objects named by questions of every kind: texts
// ("T", and "S" lines under a "G" group of four), pictures ("P" with options
// B, S and L, and "PF") swapped in from a picture file, envelopes, shades,
// contrasts, fills with colour replacement, objects kept or removed. The
// design is built from the answers and placed on the page as the logo
// wizard's Finish places it at a point, one undoable step. No outside
// program builds such designs, so the benchmark stands alone.
#include "browser/wizards/PageWizard.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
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
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
    { L"Words", L"T,Name", L"Sample", L"Brand" },
    { L"Lines", L"G,Lines", L"One\r\nTwo\r\nThree\r\nFour", L"One\r\nTwo\r\nThree\r\nFour" },
    { L"Motto", L"S,Motto", L"Motto", L"Well made" },
    { L"Shape", L"E,Env", L"3", L"5" },
    { L"Shade", L"I,Faint", L"100", L"40" },
    { L"Contrast", L"C,Punch", L"0", L"25" },
    { L"Colour", L"F,Paint,C", L"[255 0 0]", L"0" },
    { L"Keep", L"O,Keep", L"1", L"1" },
    { L"Drop", L"O,Drop", L"1", L"0" },
    { L"Picture", L"P,Pict,BSL", L"", nullptr },
    { L"Tile", L"PF,Tile", L"", nullptr },
};
const wchar_t* const kNames[] = { L"Env", L"Faint", L"Punch", L"Paint", L"Keep", L"Drop", L"Pict", L"Tile", L"Faint,Punch" };

// A picture file of 24 by 16 pixels in one colour (a 24-bit BMP).
void WritePicture(const std::string& path)
{
    const int width = 24, height = 16, row = width * 3;
    const int size = 54 + row * height;
    std::vector<unsigned char> bytes(static_cast<size_t>(size), 0);
    auto put = [&](int at, unsigned value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[static_cast<size_t>(at + i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<unsigned>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<unsigned>(row * height), 4);
    for (int i = 54; i < size; i += 3)
        put(i, 0x2060C0, 3);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
}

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
            if (i % 10 == 0 || i % 10 == 5) {
                Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
                text->SetDocumentRoot(&wizard.GetStoryRoot());
                text->SetText(i % 10 == 0 ? L"Sample" : L"Motto");
                text->SetBounds(CRect(x, y, x + 24000, y + 8000));
                spread->AddObject(text.Get());
                continue;
            }
            Q2DCurve curve;
            curve.AddRect(CRect(x, y, x + 20000, y + 20000));
            Kernel::CPtr<CPolyCurveDo> box(new CPolyCurveDo(curve));
            box->SetFill(QuarnGDI::CFillSolid(RGB(255, 0, 0)), false, true);
            box->SetName(kNames[i % std::size(kNames)]);
            spread->AddObject(box.Get());
        }
        const std::string picture = folder + "/picture.bmp";
        WritePicture(picture);
        CDatabase& questions = wizard.GetDatabase();
        CRecord values(static_cast<int>(std::size(kQuestions)));
        CRecord answers(static_cast<int>(std::size(kQuestions)));
        for (size_t i = 0; i < std::size(kQuestions); ++i) {
            CField field;
            field.SetName(kQuestions[i].name);
            field.SetDescriptor(kQuestions[i].descriptor);
            questions.AddField(field);
            values.SetAt(static_cast<int>(i), kQuestions[i].value);
            // The pictures are the ones the user chose in this run.
            answers.SetAt(static_cast<int>(i), kQuestions[i].answer != nullptr ? CString(kQuestions[i].answer) : CString(picture.c_str()));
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
    CVectrineDoc& user = *setup.user;
    for (auto _ : state) {
        CDatabase questions(*setup.asked);
        CPageWizard builder;
        const CString name = L"Logo";
        builder.Init(&user, nullptr, &questions, &user.GetSelection(), &name);
        CPageWizardRequest request;
        request.wizardFile = CString(setup.file.c_str());
        request.kindTag = CPageWizard::KindLogo;
        // At a point, as with no view to hand the design to the place tool.
        request.placementSwitch = 1;
        request.point = CPoint(36000, 36000);
        builder.BuildDesign(request);
        state.PauseTiming();
        // The objects the placed design holds (the dropped ones gone, each
        // picture placeholder replaced by the picture).
        CBaseDo* pDesign = user.GetSelection().GetCount() == 1 ? user.GetSelection().GetItem(0) : nullptr;
        CDoContainer* pParts = pDesign != nullptr ? pDesign->GetContainer() : nullptr;
        state.counters["placed"] = pParts != nullptr ? pParts->GetCount() : 0;
        // The next logo goes on an empty page with nothing selected.
        user.GetSelection().RemoveAll();
        CLayer* pLayer = user.GetSpread(0)->GetCurrentLayer();
        while (pLayer->GetCount() > 0)
            pLayer->RemoveAt(pLayer->GetCount() - 1);
        user.ClearCmdStack();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

} // namespace

BENCHMARK(BuildAndPlaceALogoOf500Objects)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
