/*
 * Moves values between preset nodes and typed export options. The constness of the visited node
 * decides the direction: a const node is read and its option set, a writable node is filled from
 * its option. Each visit first finds the option's GUID, then asks IsSimpleOption whether the plain
 * text form applies or the derived class must translate. CMTInterpreterTable answers both
 * questions from its name tables and translates keyword options itself.
 */
#include "export/templates/MediaTemplateInterpreter.h"

#include "export/templates/MediaTemplateAttribute.h"
#include "export/templates/MediaTemplateEmbeddedXml.h"

#include <cwchar>

namespace QuarnAV {

namespace MTValueText {

// Any nonzero number is true, so "2" reads as true; a word such as "true" has no leading digits,
// reads as 0 and gives false.
bool ReadBool(const CString& text)
{
    return ReadLong(text) != 0;
}

// Reads the leading decimal number and ignores what follows it, so "25 fps" gives 25. Text without
// a number gives 0, and values beyond the range of long are clamped to its limits.
LONG ReadLong(const CString& text)
{
    return LONG(std::wcstol(text.GetString(), nullptr, 10));
}

double ReadDouble(const CString& text)
{
    return std::wcstod(text.GetString(), nullptr);
}

SIZE ReadSize(const CString& text)
{
    CString plain(text);
    plain.Remove(L'(');
    plain.Remove(L')');
    const int comma = plain.Find(L',');
    if (comma < 0)
        return SIZE { 0, 0 };
    // For "(720, 576)" the comma is at index 3 once the parentheses are gone; the parts are "720"
    // and " 576", and the number reader skips the leading space.
    return SIZE { ReadLong(plain.Left(comma)), ReadLong(plain.Mid(comma + 1)) };
}

} // namespace MTValueText

// Fills the node. A node without a matching option keeps its text and the traversal goes on; only
// a null node stops it.
Visit_Result CMediaTemplateInterpreterGraphOptions::VisitMediaTemplateAttribute(CMediaTemplateAttribute* node)
{
    if (!node)
        return Visit_Stop;
    if (const GUID* id = GetOptionFromAttribute(node)) {
        if (IsSimpleOption(*id))
            GetSimpleOption(*id, node);
        else
            GetOption(*id, node);
    }
    return Visit_Continue;
}

// Applies the node to the options, which is why it leads to the Set functions where the writable
// overload leads to the Get functions.
Visit_Result CMediaTemplateInterpreterGraphOptions::VisitMediaTemplateAttribute(const CMediaTemplateAttribute* node)
{
    if (!node)
        return Visit_Stop;
    if (const GUID* id = GetOptionFromAttribute(node)) {
        if (IsSimpleOption(*id))
            SetSimpleOption(*id, node);
        else
            SetOption(*id, node);
    }
    return Visit_Continue;
}

Visit_Result CMediaTemplateInterpreterGraphOptions::VisitMediaTemplateEmbeddedXml(CMediaTemplateEmbeddedXml* node)
{
    if (!node)
        return Visit_Stop;
    if (const GUID* id = GetOptionFromEmbeddedXml(node)) {
        if (IsSimpleOption(*id))
            GetSimpleOption(*id, node);
        else
            GetOption(*id, node);
    }
    return Visit_Continue;
}

Visit_Result CMediaTemplateInterpreterGraphOptions::VisitMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml* node)
{
    if (!node)
        return Visit_Stop;
    if (const GUID* id = GetOptionFromEmbeddedXml(node)) {
        if (IsSimpleOption(*id))
            SetSimpleOption(*id, node);
        else
            SetOption(*id, node);
    }
    return Visit_Continue;
}

// The option set, not the text, decides how the value is parsed. Without writable options, as in
// an interpreter built for filling, nothing happens.
void CMediaTemplateInterpreterGraphOptions::SetSimpleOption(const GUID& id, const CMediaTemplateAttribute* node)
{
    CGraphOptions* options = Writable();
    CGraphOptions::OptionType type {};
    if (!options || FAILED(options->GetOptionType(id, type)))
        return;
    options->SetReadOnly(id, node->IsReadOnly());
    const CString& text = node->GetValue();
    switch (type) {
    case GraphOption_Bool: options->Set(id, MTValueText::ReadBool(text)); break;
    case GraphOption_String: options->Set(id, text.GetString()); break;
    case GraphOption_Long: options->Set(id, long(MTValueText::ReadLong(text))); break;
    case GraphOption_Double: options->Set(id, MTValueText::ReadDouble(text)); break;
    case GraphOption_Size: options->Set(id, MTValueText::ReadSize(text)); break;
    }
}

