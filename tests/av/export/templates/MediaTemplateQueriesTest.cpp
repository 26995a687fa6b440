// Preset queries by category, the collection's preset operations, and the
// read-only flags copied by place or cleared.
#include "TemplateTestSupport.h"

#include "export/templates/MediaTemplateQueries.h"
#include "export/templates/MediaTemplateReadOnlyFlags.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QuarnAV;
using namespace TemplateTests;

namespace TemplateQueryTests {

// The order matters, since the tests below use positions: One 0, Dvd 1, Svcd 2, Two 3, dvd 4.
// "Dvd" and "dvd" are namesakes that differ in case, and the last category consists of separators
// alone.
std::unique_ptr<CMediaTemplates> Collection()
{
    auto collection = std::make_unique<CMediaTemplates>();
    for (auto [name, category] : { std::pair { L"One", L"MPEG1" }, { L"Dvd", L"MPEG2;DVD" }, { L"Svcd", L"MPEG2;SVCD" },
                                   { L"Two", L"MPEG2" }, { L"dvd", L";;" } })
        collection->AddNewTemplate(Preset(name, category));
    return collection;
}

TEST(TemplateQueries, CountIndexAndPresetAgreeWithinACategory)
{
    std::unique_ptr<CMediaTemplates> all = Collection();
    const CMediaTemplates* c = all.get();
    using Count = CMediaTemplateVisitorGetTemplateCount;
    using AtIndex = CMediaTemplateVisitorGetTemplateFromIndex;
    using IndexOf = CMediaTemplateVisitorGetIndexFromTemplate;
    using ByName = CMediaTemplateVisitorGetTemplateFromName;

    // A category is a list of parts split at semicolons, and one matching part is enough: Dvd,
    // Svcd and Two all have MPEG2. The query itself is not split, so "MPEG2;DVD" finds nothing
    // even though a preset carries exactly that text. An empty query takes all five, including the
    // one with ";;".
    EXPECT_EQ(Count::StaticGetCount(c, L"MPEG2"), 3);
    EXPECT_EQ(Count::StaticGetCount(c, L"dvd"), 1);
    EXPECT_EQ(Count::StaticGetCount(c, L"MPEG2;DVD"), 0);
    EXPECT_EQ(Count::StaticGetCount(c, L""), 5);
    EXPECT_EQ(Count::StaticGetCount(nullptr, L""), 0);
    // Positions count only the presets in the category. Svcd is 2 in the whole collection but 1
    // within MPEG2, after Dvd, and 0 within SVCD; outside its categories it has no position and
    // gives -1.
    const CMediaTemplate* svcd = AtIndex::StaticGetTemplate(c, 1, L"MPEG2");
    ASSERT_TRUE(svcd);
    EXPECT_EQ(svcd->GetName(), CString(L"Svcd"));
    EXPECT_EQ(IndexOf::StaticGetTemplate(c, svcd, L"MPEG2"), 1);
    EXPECT_EQ(IndexOf::StaticGetTemplate(c, svcd, L"SVCD"), 0);
    EXPECT_EQ(IndexOf::StaticGetTemplate(c, svcd, L"DVD"), -1);
    // Has the same name and category as a member but is another object. The index is looked up by
    // identity, so it is not found.
    std::unique_ptr<CMediaTemplate> stranger(Preset(L"Svcd", L"MPEG2;SVCD"));
    EXPECT_EQ(IndexOf::StaticGetTemplate(c, stranger.get(), L""), -1);
    // Three presets are in MPEG2, so 3 is the first index past the end.
    EXPECT_EQ(AtIndex::StaticGetTemplate(c, 3, L"MPEG2"), nullptr);
    EXPECT_EQ(AtIndex::StaticGetTemplate(c, -1, L""), nullptr);
    // Every index below the count names a preset whose index is that index.
    AtIndex atIndex;
    // Both visitors are reused for all categories and indexes, so a count left over from one query
    // would spoil the next.
    IndexOf indexOf;
    for (const wchar_t* category : { L"", L"MPEG2", L"DVD", L"mpeg1" })
        for (int i = 0; i < Count::StaticGetCount(c, category); ++i)
            EXPECT_EQ(indexOf.GetTemplate(c, atIndex.GetTemplate(c, i, category), category), i) << i;

    // Names without regard to case, first of two namesakes, only in the category.
    EXPECT_EQ(ByName::StaticGetTemplate(c, L"DVD", L""), AtIndex::StaticGetTemplate(c, 1, L""));
    EXPECT_EQ(ByName::StaticGetTemplate(c, L"dvd", L"MPEG1"), nullptr);
    EXPECT_EQ(ByName::StaticGetTemplate(all.get(), L"two", L"mpeg2")->GetName(), CString(L"Two"));

    CStringList names;
    // The list is not empty beforehand. Only three names may remain afterwards, so GetTemplateList
    // has to clear it before adding.
    names.AddTail(L"left over");
    CMediaTemplateVisitorTemplateNames().GetTemplateList(c, names, L"MPEG2");
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_EQ(names.GetHead(), CString(L"Dvd"));
    EXPECT_EQ(names.GetTail(), CString(L"Two"));
}

TEST(TemplateQueries, ReplaceDeleteAndDefaultKeepTheCollectionsOrder)
{
    std::unique_ptr<CMediaTemplates> c = Collection();
    // Differs in case from the stored "Svcd" and still replaces it. The new object takes over
    // position 2 and the count stays at five.
    CMediaTemplate* replacement = Preset(L"SVCD", L"New");
    EXPECT_TRUE(c->ReplaceTemplate(replacement));
    EXPECT_EQ(CMediaTemplateVisitorGetTemplateFromIndex::StaticGetTemplate(c.get(), 2, L""), replacement);
    EXPECT_EQ(c->GetChildCount(), 5);
    // No preset has this name, so replacing turns into adding and the count rises to six.
    EXPECT_TRUE(c->ReplaceTemplate(Preset(L"Brand new")));
    EXPECT_EQ(c->GetChildCount(), 6);
    EXPECT_FALSE(c->ReplaceTemplate(nullptr));

    // Serves only to carry the name: it is not in the collection and stays owned here. The first
    // delete removes "One" by its name without regard to case; the second finds nothing left to
    // remove.
    std::unique_ptr<CMediaTemplate> byName(Preset(L"ONE"));
    EXPECT_TRUE(c->DeleteTemplate(byName.get()));
    EXPECT_FALSE(c->DeleteTemplate(byName.get()));
    c->SetDefaultTemplateName(L"two");
    ASSERT_TRUE(c->GetDefaultTemplate());
    EXPECT_TRUE(c->IsDefaultTemplate(c->GetDefaultTemplate()));
    std::unique_ptr<CMediaTemplates> copy(c->Clone());
    // A clone does not take over the default preset's name. The dumps still agree because Dump
    // does not write that name.
    EXPECT_EQ(copy->GetDefaultTemplateName(), CString());
    EXPECT_EQ(Dump(copy.get()), Dump(c.get()));
}

// A preset with a "Quality" in its video compression and another at its top.
CMediaTemplate* FlagPreset(bool compressionQualityReadOnly, bool topQualityReadOnly)
{
    CMediaTemplate* preset = Preset(L"Shipped");
    preset->AppendChild(Attribute(L"Quality", L"top", topQualityReadOnly));
    auto* video = new CMediaTemplateVideoStream;
    auto* compression = new CMediaTemplateVideoCompression;
    compression->AppendChild(Attribute(L"Quality", L"0.5", compressionQualityReadOnly));
    video->AppendChild(Attribute(L"Size", L"(1, 1)", true));
    video->AppendChild(compression);
    preset->AppendChild(video);
    auto* mux = new CMediaTemplateMux;
    mux->AppendChild(Attribute(L"Streaming", L"None", true));
    preset->AppendChild(mux);
    return preset;
}

TEST(TemplateReadOnlyFlags, CopiedByPlaceAndClearedEverywhere)
{
    std::unique_ptr<CMediaTemplates> c(new CMediaTemplates);
    c->AddNewTemplate(FlagPreset(true, false));
    // Has the same shape as the shipped preset, but its compression quality is writable. It names
    // its model as "shipped" in lower case, which must still find "Shipped".
    CMediaTemplate* custom = FlagPreset(false, false);
    custom->SetName(L"Mine");
    custom->SetGenericTemplate(L"shipped");
    custom->AppendChild(Attribute(L"OnlyHere", L"x", true));
    c->AddNewTemplate(custom);

    std::unique_ptr<CMediaTemplate> copy(c->CloneTemplate(custom, true));
    const std::string dump = Dump(copy.get());
    // Both presets hold two attributes called "Quality". The flag goes to the one in the
    // compression, because its counterpart there is read-only, and not to the one at the top.
    // "OnlyHere" has no counterpart and keeps the flag it had.
    EXPECT_NE(dump.find("attribute 'Quality'=0.5 ro"), std::string::npos) << dump;
    EXPECT_NE(dump.find("attribute 'Quality'=top\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("attribute 'OnlyHere'=x ro"), std::string::npos) << dump;
    EXPECT_NE(dump.find("attribute 'Streaming'=None ro"), std::string::npos) << dump;
    // Without the flag copy the clone equals its source, including the writable compression
    // quality.
    std::unique_ptr<CMediaTemplate> unflagged(c->CloneTemplate(custom, false));
    EXPECT_EQ(Dump(unflagged.get()), Dump(custom));

    CClearMediaTemplateReadOnlyFlags clear;
    // The read-only "Quality" lies three levels below the copy, inside the video stream's
    // compression, so the traversal with -1 has to go deeper than the direct children. The dump
    // shows read-only nodes at whatever depth they are.
    clear.Traverse(copy.get(), -1);
    EXPECT_EQ(Dump(copy.get()).find(" ro"), std::string::npos) << Dump(copy.get());
}

} // namespace TemplateQueryTests
