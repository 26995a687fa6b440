/*
 * Checks names typed by the user against what a file name can hold, and turns free labels into
 * usable file titles. CheckCollectionName refuses a bad name and reports the first problem it
 * meets; FileTitleOf repairs the label instead. Both measure the length in UTF-8 bytes with the
 * extension included.
 */
#include "studio/frame/CollectionNames.h"

#include "Vectrine/StudioCollectionsRes.h"

#include <winnls.h>

#include <cwchar>

const wchar_t kCollectionNameForbidden[] = L"\\\"/:*?<>|.";

namespace {

// A file name's longest length in bytes of its stored form.
constexpr int kLongestFileName = 255;

// The length is passed explicitly, so no terminating null is counted; "é" counts as 2.
int StoredLength(const CString& text)
{
    return ::WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
}

} // namespace

CollectionNameProblem CheckCollectionName(const CString& name, LPCWSTR extension)
{
    if (name.IsEmpty())
        return CollectionNameProblem::Empty;
    if (name.FindOneOf(kCollectionNameForbidden) >= 0)
        return CollectionNameProblem::BadCharacter;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] < L' ')
            return CollectionNameProblem::BadCharacter;
    // With ".vnd", 251 ASCII characters make exactly 255 bytes and pass, while 252 are too long.
    if (StoredLength(name + (extension != nullptr ? extension : L"")) > kLongestFileName)
        return CollectionNameProblem::TooLong;
    return CollectionNameProblem::None;
}

UINT CollectionNameMessage(CollectionNameProblem problem)
{
    switch (problem) {
    case CollectionNameProblem::Empty: return IDS_NAME_EMPTY;
    case CollectionNameProblem::BadCharacter: return IDS_CATEGORY_BAD_CHARACTERS;
    case CollectionNameProblem::TooLong: return IDS_NAME_TOO_LONG;
    default: return 0;
    }
}

CString FileTitleOf(const CString& label, LPCWSTR extension)
{
    CString title = label;
    // The full stop is missing from this set because one inside a label may stay: "v1.2/a" becomes
    // "v1.2_a".
    for (int i = 0; i < title.GetLength(); ++i)
        if (title[i] < L' ' || wcschr(L"\\\"/:*?<>|", title[i]) != nullptr)
            title.SetAt(i, L'_');
    // No title may be "..", hidden, or end where a file system drops the rest.
    title.Trim(L". ");
    if (title.IsEmpty())
        title = L"_";
    const CString tail = extension != nullptr ? extension : L"";
    // Cuts from the end until name and extension fit, but keeps one character: 130 two-byte
    // letters with ".vnd" take 264 bytes and are cut to 125 letters, 254 bytes.
    while (title.GetLength() > 1 && StoredLength(title + tail) > kLongestFileName)
        title.Truncate(title.GetLength() - 1);
    return title;
}
