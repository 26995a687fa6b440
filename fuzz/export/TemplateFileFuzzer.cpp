// A template file from outside: read it as the export dialogs do, apply each
// preset to every export option set, fill a copy back, change the presets and
// write the file again (embedded profiles are parsed once more on writing).
// The sanitizers catch any bad access; a file that does not read must leave
// nothing behind but the engine's message.
#include "engine/module/MessageSink.h"
#include "export/options/ExportOptions.h"
#include "export/templates/MTStreamInfoMatch.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateFormatVisitors.h"
#include "export/templates/MediaTemplates.h"
#include "export/templates/PersistentMediaTemplates.h"

#include <Kernel/Ptr.h>
#include <objbase.h>
#include <vnpath.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

using namespace QuarnAV;

namespace {

// Writes the input to a file in a per-process temporary folder, loads it as presets and runs each
// preset through five pairs of visitor and option set. Each preset is committed after its
// visitors, then the first one is reverted and everything is saved to a second file. The message
// sink is replaced before the first load, so messages sent to it are dropped. The folder, the sink
// and the input's path are shared by all runs in the process, so two processes need separate
// folders.
class Quiet : public CMessageSink
{
public:
    void ShowMessage(const CString&, UINT) override {}
};

// The folder is made on the first call and reused after that; if mkdtemp fails, /tmp itself is
// used.
std::string Folder()
{
    static const std::string folder = [] {
        // This must be a writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/vnfuzz-templates-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// Each direction is run twice, from the preset itself and from its children through the base type;
// the clone takes the writes of the second direction, so the preset is only read here.
template <class Visitor>
void Exercise(const CMediaTemplate* preset, CExportOptions* options)
{
    Kernel::CPtr<CExportOptions> held(options);
    Visitor(static_cast<CGraphOptions*>(options), true).VisitMediaTemplate(preset);
    Visitor(static_cast<CGraphOptions*>(options), true).VisitChildren(static_cast<const CMediaTemplateObject*>(preset));
    std::unique_ptr<CMediaTemplate> copy(preset->Clone());
    Visitor(static_cast<const CGraphOptions*>(options), true).VisitMediaTemplate(copy.get());
    Visitor(static_cast<const CGraphOptions*>(options), true).VisitChildren(static_cast<CMediaTemplateObject*>(copy.get()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetMessageSink(std::make_shared<Quiet>());
        return true;
    }();
    (void)ready;
    const std::string path = Folder() + "/presets.xml";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::wstring wide = VnFromNativePath(path);

    CPersistentMediaTemplates presets;
    if (!presets.LoadTemplates(wide.c_str()))
        return 0;
    CMediaTemplates* working = presets.GetMediaTemplates();
    CVideoStreamInfo video;
    CAudioStreamInfo audio;
    // The match runs on the whole list with default stream descriptions, before the loop touches a
    // preset.
    CMTStreamInfoMatch().MatchTemplate(working, video, audio, nullptr, false);
    // The next sibling is read after CommitChanges has run, so that call must leave the child
    // alive and linked.
    for (CMediaTemplateObject* child = working->GetFirstChild(); child; child = child->GetNextSibling()) {
        // Children of other types are skipped, since the visitors and CommitChanges take a preset.
        auto* preset = dynamic_cast<CMediaTemplate*>(child);
        if (!preset)
            continue;
        Exercise<CMediaTemplateVisitorAvi>(preset, new CAviExportOptions);
        Exercise<CMediaTemplateVisitorMpg>(preset, new CMpgExportOptions);
        Exercise<CMediaTemplateVisitorWav>(preset, new CWavExportOptions);
        Exercise<CMediaTemplateVisitorWmv>(preset, new CWmvExportOptions);
        Exercise<CMediaTemplateVisitorMov>(preset, new CQuickTimeExportOptions);
        presets.CommitChanges(preset);
    }
    if (CMediaTemplateObject* first = working->GetFirstChild())
        presets.RevertChanges(static_cast<CMediaTemplate*>(first));
    // Saving under another name keeps the input file as it was read.
    presets.SaveTemplates(VnFromNativePath(Folder() + "/saved.xml").c_str());
    return 0;
}
