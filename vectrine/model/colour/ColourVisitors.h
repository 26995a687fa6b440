// Walks over every colour the document's objects use: the object walk joined
// to the rendering library's colour visitor. Linked colours come to
// VisitLinkedColour.
#pragma once

#include "model/objects/ObjectVisitor.h"

#include <QuarnGDI/colour/ColourVisitor.h>

class CLinkedColour;
class CColourTableVn;
class CVectrineDoc;

class CBaseColourVisitor : public CObjectVisitor, public QuarnGDI::CColourVisitor
{
public:
    // Hands the visitor to the object's fills, line style and effects.
    void VisitObject(CBaseDo* pObject) override;
    // By default a linked colour is visited as any reference colour.
    virtual void VisitLinkedColour(CLinkedColour* pColour);
};

// After an edit of a linked entry of the colour table: every linked colour
// of the old value follows the new base; objects changed drop their caches.
class CVUpdateLinkedColour : public CBaseColourVisitor
{
public:
    CVUpdateLinkedColour(const CLinkedColour& oldColour, const CLinkedColour& newColour)
        : m_old(oldColour), m_new(newColour)
    {
    }

    void VisitObject(CBaseDo* pObject) override;
    void VisitLinkedColour(CLinkedColour* pColour) override;

private:
    const CLinkedColour& m_old;
    const CLinkedColour& m_new;
    bool m_changed { false };
};

// Every linked colour the walked objects use also stands in the document's
// colour table. When the walk ends the views hear that colours changed.
class CVConvertColourSchemes : public CBaseColourVisitor
{
public:
    explicit CVConvertColourSchemes(CVectrineDoc& doc);
    ~CVConvertColourSchemes() override;
    CVConvertColourSchemes(const CVConvertColourSchemes&) = delete;
    CVConvertColourSchemes& operator=(const CVConvertColourSchemes&) = delete;

    void VisitLinkedColour(CLinkedColour* pColour) override;

private:
    CVectrineDoc& m_doc;
    CColourTableVn& m_table;
    bool m_changed { true };
};
