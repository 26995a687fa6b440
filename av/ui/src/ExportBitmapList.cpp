/*
 * Turns a list of bitmaps and their delays into a video file. Export writes the bitmaps as PNG
 * stills into a temporary folder, lays them end to end on a render engine's timeline, then runs
 * the export sheet and the progress dialog in silent mode to produce the file. CStillsFolder and
 * CExportEngine tie the folder and the engine to the scope of that call, so an early return cleans
 * up as well. The XML factory supplies the AVI file type used for the export.
 */
#include "AVUI/ExportBitmapList.h"

#include "AVUI/ExportFile.h"
#include "AVUI/GraphExport.h"
#include "engine/RenderEngine.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TimeXForm.h"
#include "export/options/GraphOptionIds.h"
#include "readers/mine/MineOptions.h"
#include "records/AudioRenderUser.h"
#include "records/VideoRenderUser.h"

#include <Common/FileName.h>
#include <objbase.h>
#include <vnfolders.h>
#include <vnimaging.h>

#include <memory>
#include <vector>

namespace QuarnAV::UI {

namespace {

// A folder of the user's alone for the stills of one export, under a name
// nobody can know in advance, removed with everything in it on every way out.
class CStillsFolder
{
public:
    CStillsFolder()
    {
        GUID id {};
        if (FAILED(CoCreateGuid(&id)))
            return;
        CString name;
        name.Format(L"vnframes-%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(id.Data1),
                    id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4],
                    id.Data4[5], id.Data4[6], id.Data4[7]);
        const CString folder = QCFileName::GetTempPathName() + name;
        // m_folder is set after the folder has been created and stays empty on a failure, which
        // makes IsValid false and leaves the destructor nothing to delete.
        if (!QCFileName::GetTempPathName().IsEmpty() && VnCreatePrivateFolder(folder))
            m_folder = folder;
    }
    ~CStillsFolder()
    {
        if (!m_folder.IsEmpty())
            QCFileName::DeleteFolderTree(m_folder);
    }
    // A copy would delete the same folder when it went out of scope, while the other object might
    // still need the stills.
    CStillsFolder(const CStillsFolder&) = delete;
    CStillsFolder& operator=(const CStillsFolder&) = delete;

    bool IsValid() const { return !m_folder.IsEmpty(); }
    CString Still(UINT index) const
    {
        CString name;
        name.Format(L"%u.png", index);
        return m_folder + L"\\" + name;
    }

private:
    CString m_folder;
};

// The engine for one export, stopped (its threads ended) and released on every
// way out.
class CExportEngine
{
public:
    CExportEngine() : m_engine(new CRenderEngine) {}
    ~CExportEngine()
    {
        // Waits without limit, because the engine's threads must have ended before the reference
        // is dropped.
        m_engine->Exit(INFINITE);
        m_engine = nullptr;
    }
    CExportEngine(const CExportEngine&) = delete;
    CExportEngine& operator=(const CExportEngine&) = delete;
    CRenderEngine* operator->() const { return m_engine.Get(); }
    CRenderEngine* Get() const { return m_engine.Get(); }

private:
    Kernel::CPtr<CRenderEngine> m_engine;
};

} // namespace

// ---------------------------------------------------------------------------
// CBitmapListExportFileTypeFactoryXML

bool CBitmapListExportFileTypeFactoryXML::Init()
{
    CExportFileTypeFactoryXML::Init();
    AddFileType(L"AVI");
    return true;
}

// Gives null for an index out of range or a type other than AVI, MPG or MOV. The caller owns the
// object returned.
CExportFileType* CBitmapListExportFileTypeFactoryXML::CreateFileType(int index) const
{
    if (index < 0 || index >= GetFileTypeCount())
        return nullptr;
    const CString type = GetFileTypeName(index);
    std::unique_ptr<CExportFileTypeXML> made;
    if (type.CompareNoCase(L"AVI") == 0 || type.CompareNoCase(L"MPG") == 0 || type.CompareNoCase(L"MOV") == 0)
        made = std::make_unique<CGraphExportFileType>(GetXMLPathName(index));
    if (!made)
        return nullptr;
    made->Init(GetCategory(type));
    return made.release();
}

// Init gets the category MPEG1 for MPG, whatever its case, and null for AVI and MOV.
const wchar_t* CBitmapListExportFileTypeFactoryXML::GetCategory(const wchar_t* type) const
{
    return type && CString(type).CompareNoCase(L"MPG") == 0 ? L"MPEG1" : nullptr;
}

// ---------------------------------------------------------------------------
// CExportBitmapListToFile

CExportBitmapListToFile::CExportBitmapListToFile(void* bitmapList, int* delays, CString caption)
    : m_list(bitmapList), m_delays(delays), m_caption(std::move(caption))
{
}

// Once this is called, Export no longer takes the size of the first bitmap. A width or height of
// zero or less makes Export fail.
void CExportBitmapListToFile::SetForcedSize(CSize size)
{
    m_forcedSize = size;
    m_forced = true;
}

