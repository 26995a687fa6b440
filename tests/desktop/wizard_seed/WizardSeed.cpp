// The design wizard files of the desktop flows, written with the program's
// own writer into the folder given:
//
//   vn_wizard_seed FOLDER
//
// FOLDER/logo.vnd: a blue box named "Pict" for a picture question (the
// choices apple.bmp and berry.bmp, under FOLDER/images, the folder the flow
// names "TemplateImagesDir"), a text "Sample" asked under a group of words,
// then the random-answer choice and an envelope and a shade for it to
// answer. FOLDER/watermark.vnd: a text "Sample" in a red box.
// FOLDER/shared/Stamp.vnd: the same design with a comment, imploded, as a
// folder that a "#" category refers to holds its files. Prints "seeded" when
// all are written.
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/file/SummaryInfo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/settings/RegistryKey.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <TestSupport/Implode.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Question {
    const wchar_t* name;
    const wchar_t* descriptor;
    const wchar_t* value;
};

void AddBox(CVectrineDoc& wizard, const CRect& rect, const wchar_t* name, COLORREF colour)
{
    Q2DCurve curve;
    curve.AddRect(rect);
    Kernel::CPtr<CPolyCurveDo> box(new CPolyCurveDo(curve));
    box->SetFill(QuarnGDI::CFillSolid(colour), false, true);
    box->SetName(name);
    wizard.GetSpread(0)->AddObject(box.Get());
}

void AddText(CVectrineDoc& wizard, const CRect& rect, const wchar_t* words, const wchar_t* name)
{
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&wizard.GetStoryRoot());
    text->SetText(words);
    text->SetBounds(rect);
    text->SetName(name);
    wizard.GetSpread(0)->AddObject(text.Get());
}

void AddQuestions(CVectrineDoc& wizard, const std::vector<Question>& questions)
{
    CDatabase& database = wizard.GetDatabase();
    CRecord values(static_cast<int>(questions.size()));
    for (size_t i = 0; i < questions.size(); ++i) {
        CField field;
        field.SetName(questions[i].name);
        field.SetDescriptor(questions[i].descriptor);
        database.AddField(field);
        values.SetAt(static_cast<int>(i), questions[i].value);
    }
    database.AddRecord(values);
}

bool WriteLogo(const std::string& path)
{
    CVectrineDoc wizard;
    wizard.m_bAutoDelete = FALSE;
    wizard.OnNewDocument();
    const CRect page = wizard.GetSpread(0)->GetPageRect(0);
    const int left = page.left + 72000, top = page.top + 72000;
    AddBox(wizard, CRect(left, top, left + 72000, top + 48000), L"Pict", RGB(40, 90, 200));
    AddText(wizard, CRect(left + 80000, top + 8000, left + 230000, top + 40000), L"Sample", L"Env,Faint");
    AddQuestions(wizard, { { L"Your words", L"G,Words", L"" },
                           { L"Words", L"T,Name", L"Sample" },
                           { L"Your picture", L"P,Pict,L", L"apple.bmp berry.bmp" },
                           { L"Let the wizard choose the rest?", L"R", L"0" },
                           { L"The shape of the words", L"E,Env", L"1" },
                           { L"How strong", L"I,Faint", L"100" } });
    const bool saved = wizard.OnSaveDocument(CString(path.c_str())) != FALSE;
    wizard.DeleteContents();
    return saved;
}

bool WriteWatermark(const std::string& path, const wchar_t* comments = L"")
{
    CVectrineDoc wizard;
    wizard.m_bAutoDelete = FALSE;
    wizard.OnNewDocument();
    wizard.GetSummaryInfo()->SetComments(comments);
    const CRect page = wizard.GetSpread(0)->GetPageRect(0);
    AddBox(wizard, CRect(page.left + 72000, page.top + 72000, page.left + 216000, page.top + 144000), L"Box", RGB(255, 0, 0));
    AddText(wizard, CRect(page.left + 80000, page.top + 90000, page.left + 200000, page.top + 120000), L"Sample", L"");
    AddQuestions(wizard, { { L"Your words", L"G,Words", L"" }, { L"Words", L"T,Name", L"Sample" } });
    const bool saved = wizard.OnSaveDocument(CString(path.c_str())) != FALSE;
    wizard.DeleteContents();
    return saved;
}

// The stamp of the shared folder: the watermark's design with a comment,
// imploded as the folder's files are kept.
bool WriteSharedStamp(const std::filesystem::path& folder)
{
    const std::filesystem::path plain = folder / "stamp-plain.vnd";
    std::filesystem::create_directories(folder / "shared");
    const bool written = WriteWatermark(plain.string(), L"A red stamp with your words") &&
                         TestSupport::ImplodeFile(plain.string(), (folder / "shared" / "Stamp.vnd").string());
    std::error_code ignored;
    std::filesystem::remove(plain, ignored);
    return written;
}

bool WritePicture(const std::filesystem::path& path, QRgb colour)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(QString::fromStdString(path.string()), "BMP");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vn_wizard_seed FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder / "images");
    QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
    QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
    InitRegistryKeys(L"Vectrine", L"8.0");
    const bool written = WritePicture(folder / "images" / "apple.bmp", qRgb(220, 40, 40)) &&
                         WritePicture(folder / "images" / "berry.bmp", qRgb(40, 40, 220)) &&
                         WriteLogo((folder / "logo.vnd").string()) && WriteWatermark((folder / "watermark.vnd").string()) &&
                         WriteSharedStamp(folder);
    std::printf(written ? "seeded\n" : "not seeded\n");
    return written ? 0 : 1;
}
