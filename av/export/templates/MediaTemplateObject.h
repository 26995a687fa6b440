// A node of a media-template tree (export presets): the collection, its
// presets, their streams, compressions, multiplexer, attributes and embedded
// XML. Each node has a name, owns its children, copies with its whole
// subtree, reads and writes itself as one element of a template file, and
// calls back the visitor operation of its own class.
#pragma once

#include "export/VisitResult.h"

#include <Common/Tree.h>
#include <afxstr.h>
#include <msxml2.h>

namespace QuarnAV {

class CMediaTemplateVisitor;

class CMediaTemplateObject : public QCTree<CMediaTemplateObject>
{
public:
    CMediaTemplateObject() = default;
    // Copies the name and appends a copy of every child, in order.
    CMediaTemplateObject(const CMediaTemplateObject& other);
    ~CMediaTemplateObject() override = default;

    // Copies the node's own fields only: no children, same place in the tree.
    virtual CMediaTemplateObject& operator=(const CMediaTemplateObject& other);
    // Equal names, case-sensitive.
    virtual bool operator==(const CMediaTemplateObject& other) const;
    // Fills the node and its subtree from an element of a template file.
    virtual long Load(IXMLDOMNode* node);
    // Appends the node's element and its subtree under parent.
    virtual long Save(IXMLDOMDocument* document, IXMLDOMNode* parent) const;
    virtual Visit_Result Accept(CMediaTemplateVisitor& visitor) const = 0;
    virtual Visit_Result Accept(CMediaTemplateVisitor& visitor) = 0;

    // A copy of the node and its whole subtree; null for null.
    static CMediaTemplateObject* Clone(const CMediaTemplateObject* node) { return node ? node->BaseClone() : nullptr; }
    void GetName(CString& name) const { name = m_name; }
    const CString& GetName() const { return m_name; }
    void SetName(LPCWSTR name) { m_name = name ? name : L""; }
    void Swap(CMediaTemplateObject& other);

protected:
    virtual CMediaTemplateObject* BaseClone() const = 0;
    virtual long SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const;
    virtual LPCWSTR GetNodeName() const = 0;

    // Checks the element's name against this class's and reads "Name".
    long LoadName(IXMLDOMNode* node);
    // Appends an element of this class's name under parent, with this node's
    // attributes, and gives it back (counted).
    long SaveElement(IXMLDOMDocument* document, IXMLDOMNode* parent, IXMLDOMNode** element) const;
    long SaveChildren(IXMLDOMDocument* document, IXMLDOMNode* element) const;

private:
    CString m_name;
};

} // namespace QuarnAV