bool CExportBitmapListToFile::Export(CString path)
{
    auto* list = static_cast<HIMGBITMAPLIST>(m_list);
    UINT count = 0;
    if (!list || ImgGetBitmapListCount(list, &count) != IMG_SUCCESS || count == 0)
        return false;
    CWaitCursor wait;

    // Every still is written before the engine starts; one that cannot be
    // written ends the export.
    CStillsFolder folder;
    if (!folder.IsValid())
        return false;
    CSize size = m_forcedSize;
    std::vector<CString> stills;
    std::vector<double> durations;
    for (UINT i = 0; i < count; ++i) {
        IMGBITMAPHANDLE bitmap {};
        bitmap.uStructSize = sizeof(bitmap);
        if (ImgGetBitmapListItem(list, i, &bitmap) != IMG_SUCCESS)
            return false;
        if (i == 0 && !m_forced)
            size = CSize(bitmap.Width, bitmap.Height);
        const CString still = folder.Still(i);
        if (ImgSaveFile(still, &bitmap, IMG_FILE_PNG, 0, 0) != IMG_SUCCESS)
            return false;
        stills.push_back(still);
        // Delays are in milliseconds and durations in seconds: 500 becomes 0.5, unless
        // kShortestFrame is longer. A delay of 0, or no delay array, gives kShortestFrame, so a
        // still does not vanish from the timeline.
        durations.push_back(std::max(kShortestFrame, (m_delays ? m_delays[i] : 0) * 0.001));
    }
    if (size.cx <= 0 || size.cy <= 0)
        return false;

    // Declared after the folder and so destroyed before it: the engine's threads have stopped by
    // the time the stills are deleted.
    CExportEngine engine;
    if (!engine->Init(false))
        return false;
    CMineOptions mine;
    // The current options are read first, so that the three fields set below change and the others
    // keep their values.
    engine->GetMineOptions(mine);
    mine.aviProbeMode = 1;
    mine.mpegProbeMode = 1;
    mine.useMpegIndexCache = false;
    engine->SetMineOptions(mine);

    CVideoStreamInfo video;
    video.SetFrameRate(kFrameRate);
    CAudioStreamInfo audio;
    engine->SetFormats(&audio, &video);

    // A timeline of stills, one after another, and no sound.
    CVideoRenderUser* pictures = engine->OpenVideoRender();
    CAudioRenderUser* sound = engine->OpenAudioRender();
    if (!pictures || !sound)
        return false;
    CTPos position;
    for (size_t i = 0; i < stills.size(); ++i) {
        const CTDur length(durations[i]);
        // A still is composed in its own time, from 0 to its length, and the transform moves it to
        // position. Delays of 500 and 250 put the stills at 0 s and 0.5 s and leave position at
        // 0.75 s, the total length. Both pushes are popped in the same pass, so offsets do not add
        // up.
        pictures->PushTimelineTransform(CTimeXForm(1.0, CDouble128(position.Ticks())));
        pictures->PushClipRange(CTRange(CTPos(), CTPos() + length));
        pictures->Compose(stills[i], 0, CTPos(), CTPos() + length, true, nullptr);
        pictures->PopTimelineTransform();
        pictures->PopClipRange();
        position += length;
    }
    const CTRange total(CTPos(), position);
    engine->CloseVideoRender(pictures, false);
    engine->CloseAudioRender(sound, false);
    engine->SetEndTime(position);
    engine->SetPlayRate(1.0);

    CBitmapListExportFileTypeFactoryXML factory(L"Export Plugins", video, audio);
    // The qualified call bypasses a derived Init that would add AVI itself, so the type is
    // registered once, by the next line.
    factory.CExportFileTypeFactoryXML::Init();
    factory.AddFileType(L"AVI");
    factory.SelectFileType(0);
    CExportFileType* type = factory.GetCurrentFileType();
    if (!type)
        return false;
    type->SelectExporter(0);
    factory.SetPathName(path);

    CExportDialogData data(factory, this);
    data.SetExportRange(total);
    bool sheetConfirmed = false;
    {
        // The page is declared before the sheet and so outlives it, as the sheet holds a pointer
        // to the page.
        CExportBasicTabDlg basic(data);
        CWinThread* thread = AfxGetThread();
        CExportDlg sheet(m_caption, 0, thread ? thread->m_pMainWnd : nullptr, 0);
        sheet.AddPage(&basic);
        sheet.SetSilentMode(true);
        sheetConfirmed = sheet.DoModal() == IDOK;
    }
    if (!sheetConfirmed)
        return false;

    CExportTemplate* preset = type->GetCurrentTemplate();
    if (!preset || !preset->GetExportConfig() || !preset->GetExportConfig()->GetExportOptions())
        return false;
    // The video takes the frames' size, their square pixels and the stills' rate.
    CExportOptions* options = preset->GetExportConfig()->GetExportOptions();
    // Set after the sheet has closed, so nothing it did to the options can replace these values.
    // UpdateFromExportOptions then brings them into the template before the export file is created
    // from it.
    options->Set(GO_VideoSize, SIZE { size.cx, size.cy });
    options->Set(GO_PixelAspectRatio, 1.0);
    options->Set(GO_FrameRate, kFrameRate);
    preset->UpdateFromExportOptions();

    std::unique_ptr<CExportFile> file(preset->CreateExportFile(data.GetExportPathName().GetPathName()));
    if (!file)
        return false;
    file->Prepare(engine.Get(), total, ManufactureQuality_High);
    bool completed = false;
    {
        std::unique_ptr<CExportProgressDlg> progress(preset->CreateExportProgessDlg(*file));
        progress->SetSilentMode(true);
        completed = progress->DoModal() == IDOK;
    }
    // Reached whether or not the export completed, so a cancelled run is restored too. The
    // progress dialog, which was built on file, is gone by then.
    file->Restore();
    return completed;
}

} // namespace QuarnAV::UI
