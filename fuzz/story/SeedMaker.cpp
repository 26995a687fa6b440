// Writes the story readers' starting corpus into the folder given: story
// records with attributes, paragraphs and layouts, native text and plain text.
#include "model/objects/StoryFactory.h"
#include "model/objects/text/TextFillAtt.h"

#include <QuarnGDI/fills/FillSolid.h>
#include <Story/Column.h>
#include <Story/Formats.h>
#include <Story/Layout.h>
#include <Story/ParaAtts.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Two stories are built in memory, one with formatting, tabs and a shaped column, the other bare
// text. Both are serialized to records, the formatted one is also exported in two formats, and the
// resulting bytes go to disk. Edits to the formatted story depend on their order, since character
// positions refer to the text as it stands at that moment. The exit code is 0 on success, 1 when a
// write fails and 2 without a folder.
bool Write(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<BYTE> Record(Story::CStory& story)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        story.Serialize(ar);
        // Closing flushes the archive's buffer into the memory file; the length read below would
        // otherwise miss the tail.
        ar.Close();
    }
    const ULONGLONG length = file.GetLength();
    // Detach hands the block over to the caller, hence the free after copying. The length is taken
    // beforehand, while the file still owns the data.
    BYTE* data = file.Detach();
    std::vector<BYTE> bytes(data, data + length);
    free(data);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CStoryFactory factory;
    Story::CRoot root(&factory, Story::CUnit(72000));
    Kernel::CPtr<Story::CStory> story(root.NewStory());
    story->SetText(L"Two paragraphs\nof text, one red");
    Story::CGlyphAttsDelta red;
    red.SetColorAtt(new CTextFillAtt(QuarnGDI::CFillSolid(RGB(255, 0, 0))));
    red.SetInt(Story::GlyphIntRotation, 150);
    story->ApplyGlyphDelta(20, 28, red);
    // The later forms: strike-out, and explicit tab stops with leaders.
    story->Insert(0, CString(L"a\t1.5\tb"), story->GetDefaultGlyphAtts());
    Story::CGlyphAttsDelta struck;
    struck.SetInt(Story::GlyphIntStrikeOut, 1);
    // The insertion put seven characters in front, so position 2 is now the 1 of "1.5" and
    // position 5 the tab after it.
    story->ApplyGlyphDelta(2, 5, struck);
    Kernel::CPtr<Story::CTabStopsDelta> tabs(new Story::CTabStopsDelta);
    tabs->SetStop({ 50000, Story::TabDecimal, Story::LeaderChars, L'.' });
    tabs->SetStop({ 150000, Story::TabRight, Story::LeaderLine, L'.' });
    Story::CParaAttsDelta para;
    para.SetTabStopsDelta(tabs);
    story->ApplyParaDelta(0, 1, para);
    Kernel::CPtr<Story::CLayout> layout(new Story::CLayout);
    Kernel::CPtr<Story::CColumn> column(new Story::CColumn);
    column->SetFlowBox(CRect(0, 0, 200000, 100000));
    Story::CWrapShape shape;
    // A triangle as wide and as high as the flow box, pointing to the middle of its far edge; the
    // single count of 3 covers its three points.
    shape.points = { { 0, 0 }, { 200000, 0 }, { 100000, 100000 } };
    shape.counts = { 3 };
    column->AddWrapShape(shape);
    layout->ClientAppend(column);
    story->Append(layout);
    Kernel::CPtr<Story::CStory> plain(new Story::CStory);
    plain->SetText(L"plain");
    std::unique_ptr<Story::CExporter> exporter(factory.MakeExporter(&root));
    // The && chain stops at the first failed write, so later seeds are then not written.
    const bool ok = Write(folder + "/record-attributes.bin", Record(*story)) &&
                    Write(folder + "/record-plain.bin", Record(*plain)) &&
                    Write(folder + "/native.vnt", exporter->GetAt(0).Write(*story, 0, story->GetClientGlyphCount())) &&
                    Write(folder + "/text.txt", exporter->GetAt(1).Write(*story, 0, story->GetClientGlyphCount()));
    return ok ? 0 : 1;
}
