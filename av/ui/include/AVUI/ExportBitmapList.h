// The drawing program's one entry into video export: the frames of an
// animation, as a bitmap list with a delay per frame, written as a video file
// through the engine, with the export sheet and the progress dialog run but
// never shown (the user sees the wait cursor and, on failure, a message).
#pragma once

#include "AVUI/ExportDialog.h"

#include <atltypes.h>

namespace QuarnAV::UI {

// Offers the "AVI" file type of the user-file registry's "Export Plugins".
class CBitmapListExportFileTypeFactoryXML : public CExportFileTypeFactoryXML
{
public:
    using CExportFileTypeFactoryXML::CExportFileTypeFactoryXML;
    bool Init() override;
    CExportFileType* CreateFileType(int index) const override;
    const wchar_t* GetCategory(const wchar_t* type) const override;
};

class CExportBitmapListToFile : public CExportDialogOwner
{
public:
    // bitmapList: the imaging toolkit's list (HIMGBITMAPLIST), one bitmap a
    // frame; delays: one per bitmap, in milliseconds. Neither is owned.
    CExportBitmapListToFile(void* bitmapList, int* delays, CString caption);
    CExportBitmapListToFile(const CExportBitmapListToFile&) = default;
    CExportBitmapListToFile& operator=(const CExportBitmapListToFile&) = default;
    ~CExportBitmapListToFile() override = default;

    // The video's frame size; without it the first bitmap's size is used.
    void SetForcedSize(CSize size);
    // True only when the whole video was written to the path.
    bool Export(CString path);
    ExportAction CheckCache(CExportTemplate&) override { return CExportDialogOwner::Export; }

    // Every frame lasts at least one frame at the export's 12.5 frames per second.
    static constexpr double kFrameRate = 12.5;
    static constexpr double kShortestFrame = 0.08;

private:
    void* m_list;
    int* m_delays;
    CString m_caption;
    CSize m_forcedSize { 0, 0 };
    bool m_forced { false };
};

} // namespace QuarnAV::UI
