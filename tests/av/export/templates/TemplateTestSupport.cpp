/*
 * Writes a preset tree out as text and builds the small pieces the preset tests are made of. Dump
 * hands the root to DumpInto, which writes a node's line and then calls itself for the children,
 * so equal texts mean equal order, nesting and written fields. The builders return new objects
 * that the caller must put into a tree or an owning pointer.
 */
#include "TemplateTestSupport.h"

#include <vntext.h>

using namespace QuarnAV;

namespace TemplateTests {

namespace {

std::string Utf8(const CString& text)
{
    return VnWideToUtf8(text.GetString());
}

// The first cast that succeeds names the node, so a class derived from another one tested here has
// to be tested before it. An unknown type is written as "?" and its children still follow.
void DumpInto(const CMediaTemplateObject* node, int depth, std::string& out)
{
    out += std::string(size_t(depth) * 2, ' ');
    const std::string name = "'" + Utf8(node->GetName()) + "'";
    if (auto* a = dynamic_cast<const CMediaTemplateAttribute*>(node))
        out += "attribute " + name + "=" + Utf8(a->GetValue()) + (a->IsReadOnly() ? " ro" : "");
    else if (auto* x = dynamic_cast<const CMediaTemplateEmbeddedXml*>(node))
        out += "embedded_xml " + name + " " + Utf8(x->GetXml()) + (x->IsReadOnly() ? " ro" : "");
    else if (auto* p = dynamic_cast<const CMediaTemplate*>(node))
        out += "media_template " + name + " type=" + Utf8(p->GetType()) + " category=" + Utf8(p->GetCategory())
            + (p->IsCustomTemplate() ? " custom" : "") + " generic=" + Utf8(p->GetGenericTemplate());
    else if (auto* c = dynamic_cast<const CMediaTemplates*>(node))
        out += "media_templates " + name + " ext=" + Utf8(c->GetFileExtension()) + " description="
            + Utf8(c->GetFileDescription());
    else if (dynamic_cast<const CMediaTemplateVideoStream*>(node))
        out += "video_stream " + name;
    else if (dynamic_cast<const CMediaTemplateAudioStream*>(node))
        out += "audio_stream " + name;
    else if (dynamic_cast<const CMediaTemplateVideoCompression*>(node))
        out += "video_compression " + name;
    else if (dynamic_cast<const CMediaTemplateAudioCompression*>(node))
        out += "audio_compression " + name;
    else if (dynamic_cast<const CMediaTemplateMux*>(node))
        out += "mux " + name;
    else
        out += "? " + name;
    // Ends each node's line, which lets a test search for a value together with its line end and
    // so rule out a longer value or a trailing " ro".
    out += "\n";
    for (const CMediaTemplateObject* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        DumpInto(child, depth + 1, out);
}

} // namespace

// A null node gives an empty text instead of a failure.
std::string Dump(const CMediaTemplateObject* node)
{
    std::string out;
    if (node)
        DumpInto(node, 0, out);
    return out;
}

CMediaTemplateAttribute* Attribute(const wchar_t* name, const wchar_t* value, bool readOnly)
{
    auto* attribute = new CMediaTemplateAttribute;
    attribute->SetName(name);
    attribute->SetValue(value);
    attribute->SetReadOnly(readOnly);
    return attribute;
}

CMediaTemplate* Preset(const wchar_t* name, const wchar_t* category)
{
    auto* preset = new CMediaTemplate;
    preset->SetName(name);
    preset->SetCategory(category);
    return preset;
}

// Both arguments are pasted in as they are, without escaping, so presets must already be
// well-formed XML. The version is a parameter so that a test can write a file with a different
// one.
std::string TemplateFile(const std::string& presets, const std::string& version)
{
    return "<QuarnXML version=\"" + version + "\">\n<media_templates Name=\"Tests\" FileExtension=\"avi\" "
        + "FileDescription=\"Test presets\">\n" + presets + "\n</media_templates>\n</QuarnXML>\n";
}

} // namespace TemplateTests
