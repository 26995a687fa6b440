/*
 * Exercises the shared drawing objects, the context-menu table, notification dispatch and metafile
 * headers. The stock pens, brushes, palette and fonts are made on first request and handed out
 * again by pointer, so those tests compare addresses and rely on the fixture to free everything
 * between them. The menu tests mostly use a local table, while the generic contexts are registered
 * in one table shared by the process. The notification test sends a header through a recording
 * target, and the metafile tests build a real recording in memory and read it back.
 */
#include "model/base/KAssertException.h"
#include "model/pictures/Metafile.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/stdobj/ContextIds.h"
#include "model/stdobj/PopupMenuDef.h"
#include "model/stdobj/StdObjects.h"

#include <TestSupport/PrintCString.h>

#include <gtest/gtest.h>

#include <winuserclip.h>

using namespace StdObj;

namespace {

class StdObjectsTest : public ::testing::Test
{
protected:
    // Stock objects outlive a single test, so they are freed after each one. Without this, the
    // colours that fill the table in one test would leave no room for the next.
    void TearDown() override { FreeStandardObjects(); }
};

TEST_F(StdObjectsTest, AColourGivesTheSamePenAndBrushUntilFreed)
{
    CBrush* red = GetStockBrush(RGB(255, 0, 0));
    ASSERT_NE(red, nullptr);
    EXPECT_NE(red->GetSafeHandle(), nullptr);
    EXPECT_EQ(GetStockBrush(RGB(255, 0, 0)), red);
    // A second colour must get its own entry, or the equality above would also hold for a function
    // that returns one brush for everything.
    EXPECT_NE(GetStockBrush(RGB(0, 255, 0)), red);
    CPen* pen = GetStockPen(RGB(255, 0, 0));
    EXPECT_EQ(GetStockPen(RGB(255, 0, 0)), pen);
    LOGPEN described {};
    ASSERT_TRUE(pen->GetLogPen(&described));
    EXPECT_EQ(described.lopnStyle, UINT(PS_SOLID));
    EXPECT_EQ(described.lopnColor, RGB(255, 0, 0));

    CBrush* face = StdObj::GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_EQ(StdObj::GetSysColorBrush(COLOR_BTNFACE), face);
    // The pointers red, pen and face dangle from here on. The new brush is not compared with red,
    // because the allocator may hand out the same address again.
    FreeStandardObjects();
    // After freeing, a new brush is made (its handle is a new object).
    CBrush* again = GetStockBrush(RGB(255, 0, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetSafeHandle(), nullptr);
}

TEST_F(StdObjectsTest, TheColourTableHoldsThirtyColours)
{
    // Asking only for brushes fills the table for pens too, since both are looked up by colour.
    // The reds 0 to 29 take the thirty entries, so red 29 still finds its entry and red 30 is the
    // first to find none.
    for (int i = 0; i < kStockColourCount; ++i)
        GetStockBrush(RGB(i, 0, 0));
    EXPECT_NE(GetStockPen(RGB(29, 0, 0)), nullptr) << "a known colour still answers";
    try {
        GetStockPen(RGB(30, 0, 0));
        // Reached only when the call above returns, so a silent success is reported as a failure.
        ADD_FAILURE() << "a 31st colour is a broken invariant";
    } catch (CKAssertException* e) {
        EXPECT_EQ(e->m_nLine, 223);
    }
}

TEST_F(StdObjectsTest, TheStandardPaletteIsTheColourCubeAndGreys)
{
    // Indices 0 to 215 are 36 * red + 6 * green + blue, with each level from 0 to 5 worth 51.
    // Index 36 is red level 1, giving 51, 0, 0, and 215 = 36 * 5 + 6 * 5 + 5 is white. The later
    // rows sample the entries after the cube, and 230 and 255 are black.
    const struct {
        int index;
        BYTE red, green, blue;
    } cases[] = { { 0, 0, 0, 0 },         { 1, 0, 0, 51 },      { 6, 0, 51, 0 },  { 36, 51, 0, 0 },
                  { 215, 255, 255, 255 }, { 216, 128, 0, 0 },   { 222, 128, 128, 128 },
                  { 229, 192, 192, 192 }, { 230, 0, 0, 0 },     { 255, 0, 0, 0 } };
    CPalette* palette = GetStandardPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetStandardPalette(), palette);
    for (const auto& c : cases) {
        PALETTEENTRY entry {};
        ASSERT_EQ(palette->GetPaletteEntries(c.index, 1, &entry), 1u);
        EXPECT_EQ(entry.peRed, c.red) << c.index;
        EXPECT_EQ(entry.peGreen, c.green) << c.index;
        EXPECT_EQ(entry.peBlue, c.blue) << c.index;
        EXPECT_EQ(entry.peFlags, 0);
    }
}

TEST_F(StdObjectsTest, FontsResolutionAndClipboardFormats)
{
    CFont* label = GetLabelFont();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(GetLabelFont(), label);
    LOGFONTW font {};
    ASSERT_NE(label->GetLogFont(&font), 0);
    // A positive height is the cell height, while the negative one expected of the control font
    // below is the character height without internal leading.
    EXPECT_EQ(font.lfHeight, 14);
    EXPECT_STREQ(font.lfFaceName, L"Arial");
    ASSERT_NE(GetControlFont()->GetLogFont(&font), 0);
    EXPECT_EQ(font.lfHeight, -12);

    const CSize dpi = GetScreenDpi();
    EXPECT_GT(dpi.cx, 0);
    EXPECT_GT(dpi.cy, 0);

    const ClipboardFormats& formats = GetClipboardFormats();
    EXPECT_NE(formats.m_nEmbedSource, 0u);
    // Registering a name again returns the identifier it already has, so the test needs no fixed
    // number.
    EXPECT_EQ(formats.m_nLinkSource, ::RegisterClipboardFormatW(L"Link Source"));
    EXPECT_NE(formats.m_nNative, formats.m_nFileNameW);
}

TEST(PopupMenuDefTest, RegistrationsKeepTheirFirstMenuAndDefault)
{
    CPopupMenuDef table;
    // The order matters: context 10 has its resource menu first, so the command item that follows
    // must change neither the menu nor the item.
    table.SetItem(10, 700, 0);
    table.SetCommandItem(10, 32900);
    EXPECT_EQ(table.GetMenu(10), 700u) << "a resource menu stays";
    EXPECT_EQ(table.GetItem(10), 0u);

    // A context without a menu becomes a one-item menu, and its item field then holds the command
    // identifier. The text is the default unless the caller gives one, as for context 12.
    table.SetCommandItem(11, 32901);
    EXPECT_EQ(table.GetMenu(11), UINT(CPopupMenuDef::kOneItemMenu));
    EXPECT_EQ(table.GetItem(11), 32901u);
    EXPECT_EQ(table.GetItemText(11), L"&Properties");
    table.SetCommandItem(12, 32902, L"&Edit Text");
    EXPECT_EQ(table.GetItemText(12), L"&Edit Text");

    table.SetDefault(10, 32800);
    table.SetDefault(10, 32801);
    EXPECT_EQ(table.GetDefault(10), 32800u) << "the first registration stays";
    EXPECT_TRUE(table.HasDefault(10));
    EXPECT_FALSE(table.HasDefault(11));
    EXPECT_TRUE(table.HasMenu(11));
    EXPECT_FALSE(table.HasMenu(99));

    // Defaults and menus are recorded separately: context 13 has a default, yet HasMenu and Track
    // treat it like the unknown 99.
    table.SetDefault(13, 32803);
    EXPECT_FALSE(table.HasMenu(13)) << "a default alone makes no menu";
    EXPECT_FALSE(table.Track(13, 0, 0, nullptr));
    EXPECT_FALSE(table.Track(99, 0, 0, nullptr)) << "an unknown context shows nothing";
    EXPECT_FALSE(table.RunDefault(99, nullptr));
    EXPECT_EQ(&CPopupMenuDef::GetCommandGroupTable(), &CPopupMenuDef::GetCommandGroupTable());
}

TEST(PopupMenuDefTest, TheGenericContextsShowTheirSubMenus)
{
    // These registrations go into the shared table and are not removed here, unlike those in the
    // local table of the test above.
    RegisterContextIds();
    const CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    const std::pair<UINT, UINT> bindings[] = { { 32962, 1 }, { 32967, 2 }, { 32963, 3 } };
    for (const auto& [context, item] : bindings) {
        EXPECT_EQ(table.GetMenu(context), kObjectContextMenu) << context;
        EXPECT_EQ(table.GetItem(context), item) << context;
    }
}

// Answers a notification by storing a result, and notes what it was given.
class CNotifyTarget : public CCmdTarget
{
public:
    // The cast holds only for notifications, where pExtra points to an AFX_NOTIFY. The header is
    // copied by value so that it can be checked after the dispatch returns, and TRUE tells the
    // sender the command was handled.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        m_id = nID;
        m_code = nCode;
        m_info = pHandlerInfo;
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        m_resultOnEntry = *notify->pResult;
        m_header = *notify->pNMHDR;
        *notify->pResult = 77;
        return TRUE;
    }
    UINT m_id { 0 };
    int m_code { 0 };
    // Starts as a non-null value, so finding nullptr afterwards proves that the dispatch passed
    // it.
    AFX_CMDHANDLERINFO* m_info { reinterpret_cast<AFX_CMDHANDLERINFO*>(1) };
    LRESULT m_resultOnEntry { 0 };
    NMHDR m_header {};
};

