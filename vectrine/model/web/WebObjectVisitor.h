// Visitors that find and collect web objects (hotspots and image slices),
// for the web layer's grid, the export and the commands that ask whether a
// spread has any.
#pragma once

#include "model/objects/ObjectVisitor.h"

#include <afx.h>
#include <atltypes.h>

class CHTMLGenerator;

// The leaf walk (groups opened, children first) handing each object to
// VisitWebObject.
class CWebObjectVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override;

protected:
    virtual void VisitWebObject(CBaseDo* pObject) = 0;
};

// Whether a web object of the wanted class exists (meeting the rectangle
// when one is set).
class CWebExistanceVisitor : public CWebObjectVisitor
{
public:
    CWebExistanceVisitor() = default;
    void SetRect(const CRect& rect) { m_rect = rect; }
    bool IsFound() const { return m_bFound; }

protected:
    explicit CWebExistanceVisitor(CRuntimeClass* pWanted) : m_pWanted(pWanted) {}
    void VisitWebObject(CBaseDo* pObject) override;

private:
    CRuntimeClass* m_pWanted { nullptr };  // null: any web object
    CRect m_rect { 0, 0, 0, 0 };
    bool m_bFound { false };
};

class CImageSliceExistanceVisitor : public CWebExistanceVisitor
{
public:
    CImageSliceExistanceVisitor();
};

class CImageMapExistanceVisitor : public CWebExistanceVisitor
{
public:
    CImageMapExistanceVisitor();
};

// Hands every image slice, with its spread, to the HTML generator.
class CImageSliceAddVisitor : public CWebObjectVisitor
{
public:
    CImageSliceAddVisitor(CHTMLGenerator& generator, CSpread* pSpread) : m_generator(generator), m_pSpread(pSpread) {}
    void VisitSpread(CSpread* pSpread) override;
    // The selection's slices go with the selection's spread.
    void VisitSelection(CSelection* pSelection) override;

protected:
    void VisitWebObject(CBaseDo* pObject) override;

private:
    CHTMLGenerator& m_generator;
    CSpread* m_pSpread;
};

// Hands every hotspot to the HTML generator.
class CImageMapAddVisitor : public CWebObjectVisitor
{
public:
    explicit CImageMapAddVisitor(CHTMLGenerator& generator) : m_generator(generator) {}

protected:
    void VisitWebObject(CBaseDo* pObject) override;

private:
    CHTMLGenerator& m_generator;
};
