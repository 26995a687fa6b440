// A document template that names its documents "Untitled" by a count of its
// own: a document made untitled asks its template for the next name.
#pragma once

class CDocument;

class IUntitledTemplate
{
public:
    // Gives the document the next untitled name and counts it.
    virtual void MakeUntitled(CDocument* pDocument) = 0;

protected:
    ~IUntitledTemplate() = default;
};