TEST(CommandFunctionsTest, NotificationsCarryTheHeaderAndTheResult)
{
    // Larger notification records begin with an NMHDR, and the value behind the header stands for
    // such extra data. The header starts with values that differ from those the target must see.
    struct {
        NMHDR header;
        DWORD value;
    } record { { reinterpret_cast<HWND>(5), 1, 2 }, 42 };
    CNotifyTarget target;
    const LRESULT result = DispatchNotifyCommand(&target, 1234, 0x55, &record.header);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(target.m_id, 1234u);
    // The low word carries the notification code and the high word the message: 0x55 with
    // WM_NOTIFY (0x4E) gives 0x004E0055.
    EXPECT_EQ(target.m_code, static_cast<int>(MAKELONG(0x55, WM_NOTIFY)));
    EXPECT_EQ(target.m_info, nullptr);
    // The result slot holds the address of the header until a handler replaces it, here with 77.
    EXPECT_EQ(target.m_resultOnEntry, reinterpret_cast<LRESULT>(&record.header));
    EXPECT_EQ(target.m_header.hwndFrom, nullptr);
    EXPECT_EQ(target.m_header.idFrom, 1234u);
    EXPECT_EQ(target.m_header.code, 0x55u);
    EXPECT_EQ(record.value, 42u) << "the caller's part stays";
}

