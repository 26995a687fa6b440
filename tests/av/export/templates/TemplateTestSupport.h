// What the preset tests share: a tree written out as text, so that a whole
// tree compares in one expectation, and small builders.
#pragma once

#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateAttribute.h"
#include "export/templates/MediaTemplateEmbeddedXml.h"
#include "export/templates/MediaTemplateStreams.h"
#include "export/templates/MediaTemplates.h"

#include <string>

namespace TemplateTests {

// One line per node, indented by depth: its element name, its name and its
// own fields; read-only nodes are marked "ro".
std::string Dump(const QuarnAV::CMediaTemplateObject* node);

QuarnAV::CMediaTemplateAttribute* Attribute(const wchar_t* name, const wchar_t* value, bool readOnly = false);
QuarnAV::CMediaTemplate* Preset(const wchar_t* name, const wchar_t* category = L"");
// A template file holding the given presets' elements (the text inside
// media_templates).
std::string TemplateFile(const std::string& presets, const std::string& version = "1.0");

} // namespace TemplateTests
