// Reads the bytes as a story's record; a story that loads is laid out, then
// written back, and must read again with the same text.
#include "model/objects/StoryFactory.h"

#include <Story/Layout.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool Load(Story::CStory& story, CFile& file)
{
    try {
        CArchive ar(&file, CArchive::load);
        story.Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CStoryFactory factory;
    static Story::CRoot root(&factory, Story::CUnit(72000));
    CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
    Kernel::CPtr<Story::CStory> story(new Story::CStory);
    if (!Load(*story, input))
        return 0;
    root.Append(story);
    for (int i = 0; i < story->GetLayoutCount(); ++i)
        story->GetLayout(i)->ComposeClient(true);
    CMemFile output;
    {
        CArchive ar(&output, CArchive::store);
        story->Serialize(ar);
        ar.Close();
    }
    output.SeekToBegin();
    Kernel::CPtr<Story::CStory> again(new Story::CStory);
    if (!Load(*again, output) || again->GetText() != story->GetText() || again->GetLayoutCount() != story->GetLayoutCount())
        abort();
    return 0;
}
