// What a document asks of each of its drawing views: to redraw an area of a
// spread, to take a change of preferences, and whether the user edits text
// in it. The drawing view implements it; the document finds its views among
// its MFC views.
#pragma once

class CSpreadRect;
struct PreferenceChange;

class IDocumentView
{
public:
    virtual void InvalidateSpreadRect(const CSpreadRect& area) = 0;
    virtual void ApplyPreferences(const PreferenceChange& change) = 0;
    virtual bool IsTextContext() const = 0;

protected:
    ~IDocumentView() = default;
};
