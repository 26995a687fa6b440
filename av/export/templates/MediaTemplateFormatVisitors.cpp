/*
 * Chooses, for each export file type, the interpreter that handles a given preset element. Each
 * CreateInterpreter maps the element to a class and Make builds it on the option set that fits the
 * direction, applying or filling. A null result means that the format has no interpreter for the
 * element or that the visitor holds no options for that direction. The MPEG visitor also derives
 * the preset's category from its options.
 */
#include "export/templates/MediaTemplateFormatVisitors.h"

#include "export/options/GraphOptionIds.h"
#include "export/templates/MTInterpreters.h"
#include "export/templates/MediaTemplate.h"

namespace QuarnAV {

namespace {

// The constness of the pointer given to the constructor fixes the interpreter's direction, so the
// two cases can't be merged into one call. The object is newly allocated and passes to the caller.
template <class Interpreter>
CMediaTemplateInterpreter* Make(bool applying, CGraphOptions* writable, const CGraphOptions* readOnly)
{
    if (applying)
        return writable ? new Interpreter(writable) : nullptr;
    return readOnly ? new Interpreter(readOnly) : nullptr;
}

} // namespace

// Relies on a parameter named applying in the function that uses it.
#define VN_MAKE(Interpreter) Make<Interpreter>(applying, WritableOptions(), ReadOnlyOptions())

CMediaTemplateInterpreter* CMediaTemplateVisitorAvi::CreateInterpreter(Element element, bool applying)
{
    switch (element) {
    case Element_VideoStream: return VN_MAKE(CMTInterpreterVideoStream);
    case Element_VideoCompression: return VN_MAKE(CMTInterpreterVideoCompressionAvi);
    case Element_AudioStream: return VN_MAKE(CMTInterpreterAudioStream);
    case Element_AudioCompression: return VN_MAKE(CMTInterpreterAudioCompressionAvi);
    case Element_Mux: return VN_MAKE(CMTInterpreterMuxAvi);
    default: return nullptr;
    }
}

CMediaTemplateInterpreter* CMediaTemplateVisitorMpg::CreateInterpreter(Element element, bool applying)
{
    switch (element) {
    case Element_VideoStream: return VN_MAKE(CMTInterpreterVideoStreamMpg);
    case Element_VideoCompression: return VN_MAKE(CMTInterpreterVideoCompressionMpg);
    case Element_AudioStream: return VN_MAKE(CMTInterpreterAudioStreamMpg);
    case Element_AudioCompression: return VN_MAKE(CMTInterpreterAudioCompressionMpg);
    case Element_Mux: return VN_MAKE(CMTInterpreterMuxMpg);
    default: return nullptr;
    }
}

// Sound only: it shares the AVI audio interpreters, and video and multiplexer elements get none.
CMediaTemplateInterpreter* CMediaTemplateVisitorWav::CreateInterpreter(Element element, bool applying)
{
    switch (element) {
    case Element_AudioStream: return VN_MAKE(CMTInterpreterAudioStream);
    case Element_AudioCompression: return VN_MAKE(CMTInterpreterAudioCompressionAvi);
    default: return nullptr;
    }
}

// One interpreter takes the preset as a whole, so streams and compressions get none of their own.
CMediaTemplateInterpreter* CMediaTemplateVisitorWmv::CreateInterpreter(Element element, bool applying)
{
    return element == Element_Preset ? VN_MAKE(CMTInterpreterWm) : nullptr;
}

CMediaTemplateInterpreter* CMediaTemplateVisitorMov::CreateInterpreter(Element element, bool applying)
{
    switch (element) {
    case Element_VideoStream: return VN_MAKE(CMTInterpreterVideoStream);
    case Element_VideoCompression: return VN_MAKE(CMTInterpreterVideoCompressionMov);
    case Element_AudioStream: return VN_MAKE(CMTInterpreterAudioStream);
    case Element_AudioCompression: return VN_MAKE(CMTInterpreterAudioCompressionMov);
    case Element_Mux: return VN_MAKE(CMTInterpreterMuxMov);
    default: return nullptr;
    }
}

#undef VN_MAKE

Visit_Result CMediaTemplateVisitorMpg::VisitMediaTemplate(CMediaTemplate* node)
{
    const Visit_Result result = CMediaTemplateVisitorInterpreter::VisitMediaTemplate(node);
    if (!node)
        return result;
    long type = 0;
    // A failed read counts as type 0 and gives the category MPEG1.
    if (const CGraphOptions* options = ReadOnlyOptions())
        if (FAILED(const_cast<CGraphOptions*>(options)->Get(GO_MpgVideoType, type)))
            type = 0;
    static const wchar_t* const kCategories[] = { L"MPEG1", L"MPEG2", L"MPEG1;VCD", L"MPEG2;SVCD", L"MPEG2;DVD" };
    // The type is an index into kCategories: 3 gives "MPEG2;SVCD", which a category query finds
    // under either word. A type outside 0 to 4 gives an empty category.
    node->SetCategory(type >= 0 && type < 5 ? kCategories[type] : L"");
    return result;
}

} // namespace QuarnAV
