// Helpers of the template readers: walking an element's children and trying
// a child as one node class.
#pragma once

#include "export/templates/MediaTemplateObject.h"

#include <atlbase.h>

#include <memory>

namespace QuarnAV::TemplateReading {

inline CComPtr<IXMLDOMNode> FirstChild(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMNode> child;
    if (node)
        node->get_firstChild(&child);
    return child;
}

inline CComPtr<IXMLDOMNode> Next(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMNode> next;
    if (node)
        node->get_nextSibling(&next);
    return next;
}

// The child read as a node of class T, or null when it does not load as one.
template <class T>
std::unique_ptr<T> TryLoad(IXMLDOMNode* node)
{
    if (!node)
        return nullptr;
    auto made = std::make_unique<T>();
    if (FAILED(made->Load(node)))
        return nullptr;
    return made;
}

// Appends the attributes among the children from child on, up to the first
// child that is none; gives back that child (null at the end).
CComPtr<IXMLDOMNode> ReadAttributes(CMediaTemplateObject& parent, CComPtr<IXMLDOMNode> child);

} // namespace QuarnAV::TemplateReading
