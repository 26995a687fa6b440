/*
 * Each container loads itself from an XML element in a fixed order: its name, then its attributes,
 * and for the streams one compression taken from the child at which the attributes end. A nested
 * compression loads the same way and is then appended to the stream, which builds the tree from
 * the inside out. The Accept pairs at the end connect the finished nodes to the visitors.
 */
#include "export/templates/MediaTemplateStreams.h"

#include "export/templates/MediaTemplateVisitor.h"
#include "export/templates/TemplateReading.h"

namespace QuarnAV {

using namespace TemplateReading;

namespace {

// Compressions and the multiplexer: attributes up to the first child that is none.
long LoadAttributesOnly(CMediaTemplateObject& node, IXMLDOMNode* element)
{
    // The node at which the attributes end is dropped, so whatever follows them does not make the
    // load fail.
    ReadAttributes(node, FirstChild(element));
    return S_OK;
}

} // namespace

long CMediaTemplateVideoStream::Load(IXMLDOMNode* node)
{
    if (FAILED(LoadName(node)))
        return E_FAIL;
    // A null rest means that nothing follows the attributes, and a video stream without a
    // compression is still valid.
    CComPtr<IXMLDOMNode> rest = ReadAttributes(*this, FirstChild(node));
    if (!rest)
        return S_OK;
    std::unique_ptr<CMediaTemplateVideoCompression> compression = TryLoad<CMediaTemplateVideoCompression>(rest);
    if (!compression)
        return E_FAIL;
    // The unique_ptr gives the compression up here, so from now on the tree has to own it.
    // Children after the compression are not looked at.
    AppendChild(compression.release());
    return S_OK;
}

long CMediaTemplateAudioStream::Load(IXMLDOMNode* node)
{
    if (FAILED(LoadName(node)))
        return E_FAIL;
    CComPtr<IXMLDOMNode> rest = ReadAttributes(*this, FirstChild(node));
    // Unlike in the video stream, a missing compression or one that fails to load is no error: the
    // stream simply stays without it.
    if (std::unique_ptr<CMediaTemplateAudioCompression> compression = TryLoad<CMediaTemplateAudioCompression>(rest))
        AppendChild(compression.release());
    return S_OK;
}

long CMediaTemplateVideoCompression::Load(IXMLDOMNode* node)
{
    // The error code of LoadName is passed on as it is, whereas the streams turn it into E_FAIL.
    const long hr = LoadName(node);
    return FAILED(hr) ? hr : LoadAttributesOnly(*this, node);
}

long CMediaTemplateAudioCompression::Load(IXMLDOMNode* node)
{
    const long hr = LoadName(node);
    return FAILED(hr) ? hr : LoadAttributesOnly(*this, node);
}

long CMediaTemplateMux::Load(IXMLDOMNode* node)
{
    const long hr = LoadName(node);
    return FAILED(hr) ? hr : LoadAttributesOnly(*this, node);
}

// Every class needs its own pair, because the static type of this picks the visit and its
// constness picks the read-only or writable form. A video stream thus reaches only its own visit,
// not VisitMediaTemplateStream.
#define VN_TEMPLATE_ACCEPT(Class, Visit)                                          \
    Visit_Result Class::Accept(CMediaTemplateVisitor& visitor) const            \
    {                                                                           \
        return visitor.Visit(this);                                             \
    }                                                                           \
    Visit_Result Class::Accept(CMediaTemplateVisitor& visitor)                  \
    {                                                                           \
        return visitor.Visit(this);                                             \
    }

VN_TEMPLATE_ACCEPT(CMediaTemplateStream, VisitMediaTemplateStream)
VN_TEMPLATE_ACCEPT(CMediaTemplateVideoStream, VisitMediaTemplateVideoStream)
VN_TEMPLATE_ACCEPT(CMediaTemplateAudioStream, VisitMediaTemplateAudioStream)
VN_TEMPLATE_ACCEPT(CMediaTemplateVideoCompression, VisitMediaTemplateVideoCompression)
VN_TEMPLATE_ACCEPT(CMediaTemplateAudioCompression, VisitMediaTemplateAudioCompression)
VN_TEMPLATE_ACCEPT(CMediaTemplateMux, VisitMediaTemplateMux)

#undef VN_TEMPLATE_ACCEPT

} // namespace QuarnAV
