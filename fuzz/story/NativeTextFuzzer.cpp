// Hands the bytes to every import format of the program's text root, as a
// pasted or opened text would come; what imports is laid out as artistic
// text and exported again, and the native export must import to the same text.
#include "model/objects/StoryFactory.h"

#include <Story/Column.h>
#include <Story/Formats.h>
#include <Story/Layout.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CStoryFactory factory;
    static Story::CRoot root(&factory, Story::CUnit(72000));
    static std::unique_ptr<Story::CImporter> importer(factory.MakeImporter(&root));
    static std::unique_ptr<Story::CExporter> exporter(factory.MakeExporter(&root));
    const std::vector<BYTE> bytes(data, data + size);
    for (int f = 0; f < importer->GetCount(); ++f) {
        Kernel::CPtr<Story::CStory> story;
        story.Attach(importer->GetAt(f).Read(bytes, &root));
        if (!story)
            continue;
        Kernel::CPtr<Story::CLayout> layout(new Story::CLayout);
        layout->SetColumnWrapping(1);
        layout->SetIsArtisticHeight(true);
        layout->ClientAppend(new Story::CColumn);
        story->Append(layout);
        layout->ComposeClient(true);
        const int count = story->GetClientGlyphCount();
        const std::vector<BYTE> native = exporter->GetAt(0).Write(*story, 0, count);
        Kernel::CPtr<Story::CStory> again;
        again.Attach(importer->GetAt(0).Read(native, &root));
        if (!again || again->GetText() != story->GetText())
            abort();
        for (int e = 1; e < exporter->GetCount(); ++e)
            exporter->GetAt(e).Write(*story, 0, count);
    }
    return 0;
}
