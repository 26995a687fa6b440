// CCADImporter: builds a new document from a CAD drawing. The CAD library
// reads the file and walks it; the operations below turn its layers,
// entities, blocks and fills into layers and drawing objects of the
// document given to ApplyTo. Everything acts on that document alone (never
// on the active one), so an import leaves every other open drawing as it
// was.
#pragma once

#include <CAD/Importer.h>

#include <deque>

class CBaseDo;
class CContainerDo;
class CVectrineDoc;

namespace Story {
class CRoot;
}

class CCADImporter : public QuarnCADImport::CImporter
{
public:
    CCADImporter() = default;
    // Finishes the document: drops its starting empty layer, empties the
    // selection and clears the command stack, so the import cannot be undone.
    ~CCADImporter() override;

    // Fills the (new, empty) document with the loaded drawing.
    void ApplyTo(CVectrineDoc* pDoc);
    CVectrineDoc* GetDocument() const { return m_pDoc; }

    void AddLayer(LPCTSTR name, bool visible, bool locked) override;
    virtual Story::CRoot* GetTextRoot();
    double GetCapHeight(LPCTSTR face, bool bold, bool italic) override;
    void MergeLayers(int layerIndex, bool visible, bool locked) override;
    CRect GetPageRect(bool insideMargins) override;
    void AddDimension(int kind, const CPoint& first, const CPoint& second, const CPoint& line, double measurement,
                      double textHeight, const QuarnCADImport::CAttributes& attributes) override;
    void SetScaleUnits(int unitIndex) override;
    void SetScaleFactor(double factor) override;
    void BeginSelectionMode() override;
    void EndSelectionMode() override;
    void CombineSelection(int kind) override;
    void SetFillColour(COLORREF colour) override;
    void SetLinearFill(COLORREF first, COLORREF second, const CPoint& from, const CPoint& to) override;
    void BeginGroup(const QuarnCADImport::CAttributes& attributes) override;
    void EndBlock() override;
    void BeginPorthole(const QuarnCADImport::CAttributes& attributes) override;
    void PopBlock() override;
    void AddCurve(const Q2DPolyCurve& curve, const QuarnCADImport::CAttributes& attributes, int flags) override;
    void AddText(const QuarnCADImport::CTextItem& text, const QuarnCADImport::CAttributes& attributes) override;

    // Line width of one hundredth of a millimetre, in document units.
    static constexpr double kUnitsPerLineWeight = 72000.0 / 2540.0;

protected:
    // Styles the object by the flags (1 outline, 2 linetype, 4 filled), puts
    // it into the open block or its layer, and makes it the last object.
    void ApplyAttributes(CBaseDo* pObject, const QuarnCADImport::CAttributes& attributes, int flags);

private:
    void PushContainer(CContainerDo* pContainer, const QuarnCADImport::CAttributes& attributes);
    template <typename Fn> void ForFillTargets(Fn&& fn);

    CVectrineDoc* m_pDoc { nullptr };
    std::deque<CContainerDo*> m_blocks;
    bool m_selectionMode { false };
    CBaseDo* m_pLast { nullptr };
};
