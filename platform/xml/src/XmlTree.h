// The libxml2 tree behind one loaded or new document, shared by the document
// object and every node object made from it, so that a node stays valid after
// its document object loads something else or is released.
#pragma once

#include <msxml2.h>

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace VnXml {

class XmlTree
{
public:
    explicit XmlTree(xmlDocPtr doc) : m_doc(doc) {}
    ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    xmlDocPtr Doc() const { return m_doc; }
    // A node made by this tree and not linked anywhere yet; freed with the
    // tree unless it was linked in by then.
    void Adopt(xmlNodePtr node) { m_unlinked.push_back(node); }

private:
    xmlDocPtr m_doc;
    std::vector<xmlNodePtr> m_unlinked;
};

using TreePtr = std::shared_ptr<XmlTree>;

// A node object of the model for node (or the tree's document node).
IXMLDOMNode* MakeNode(const TreePtr& tree, xmlNodePtr node);
// The tree and node behind a node object of this library, or false.
bool NodeOf(IXMLDOMNode* object, TreePtr& tree, xmlNodePtr& node);

std::string ToUtf8(const wchar_t* text);
BSTR ToBstr(const xmlChar* text);
BSTR ToBstr(const std::string& text);

// Links child as the last child of parent (both of the same tree); adjacent
// text is not merged, so a node object never loses its node.
void LinkLast(xmlNodePtr parent, xmlNodePtr child);
// The markup of a node and its subtree, without formatting.
std::string Markup(xmlNodePtr node);

} // namespace VnXml