TEST(MetafileTest, HeadersOfMemoryAndDiskMetafilesAreValid)
{
    // Type and version are both checked: type 2 fails with version 0x200, and types 0 and 3 fail
    // even with the accepted version 0x300.
    const struct {
        WORD type;
        WORD version;
        bool valid;
    } cases[] = { { 2, 0x300, true }, { 1, 0x100, true }, { 2, 0x200, false }, { 3, 0x300, false }, { 0, 0x300, false } };
    for (const auto& c : cases) {
        METAHEADER header {};
        header.mtType = c.type;
        header.mtVersion = c.version;
        EXPECT_EQ(CMetafile::IsValidHeader(header), c.valid) << c.type << " " << c.version;
    }
}

TEST(MetafileTest, ReadingTheHeaderKeepsAMetafile)
{
    CMetafile metafile;
    METAHEADER header {};
    EXPECT_FALSE(metafile.ReadHeader(header)) << "nothing held";

    // A null file name records the metafile in memory.
    HDC recorder = ::CreateMetaFileW(nullptr);
    ASSERT_NE(recorder, nullptr);
    ::Rectangle(recorder, 0, 0, 100, 50);
    HMETAFILE recorded = ::CloseMetaFile(recorder);
    ASSERT_NE(recorded, nullptr);
    // With a null buffer the call only returns the number of bytes needed. The recording is
    // deleted once copied, so the object under test works from the bits alone.
    const UINT size = ::GetMetaFileBitsEx(recorded, 0, nullptr);
    std::vector<BYTE> bits(size);
    ::GetMetaFileBitsEx(recorded, size, bits.data());
    ::DeleteMetaFile(recorded);

    ASSERT_TRUE(metafile.LoadFromBits(size, bits.data()));
    ASSERT_TRUE(metafile.ReadHeader(header));
    EXPECT_TRUE(CMetafile::IsValidHeader(header));
    // mtSize counts 16-bit words, so twice its value is the byte count.
    EXPECT_EQ(header.mtSize * 2, size) << "the size in words";
    EXPECT_TRUE(metafile.IsValid());
    // Reading the header must leave the handle usable, which a second size query on it shows.
    EXPECT_EQ(::GetMetaFileBitsEx(metafile.GetHandle(), 0, nullptr), size);
    metafile.Free();
    EXPECT_FALSE(metafile.IsValid());
}

} // namespace
