/*
 * Replaces placeholders of the form %=name% in a string with values from one process-wide table.
 * Both constructors run their text through Expand before the CString base is built, so the object
 * holds finished text. A later SetValue therefore affects only strings expanded after it. Expand,
 * SetValue and GetValue each hold the table's mutex while they use an entry.
 */
#include "Common/VersionString.h"

#include "Common/ResString.h"

#include <afx.h>
#include <vntext.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::wstring name;
    std::wstring value;
};

// The program's version block, as its version resource states it.
struct Table {
    std::mutex mutex;
    std::vector<Entry> entries {
        { L"ProductName", L"Vectrine" },
        { L"CompanyName", L"Quarn" },
        { L"ProductVersion", L"8.0" },
        { L"FileVersion", L"8,0,0,0" },
        { L"FileExtensionDocument", L"vnd" },
        { L"FileExtensionAnimation", L"vna" },
        { L"FileExtensionTemplate", L"vnx" },
        { L"FileExtensionThumbnail", L"thm" },
    };

    // The pointer leads into the vector, so it is good only under the mutex and until an entry is
    // added.
    Entry* Find(std::wstring_view name)
    {
        for (Entry& entry : entries)
            if (VnEqualNoCase(entry.name, name))
                return &entry;
        return nullptr;
    }
};

Table& TheTable()
{
    // Built on the first call, so static objects of other files can already use it while they are
    // constructed.
    static Table table;
    return table;
}

} // namespace

QCVersionString::QCVersionString(UINT id) : CString(Expand(QCResString(id))) {}

QCVersionString::QCVersionString(LPCTSTR text) : CString(Expand(CString(text))) {}

CString QCVersionString::Expand(const CString& text)
{
    const std::wstring_view source(text.GetString(), static_cast<size_t>(text.GetLength()));
    if (source.find(L"%=") == std::wstring_view::npos)
        return text;
    std::wstring out;
    out.reserve(source.size());
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    size_t pos = 0;
    while (pos < source.size()) {
        const size_t start = source.find(L"%=", pos);
        if (start == std::wstring_view::npos)
            break;
        // A placeholder with no closing percent sign ends the search, and the rest is copied as it
        // stands.
        const size_t end = source.find(L'%', start + 2);
        if (end == std::wstring_view::npos)
            break;
        out.append(source.substr(pos, start - pos));
        if (const Entry* entry = table.Find(source.substr(start + 2, end - start - 2))) {
            out += entry->value;
            // The search goes on in the source text, so a placeholder inside a value is not
            // expanded.
            pos = end + 1;
        } else {
            // Not ours: keep the text and look for a placeholder after "%=".
            out.append(source.substr(start, 2));
            // In "%=A%=ProductName%" the name A is unknown; only its "%=" is passed over, so the
            // second placeholder is still found and the result is "%=AVectrine".
            pos = start + 2;
        }
    }
    out.append(source.substr(pos));
    return CString(out.c_str(), static_cast<int>(out.size()));
}

void QCVersionString::SetValue(LPCTSTR name, LPCTSTR value)
{
    if (!name || !*name)
        return;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    if (Entry* entry = table.Find(name))
        entry->value = value ? value : L"";
    else
        table.entries.push_back({ name, value ? value : L"" });
}

bool QCVersionString::GetValue(LPCTSTR name, CString& value)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const Entry* entry = name ? table.Find(name) : nullptr;
    if (!entry)
        return false;
    value = entry->value.c_str();
    return true;
}
