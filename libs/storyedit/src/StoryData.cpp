/*
 * Turns dragged or copied data into commands that insert into a story, and hands out a range of a
 * story in each format it can be written in. The conversions are written once against callbacks
 * that read, test or write a single format. The COleDataObject and COleDataSource overloads supply
 * callbacks for OLE transfers, while ReadClipboardBytes and WriteClipboardBytes have the matching
 * signatures for the Windows clipboard. Named formats come from the root's factory, and Unicode
 * text is the one format that works without a factory.
 */
#include "QuiStory/StoryData.h"

#include <Common/Cmd.h>
#include <Kernel/Ptr.h>
#include <Story/CmdInsertStory.h>
#include <Story/Factory.h>
#include <Story/Formats.h>
#include <Story/Root.h>
#include <Story/Story.h>
#include <afxole.h>

#include <cstring>
#include <memory>

namespace QuiStory {

namespace {

// The platform's text format holds wide characters with a terminating null.
std::vector<BYTE> WideBytes(const CString& text)
{
    // The length leaves out the terminating null, hence the + 1: "AB" with two-byte characters
    // gives (2 + 1) * 2 = 6 bytes.
    const size_t size = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(wchar_t);
    const auto* pBytes = reinterpret_cast<const BYTE*>(static_cast<LPCWSTR>(text));
    return std::vector<BYTE>(pBytes, pBytes + size);
}

// The block from GetGlobalData belongs to the caller, so it is copied and then freed here, even
// when it can't be locked. On failure bytes stays as it was.
bool ReadGlobal(COleDataObject& data, UINT format, std::vector<BYTE>& bytes)
{
    HGLOBAL hData = data.GetGlobalData(static_cast<CLIPFORMAT>(format));
    if (hData == nullptr)
        return false;
    const SIZE_T size = ::GlobalSize(hData);
    const void* pData = ::GlobalLock(hData);
    if (pData != nullptr)
        bytes.assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + size);
    ::GlobalUnlock(hData);
    ::GlobalFree(hData);
    return pData != nullptr;
}

} // namespace