void CMediaTemplateInterpreterGraphOptions::GetSimpleOption(const GUID& id, CMediaTemplateAttribute* node)
{
    CGraphOptions* options = ReadOnly();
    CGraphOptions::OptionType type {};
    if (!options || FAILED(options->GetOptionType(id, type)))
        return;
    // The node is written only after a successful read, so an option that can't be read leaves the
    // preset's text alone. A double of 29.97 becomes "29.970000"; digits past the sixth decimal
    // are lost.
    CString text;
    bool read = false;
    switch (type) {
    case GraphOption_Bool: {
        bool value = false;
        if ((read = SUCCEEDED(options->Get(id, value))))
            text.Format(L"%i", value ? 1 : 0);
        break;
    }
    case GraphOption_String: read = SUCCEEDED(options->Get(id, text)); break;
    case GraphOption_Long: {
        long value = 0;
        if ((read = SUCCEEDED(options->Get(id, value))))
            text.Format(L"%i", int(value));
        break;
    }
    case GraphOption_Double: {
        double value = 0.0;
        if ((read = SUCCEEDED(options->Get(id, value))))
            text.Format(L"%f", value);
        break;
    }
    case GraphOption_Size: {
        SIZE value {};
        if ((read = SUCCEEDED(options->Get(id, value))))
            QCDisp::DispValueToStr(text, value);
        break;
    }
    }
    if (read)
        node->SetValue(text);
}

// A fragment can only be held by a string option; for another type neither the value nor the flag
// is touched.
void CMediaTemplateInterpreterGraphOptions::SetSimpleOption(const GUID& id, const CMediaTemplateEmbeddedXml* node)
{
    CGraphOptions* options = Writable();
    CGraphOptions::OptionType type {};
    if (!options || FAILED(options->GetOptionType(id, type)) || type != GraphOption_String)
        return;
    options->SetReadOnly(id, node->IsReadOnly());
    options->Set(id, node->GetXml().GetString());
}

void CMediaTemplateInterpreterGraphOptions::GetSimpleOption(const GUID& id, CMediaTemplateEmbeddedXml* node)
{
    CGraphOptions* options = ReadOnly();
    CGraphOptions::OptionType type {};
    if (!options || FAILED(options->GetOptionType(id, type)) || type != GraphOption_String)
        return;
    CString text;
    if (SUCCEEDED(options->Get(id, text)))
        node->SetXml(text);
}

// Names are compared case-sensitively and the main table goes first, so a name in both tables gets
// the main entry. The result points into the table, which must outlive the interpreter.
const CMTAttributeOption* CMTInterpreterTable::FindByName(const CString& name) const
{
    for (size_t i = 0; i < m_count; ++i)
        if (name == m_table[i].attribute)
            return &m_table[i];
    for (size_t i = 0; i < m_extraCount; ++i)
        if (name == m_extra[i].attribute)
            return &m_extra[i];
    return nullptr;
}

// When several names share an option, the first entry with its GUID wins. That entry's keywords
// then serve every one of those names, so such entries need the same keyword list.
const CMTAttributeOption* CMTInterpreterTable::FindByOption(const GUID& id) const
{
    for (size_t i = 0; i < m_count; ++i)
        if (IsEqualGUID(*m_table[i].option, id))
            return &m_table[i];
    for (size_t i = 0; i < m_extraCount; ++i)
        if (IsEqualGUID(*m_extra[i].option, id))
            return &m_extra[i];
    return nullptr;
}

const GUID* CMTInterpreterTable::GetOptionFromAttribute(const CMediaTemplateAttribute* node) const
{
    const CMTAttributeOption* entry = node ? FindByName(node->GetName()) : nullptr;
    return entry ? entry->option : nullptr;
}

// An option without an entry counts as simple, as does one without keywords.
bool CMTInterpreterTable::IsSimpleOption(const GUID& id) const
{
    const CMTAttributeOption* entry = FindByOption(id);
    return !entry || !entry->keywords;
}

void CMTInterpreterTable::SetOption(const GUID& id, const CMediaTemplateAttribute* node)
{
    const CMTAttributeOption* entry = FindByOption(id);
    CGraphOptions* options = Writable();
    if (!entry || !entry->keywords || !options)
        return;
    // Starting from the default gives the option a defined value when no keyword matches the text.
    LONG value = m_keywordDefault;
    QCDisp::DispStrToValue(value, node->GetValue(), entry->keywords, entry->keywordCount);
    options->Set(id, long(value));
    options->SetReadOnly(id, node->IsReadOnly());
}

void CMTInterpreterTable::GetOption(const GUID& id, CMediaTemplateAttribute* node)
{
    const CMTAttributeOption* entry = FindByOption(id);
    CGraphOptions* options = ReadOnly();
    if (!entry || !entry->keywords || !options)
        return;
    long value = m_keywordDefault;
    // The default is put back so that the text doesn't depend on what a failed read left in value.
    // Unlike GetSimpleOption, this writes the node even then.
    if (FAILED(options->Get(id, value)))
        value = m_keywordDefault;
    CString text;
    QCDisp::DispValueToStr(text, LONG(value), entry->keywords, entry->keywordCount);
    node->SetValue(text);
}

} // namespace QuarnAV
