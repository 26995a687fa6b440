/*
 * Flags travel in two passes over two preset trees: the const visits fill a map from path to flag,
 * then the writable visits look up their own path and set the flag found there. The current path
 * is shared state, lengthened before a container's children are visited and shortened afterwards,
 * so both passes build the same key for the same place. The constness of the node decides whether
 * a visit stores or applies, so the source must be walked before the target.
 */
#include "export/templates/MediaTemplateReadOnlyFlags.h"

#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateAttribute.h"
#include "export/templates/MediaTemplateEmbeddedXml.h"
#include "export/templates/MediaTemplateStreams.h"

namespace QuarnAV {

Visit_Result CCopyMediaTemplateReadOnlyFlags::Copy(const CMediaTemplate* source, CMediaTemplate* target)
{
    // The base class is named because the two-argument VisitChildren of this class hides the
    // one-argument form. The preset adds no word of its own, so an attribute "a" directly below it
    // has the key "\a".
    CMediaTemplateVisitor::VisitChildren(source);
    CMediaTemplateVisitor::VisitChildren(target);
    return Visit_Continue;
}

Visit_Result CCopyMediaTemplateReadOnlyFlags::StaticCopy(const CMediaTemplate* source, CMediaTemplate* target)
{
    // A fresh object starts with an empty map and prefix, so flags of an earlier copy cannot take
    // part.
    CCopyMediaTemplateReadOnlyFlags copy;
    return copy.Copy(source, target);
}

void CCopyMediaTemplateReadOnlyFlags::AddToPrefix(LPCWSTR word)
{
    m_prefix += L'\\';
    m_prefix += word;
}

void CCopyMediaTemplateReadOnlyFlags::RemoveFromPrefix(LPCWSTR)
{
    // The last word is cut whatever the argument says: in "\VideoStream\VideoCompression" the last
    // backslash is at index 12, and Left(12) leaves "\VideoStream". Container words must therefore
    // hold no backslash.
    const int last = m_prefix.ReverseFind(L'\\');
    if (last >= 0)
        m_prefix = m_prefix.Left(last);
}

Visit_Result CCopyMediaTemplateReadOnlyFlags::VisitChildren(const CMediaTemplateObject* node, LPCWSTR word)
{
    AddToPrefix(word);
    // Accept of each child calls back into this visitor, so nested containers lengthen the prefix
    // further. Without the matching removal, later siblings would get wrong keys.
    CMediaTemplateVisitor::VisitChildren(node);
    RemoveFromPrefix(word);
    return Visit_Continue;
}

Visit_Result CCopyMediaTemplateReadOnlyFlags::VisitChildren(CMediaTemplateObject* node, LPCWSTR word)
{
    AddToPrefix(word);
    CMediaTemplateVisitor::VisitChildren(node);
    RemoveFromPrefix(word);
    return Visit_Continue;
}

void CCopyMediaTemplateReadOnlyFlags::Remember(const CString& name, bool readOnly)
{
    // The path holds the fixed words of the containers, not their names, so attributes of the same
    // name in two audio streams share one key.
    m_flags.emplace(m_prefix + L"\\" + name, readOnly);  // the first flag of a path stays
}

const bool* CCopyMediaTemplateReadOnlyFlags::Recall(const CString& name)
{
    // Null tells a path without a flag apart from a stored false, so the caller can leave such a
    // node unchanged.
    auto it = m_flags.find(m_prefix + L"\\" + name);
    return it == m_flags.end() ? nullptr : &it->second;
}

Visit_Result CCopyMediaTemplateReadOnlyFlags::VisitMediaTemplateAttribute(const CMediaTemplateAttribute* node)
{
    Remember(node->GetName(), node->IsReadOnly());
    return Visit_Continue;
}

Visit_Result CCopyMediaTemplateReadOnlyFlags::VisitMediaTemplateAttribute(CMediaTemplateAttribute* node)
{
    if (const bool* flag = Recall(node->GetName()))
        node->SetReadOnly(*flag);
    return Visit_Continue;
}

Visit_Result CCopyMediaTemplateReadOnlyFlags::VisitMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml* node)
{
    Remember(node->GetName(), node->IsReadOnly());
    return Visit_Continue;
}

Visit_Result CCopyMediaTemplateReadOnlyFlags::VisitMediaTemplateEmbeddedXml(CMediaTemplateEmbeddedXml* node)
{
    if (const bool* flag = Recall(node->GetName()))
        node->SetReadOnly(*flag);
    return Visit_Continue;
}

#define VN_CONTAINER_WORD(Visit, Class, Word)                                           \
    Visit_Result CCopyMediaTemplateReadOnlyFlags::Visit(const Class* node)             \
    {                                                                                  \
        return VisitChildren(static_cast<const CMediaTemplateObject*>(node), Word);    \
    }                                                                                  \
    Visit_Result CCopyMediaTemplateReadOnlyFlags::Visit(Class* node)                   \
    {                                                                                  \
        return VisitChildren(static_cast<CMediaTemplateObject*>(node), Word);          \
    }

VN_CONTAINER_WORD(VisitMediaTemplateVideoStream, CMediaTemplateVideoStream, L"VideoStream")
VN_CONTAINER_WORD(VisitMediaTemplateVideoCompression, CMediaTemplateVideoCompression, L"VideoCompression")
VN_CONTAINER_WORD(VisitMediaTemplateAudioStream, CMediaTemplateAudioStream, L"AudioStream")
VN_CONTAINER_WORD(VisitMediaTemplateAudioCompression, CMediaTemplateAudioCompression, L"AudioCompression")
VN_CONTAINER_WORD(VisitMediaTemplateMux, CMediaTemplateMux, L"Mux")

#undef VN_CONTAINER_WORD

Visit_Result CClearMediaTemplateReadOnlyFlags::VisitMediaTemplateAttribute(CMediaTemplateAttribute* node)
{
    node->SetReadOnly(false);
    return Visit_Continue;
}

} // namespace QuarnAV