CString PlainText(const std::vector<BYTE>& bytes)
{
    CString text;
    // Division rounds down, so an odd byte at the end is ignored: 7 bytes hold 3 two-byte
    // characters.
    const size_t count = bytes.size() / sizeof(wchar_t);
    for (size_t i = 0; i < count; ++i) {
        wchar_t c = 0;
        std::memcpy(&c, bytes.data() + i * sizeof(wchar_t), sizeof(wchar_t));
        // Blocks can be larger than their text, so the first null ends it: the characters A, B,
        // null, C give "AB". Data with no null is read to its end.
        if (c == 0)
            break;
        // What is no character at all is left out, not handed to the layout.
        const auto code = static_cast<unsigned long>(c);
        if (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            continue;
        text += c;
    }
    return text;
}

// Tries the importer's formats in their order and falls back to Unicode text only when none of
// them is held. Null means there is nothing to insert.
QCCmd* MakeInsertCommand(Story::CRoot& root, const CReadFormat& read)
{
    if (root.GetFactory() == nullptr)
        return nullptr;
    std::unique_ptr<Story::CImporter> importer(root.GetFactory()->MakeImporter(&root));
    for (int i = 0; i < importer->GetCount(); ++i) {
        const Story::CImportFormat& format = importer->GetAt(i);
        if (format.GetClipboardName().IsEmpty())
            continue;
        std::vector<BYTE> bytes;
        if (!read(::RegisterClipboardFormat(format.GetClipboardName()), bytes))
            continue;
        // The first format held decides: damaged data of it gives nothing.
        Kernel::CPtr<Story::CStory> story;
        story.Attach(format.Read(bytes, &root));
        if (!story)
            return nullptr;
        QCCmd* pCmd = new Story::CCmdInsertStory(story);
        // The command is returned with one reference already taken, which the caller has to
        // release.
        pCmd->AddRef();
        return pCmd;
    }
    std::vector<BYTE> bytes;
    if (!read(CF_UNICODETEXT, bytes))
        return nullptr;
    const CString text = PlainText(bytes);
    if (text.IsEmpty())
        return nullptr;
    QCCmd* pCmd = new Story::CCmdInsertGlyphs(text);
    pCmd->AddRef();
    return pCmd;
}

// Asks only which formats are present and reads no data. True is therefore no promise of a
// command: text that turns out empty still makes MakeInsertCommand return null.
bool HoldsText(Story::CRoot& root, const std::function<bool(UINT format)>& has)
{
    if (has(CF_UNICODETEXT))
        return true;
    if (root.GetFactory() == nullptr)
        return false;
    std::unique_ptr<Story::CImporter> importer(root.GetFactory()->MakeImporter(&root));
    for (int i = 0; i < importer->GetCount(); ++i) {
        const CString& name = importer->GetAt(i).GetClipboardName();
        if (!name.IsEmpty() && has(::RegisterClipboardFormat(name)))
            return true;
    }
    return false;
}

// Named formats go out first, in the exporter's order, and Unicode text last. The bytes live only
// as long as each call of write, so the callback must copy them.
void WriteText(Story::CRoot& root, const Story::CStory& story, int first, int last, const CWriteFormat& write)
{
    if (root.GetFactory() != nullptr) {
        std::unique_ptr<Story::CExporter> exporter(root.GetFactory()->MakeExporter(&root));
        for (int i = 0; i < exporter->GetCount(); ++i) {
            const Story::CExportFormat& format = exporter->GetAt(i);
            if (format.GetClipboardName().IsEmpty())
                continue;
            const std::vector<BYTE> bytes = format.Write(story, first, last);
            write(::RegisterClipboardFormat(format.GetClipboardName()), bytes.data(), bytes.size());
        }
    }
    const std::vector<BYTE> text = WideBytes(story.GetText(first, last));
    write(CF_UNICODETEXT, text.data(), text.size());
}

QCCmd* MakeInsertCommand(Story::CRoot& root, COleDataObject& data)
{
    return MakeInsertCommand(root, [&data](UINT format, std::vector<BYTE>& bytes) { return ReadGlobal(data, format, bytes); });
}

bool HoldsText(Story::CRoot& root, COleDataObject& data)
{
    return HoldsText(root, [&data](UINT format) { return data.IsDataAvailable(static_cast<CLIPFORMAT>(format)) != FALSE; });
}

void WriteText(Story::CRoot& root, const Story::CStory& story, int first, int last, COleDataSource& source)
{
    WriteText(root, story, first, last, [&source](UINT format, const void* pBytes, size_t size) {
        // Data transfer needs movable memory, which has to be locked to get an address and
        // unlocked before it is handed over.
        HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, size);
        void* pData = hData != nullptr ? ::GlobalLock(hData) : nullptr;
        if (pData == nullptr) {
            if (hData != nullptr)
                ::GlobalFree(hData);
            return;
        }
        if (size > 0)
            std::memcpy(pData, pBytes, size);
        ::GlobalUnlock(hData);
        // The data source owns the block from here on, so it must not be freed after this call.
        source.CacheGlobalData(static_cast<CLIPFORMAT>(format), hData);
    });
}

// The caller must have opened the clipboard. The handle stays the clipboard's property, so unlike
// in ReadGlobal it is unlocked but not freed.
bool ReadClipboardBytes(UINT format, std::vector<BYTE>& bytes)
{
    HANDLE hData = format != 0 ? ::GetClipboardData(format) : nullptr;
    if (hData == nullptr)
        return false;
    const SIZE_T size = ::GlobalSize(hData);
    const void* pData = ::GlobalLock(hData);
    if (pData == nullptr)
        return false;
    bytes.assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + size);
    ::GlobalUnlock(hData);
    return true;
}

bool WriteClipboardBytes(UINT format, const void* pBytes, size_t size)
{
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, size);
    void* pData = hData != nullptr ? ::GlobalLock(hData) : nullptr;
    if (pData == nullptr) {
        if (hData != nullptr)
            ::GlobalFree(hData);
        return false;
    }
    if (size > 0)
        std::memcpy(pData, pBytes, size);
    ::GlobalUnlock(hData);
    // Success passes the block to the system; only after a failure is it still ours to free.
    if (::SetClipboardData(format, hData) == nullptr) {
        ::GlobalFree(hData);
        return false;
    }
    return true;
}

} // namespace QuiStory
