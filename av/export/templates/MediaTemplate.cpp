/*
 * Loads, saves, copies and visits one preset. Load reads the name and four attributes and then
 * walks the child nodes once, in a fixed order; SaveAttributes writes the same four back. The edit
 * state exists in memory only: assignment and Swap carry it along, but loading and saving leave it
 * out.
 */
#include "export/templates/MediaTemplate.h"

#include "export/templates/MediaTemplateAttribute.h"
#include "export/templates/MediaTemplateEmbeddedXml.h"
#include "export/templates/MediaTemplateStreams.h"
#include "export/templates/MediaTemplateVisitor.h"
#include "export/templates/TemplateReading.h"

#include <Common/XMLUtils.h>

#include <utility>

namespace QuarnAV {

using namespace TemplateReading;

CMediaTemplateObject& CMediaTemplate::operator=(const CMediaTemplateObject& other)
{
    CMediaTemplateObject::operator=(other);
    // Another kind of object passes on only its common part; the preset's own fields then keep
    // their values.
    if (auto* preset = dynamic_cast<const CMediaTemplate*>(&other)) {
        m_type = preset->m_type;
        m_category = preset->m_category;
        m_customTemplate = preset->m_customTemplate;
        m_state = preset->m_state;
        m_generic = preset->m_generic;
    }
    return *this;
}

void CMediaTemplate::Swap(CMediaTemplate& other)
{
    CMediaTemplateObject::Swap(other);
    std::swap(m_type, other.m_type);
    std::swap(m_category, other.m_category);
    std::swap(m_customTemplate, other.m_customTemplate);
    std::swap(m_state, other.m_state);
    std::swap(m_generic, other.m_generic);
}

long CMediaTemplate::Load(IXMLDOMNode* node)
{
    const long hr = LoadName(node);
    if (FAILED(hr))
        return hr;
    QCXMLUtils::CAttributeMap attributes(node);
    m_type = attributes.GetString(L"Type", L"");
    m_category = attributes.GetString(L"Category", L"");
    // A node without this attribute loads as a shipped preset, although a newly constructed one
    // starts out as custom.
    m_customTemplate = attributes.GetBool(L"CustomTemplate", false);
    m_generic = attributes.GetString(L"Generic", L"");

    // Attributes, then at most one of each part in this order; the first
    // child that fits none of them ends the preset.
    CComPtr<IXMLDOMNode> child = ReadAttributes(*this, FirstChild(node));
    // A failed try leaves child where it is for the next part, so a part may be absent: with audio
    // first, the video try fails and the audio try takes the node. Order matters, though. A video
    // stream placed after the audio is not picked up.
    if (auto video = TryLoad<CMediaTemplateVideoStream>(child)) {
        AppendChild(video.release());
        child = Next(child);
    }
    if (auto audio = TryLoad<CMediaTemplateAudioStream>(child)) {
        AppendChild(audio.release());
        child = Next(child);
    }
    if (auto mux = TryLoad<CMediaTemplateMux>(child)) {
        AppendChild(mux.release());
        child = Next(child);
    }
    // The last part, so there is no need to move on. Nodes left over do not make the load fail.
    if (auto xml = TryLoad<CMediaTemplateEmbeddedXml>(child))
        AppendChild(xml.release());
    return S_OK;
}

long CMediaTemplate::SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const
{
    long hr = CMediaTemplateObject::SaveAttributes(document, element);
    QCXMLUtils::CAttributeMap attributes(document, element);
    // The first failure skips the remaining attributes and is the result returned.
    if (SUCCEEDED(hr))
        hr = attributes.AddString(L"Type", m_type);
    if (SUCCEEDED(hr))
        hr = attributes.AddString(L"Category", m_category);
    if (SUCCEEDED(hr))
        hr = attributes.AddBool(L"CustomTemplate", m_customTemplate);
    if (SUCCEEDED(hr))
        hr = attributes.AddString(L"Generic", m_generic);
    return hr;
}

// The constness of this selects the visitor's matching overload. The visitor's answer is returned
// unchanged, and the children are not walked here.
Visit_Result CMediaTemplate::Accept(CMediaTemplateVisitor& visitor) const
{
    return visitor.VisitMediaTemplate(this);
}

Visit_Result CMediaTemplate::Accept(CMediaTemplateVisitor& visitor)
{
    return visitor.VisitMediaTemplate(this);
}

} // namespace QuarnAV
