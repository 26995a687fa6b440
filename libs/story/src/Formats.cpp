/*
 * Turns stories into bytes and back, either in a native form that keeps the whole serialized
 * record or as plain text. Readers build a new story and hand the caller one reference, or return
 * null for input they refuse. Writers take a glyph range and return a buffer that owns its bytes.
 * The default lists add the native format ahead of plain text when it is wanted.
 */
#include "Story/Formats.h"

#include "Story/Root.h"
#include "Story/Story.h"

#include <vntext.h>
#include <windows.h>

#include <cstring>

namespace Story {

namespace {

// Native text: a signature, then the story record.
constexpr BYTE kNativeSignature[8] = { 'V', 'N', 'T', 'X', 1, 0, 0, 0 };
// Text bigger than this is no story a person pasted or saved.
constexpr size_t kMaxTextBytes = size_t(64) << 20;

CStory* NewStoryFor(CRoot* pRoot)
{
    return pRoot ? pRoot->NewStory() : new CStory;
}

} // namespace

// Walks a list separated by semicolons. The dot is part of the comparison: a list of ".txt"
// matches ".TXT" but not "txt".
bool CTextFormat::HasExtension(const CString& extension) const
{
    if (extension.IsEmpty())
        return false;
    int start = 0;
    // The start may equal the length, as after the last semicolon in ".txt;", which yields an
    // empty piece that is skipped.
    while (start <= m_extensions.GetLength()) {
        int end = m_extensions.Find(L';', start);
        if (end < 0)
            end = m_extensions.GetLength();
        CString one = m_extensions.Mid(start, end - start);
        one.Trim();
        if (!one.IsEmpty() && one.CompareNoCase(extension) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

CStory* CImportFormatNative::Read(const std::vector<BYTE>& bytes, CRoot* pRoot) const
{
    // The length is tested first so that the signature comparison cannot read past a short buffer.
    if (bytes.size() < sizeof(kNativeSignature) || bytes.size() > kMaxTextBytes ||
        std::memcmp(bytes.data(), kNativeSignature, sizeof(kNativeSignature)) != 0)
        return nullptr;
    Kernel::CPtr<CStory> story(NewStoryFor(pRoot));
    std::vector<BYTE> body(bytes.begin() + sizeof(kNativeSignature), bytes.end());
    try {
        CMemFile file(body.data(), static_cast<UINT>(body.size()));
        CArchive ar(&file, CArchive::load);
        story->Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // MFC throws its exceptions by pointer, and the catcher has to delete them. The half-read
        // story is released by its smart pointer.
        e->Delete();
        return nullptr;
    }
    // The layouts of the copied text belong to where it came from.
    if (story->GetLayoutCount() > 0) {
        Kernel::CPtr<CStory> plain(NewStoryFor(pRoot));
        *plain = *story;
        story = plain;
    }
    return story.Detach();
}

std::vector<BYTE> CExportFormatNative::Write(const CStory& story, int first, int last) const
{
    Kernel::CPtr<CStory> part(new CStory);
    *part = story;
    // The tail goes before the head because deleting the head would shift the later positions. To
    // keep 3 to 7 of 10 glyphs, 7 to 10 is deleted first, then 0 to 3.
    part->Delete(last, part->GetClientGlyphCount());
    part->Delete(0, first);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        part->Serialize(ar);
        // Closing flushes the archive's buffer into the file, so the length below covers
        // everything written.
        ar.Close();
    }
    // The length must be read before Detach, which leaves the memory file empty and passes its
    // block to this function to free.
    const ULONGLONG length = file.GetLength();
    BYTE* data = file.Detach();
    std::vector<BYTE> bytes(sizeof(kNativeSignature) + static_cast<size_t>(length));
    std::memcpy(bytes.data(), kNativeSignature, sizeof(kNativeSignature));
    if (length > 0)
        std::memcpy(bytes.data() + sizeof(kNativeSignature), data, static_cast<size_t>(length));
    free(data);
    return bytes;
}

CImportFormatText::CImportFormatText() : CImportFormat(L"Text", L"", L".txt") {}

CStory* CImportFormatText::Read(const std::vector<BYTE>& bytes, CRoot* pRoot) const
{
    if (bytes.size() > kMaxTextBytes)
        return nullptr;
    CString text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // An odd last byte is dropped: 7 bytes with the mark leave 5, which make 2 units.
        const size_t units = (bytes.size() - 2) / 2;
        for (wchar_t c : VnUtf16LeToWide(bytes.data() + 2, units))
            if (c != 0)
                text += c;
    } else {
        size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
        // The size cap above keeps this length well within an int.
        const int length = static_cast<int>(bytes.size() - start);
        if (length > 0) {
            const auto* src = reinterpret_cast<const char*>(bytes.data() + start);
            // The first call only counts. The length is passed explicitly, so no terminator is
            // counted or written.
            const int n = ::MultiByteToWideChar(CP_UTF8, 0, src, length, nullptr, 0);
            if (n > 0) {
                std::wstring w(static_cast<size_t>(n), L'\0');
                ::MultiByteToWideChar(CP_UTF8, 0, src, length, w.data(), n);
                // Null characters are dropped in both branches, so none reaches the story's text.
                for (wchar_t c : w)
                    if (c != 0)
                        text += c;
            }
        }
    }
    // One reference for the caller, as every format hands its story over.
    Kernel::CPtr<CStory> story(NewStoryFor(pRoot));
    story->SetText(text);
    return story.Detach();
}

CExportFormatText::CExportFormatText() : CExportFormat(L"Text", L"", L".txt") {}

std::vector<BYTE> CExportFormatText::Write(const CStory& story, int first, int last) const
{
    const CString text = story.GetText(first, last);
    std::vector<BYTE> bytes;
    // No byte order mark is written. An empty range makes the count 0 and returns an empty buffer.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    if (n > 0) {
        bytes.resize(static_cast<size_t>(n));
        ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), reinterpret_cast<char*>(bytes.data()), n,
                              nullptr, nullptr);
    }
    return bytes;
}

void CImporter::AddDefaultFormats(bool withNative)
{
    if (withNative)
        AddFormat(new CImportFormatNative(L"Story Text", L"QuarnStoryText", L""));
    AddFormat(new CImportFormatText);
}

void CExporter::AddDefaultFormats(bool withNative)
{
    if (withNative)
        AddFormat(new CExportFormatNative(L"Story Text", L"QuarnStoryText", L""));
    AddFormat(new CExportFormatText);
}

} // namespace Story
