// Text as another program (or a damaged one) hands it over on the clipboard
// or in a drag: the first byte says which formats the data object holds (the
// program's own text format, plain text, a format of no text), the next two
// the size of the own format's block, the rest is split between the blocks.
// What reads as text is inserted into a story, which must then hold it; the
// insertion is undone and must leave the story as it was.
#include "model/objects/StoryFactory.h"

#include <QuiStory/StoryData.h>
#include <Story/Cmd.h>
#include <Story/Factory.h>
#include <Story/Formats.h>
#include <Story/Root.h>
#include <Story/Selection.h>
#include <Story/Story.h>
#include <afxole.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Offer(COleDataSource& source, UINT format, const uint8_t* data, size_t size)
{
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (hData == nullptr)
        return;
    if (size > 0)
        std::memcpy(::GlobalLock(hData), data, size);
    ::GlobalUnlock(hData);
    source.CacheGlobalData(static_cast<CLIPFORMAT>(format), hData);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CStoryFactory factory;
    static Story::CRoot root(&factory, Story::CUnit(72000));
    static const UINT native = [] {
        std::unique_ptr<Story::CImporter> importer(factory.MakeImporter(&root));
        for (int i = 0; i < importer->GetCount(); ++i)
            if (!importer->GetAt(i).GetClipboardName().IsEmpty())
                return ::RegisterClipboardFormat(importer->GetAt(i).GetClipboardName());
        return 0u;
    }();
    static const UINT other = ::RegisterClipboardFormat(L"Some Other Data");
    if (size < 3)
        return 0;
    const uint8_t which = data[0];
    size_t first = static_cast<size_t>(data[1]) | (static_cast<size_t>(data[2]) << 8);
    data += 3;
    size -= 3;
    first = first < size ? first : size;

    COleDataSource* pSource = new COleDataSource;
    if (which & 1)
        Offer(*pSource, native, data, first);
    if (which & 2)
        Offer(*pSource, CF_UNICODETEXT, data + first, size - first);
    if (which & 4)
        Offer(*pSource, other, data, size);
    COleDataObject object;
    object.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);

    const bool holds = QuiStory::HoldsText(root, object);
    QCCmd* pCmd = QuiStory::MakeInsertCommand(root, object);
    if (pCmd != nullptr && !holds)
        abort();  // text read from data said to hold none
    if (pCmd != nullptr) {
        Kernel::CPtr<Story::CStory> story(root.NewStory());
        story->SetText(L"<>");
        Story::CSelection selection(story);
        selection.Select(1, 1);
        const CString before = story->GetText();
        pCmd->BaseDo(&selection);
        if (story->GetText().GetLength() < before.GetLength())
            abort();
        pCmd->Undo();
        if (story->GetText() != before)
            abort();
        pCmd->Release();
    }
    object.Release();
    pSource->InternalRelease();
    return 0;
}
