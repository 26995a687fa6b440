/*
 * Turns the database into editable text and parses such text back in a single forward scan.
 * Parsing collects fields and values side by side, and builds the record last, when the number of
 * kept fields is known.
 */
#include "model/tables/database/DatabaseText.h"

#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <vector>

namespace {

bool IsBlank(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }

} // namespace

CString DatabaseToText(const CDatabase& database)
{
    CString text;
    // Without a record, or with one shorter than the field list, the fields still appear, with
    // nothing after the equals sign.
    const CRecord* pFirst = database.GetRecordCount() > 0 ? &database.GetRecord(0) : nullptr;
    for (int i = 0; i < database.GetFieldCount(); ++i) {
        const CField& field = database.GetField(i);
        if (!field.GetDescriptor().IsEmpty())
            text += L"[" + field.GetDescriptor() + L"] ";
        text += field.GetName() + L"=";
        if (pFirst != nullptr && i < pFirst->GetCount())
            text += pFirst->GetStringCopyAt(i);
        text += L"\r\n";
    }
    return text;
}

void TextToDatabase(const CString& text, CDatabase& database)
{
    database.Clear();
    std::vector<CString> values;
    const int length = text.GetLength();
    int at = 0;
    const auto skipBlanks = [&] {
        while (at < length && IsBlank(text[at]))
            ++at;
    };
    // The characters up to the first of the stops (or the end); a null
    // character is an ordinary one.
    const auto takeUntil = [&](const wchar_t* stops) {
        const int start = at;
        // The null test comes first because wcschr also matches the terminator of the stop list,
        // which would end the piece at a null character.
        while (at < length && (text[at] == 0 || wcschr(stops, text[at]) == nullptr))
            ++at;
        return text.Mid(start, at - start);
    };
    skipBlanks();
    while (at < length) {
        CField field;
        if (text[at] == L'[') {
            ++at;
            skipBlanks();
            // A missing bracket ends the descriptor at the line end: "[Text", then "Name=x" on the
            // next line, gives one field with descriptor "Text", name "Name" and value "x".
            CString descriptor = takeUntil(L"]\n");
            descriptor.TrimRight(L"\t\n\r ");
            field.SetDescriptor(descriptor);
            if (at < length)
                ++at;
            skipBlanks();
        }
        CString name = takeUntil(L"=\n\r");
        name.TrimRight(L"\t\n\r ");
        CString value;
        if (at < length && text[at] == L'=') {
            ++at;
            // The value is not trimmed, so "Name= x" keeps the space before the x.
            value = takeUntil(L"\n\r");
        }
        if (!name.IsEmpty() || !value.IsEmpty()) {
            field.SetName(name);
            database.AddField(field);
            // Pushed together with its field, so value i belongs to field i.
            values.push_back(value);
        }
        skipBlanks();
    }
    if (values.empty())
        return;
    CRecord record(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        record.SetAt(static_cast<int>(i), values[i]);
    database.AddRecord(record);
}
