// QuarnCADImport::CImporter: loads a CAD drawing and walks it, calling its
// virtual operations for every layer, linetype, block and entity. A program
// derives from it and builds its document in those operations. Coordinates
// reach them in document units (72000 per inch), y growing downwards, with
// the drawing's origin at (0, 0).
#pragma once

#include "CAD/Attributes.h"
#include "CAD/Drawing.h"

#include <afx.h>
#include <atltypes.h>

#include <memory>
#include <string>
#include <vector>

class Q2DPolyCurve;

namespace QuarnCADImport {

// A line of text: its characters, style name, cap height in document units,
// insertion point and rotation (hundredths of a degree, anticlockwise).
struct CTextItem {
    CString text;
    CString style;
    double height { 0 };
    CPoint position;
    int rotation { 0 };
    bool multiline { false };
};

class CImporter
{
public:
    CImporter() = default;
    virtual ~CImporter() = default;
    CImporter(const CImporter&) = delete;
    CImporter& operator=(const CImporter&) = delete;

    // Reads the file; false, with a message, when it is no drawing this
    // library reads (the window is the owner of any message the caller shows).
    bool Load(HWND owner, LPCTSTR path);
    // The same from bytes.
    bool LoadFromMemory(const char* data, size_t size);
    bool IsLoaded() const { return m_loaded; }
    const CString& GetError() const { return m_error; }
    // The file extensions the library reads.
    static LPCTSTR GetExtensions() { return L"dxf"; }

    // Walks the loaded drawing: layers, linetypes, units, then the entities.
    void Apply();

    // The linetype stored at an index by AddLinetype; null past the end.
    const CLinetype* GetLineStyle(int index) const;
    // Document units per drawing unit.
    double GetUnitScale() const { return m_scale; }

    // The operations, in the order of the contract with the program.
    virtual void AddLayer(LPCTSTR name, bool visible, bool locked);
    virtual void AddLinetype(const CLinetype& linetype);
    virtual double GetCapHeight(LPCTSTR face, bool bold, bool italic);
    virtual void Reserved(int value);
    virtual void MergeLayers(int layerIndex, bool visible, bool locked);
    virtual CRect GetPageRect(bool insideMargins);
    // textHeight: the default dimension style's text height (capitals), in
    // document units.
    virtual void AddDimension(int kind, const CPoint& first, const CPoint& second, const CPoint& line, double measurement,
                              double textHeight, const CAttributes& attributes);
    virtual void SetScaleUnits(int unitIndex);
    virtual void SetScaleFactor(double factor);
    virtual void BeginSelectionMode();
    virtual void EndSelectionMode();
    virtual void CombineSelection(int kind);
    virtual void SetFillColour(COLORREF colour);
    virtual void SetLinearFill(COLORREF first, COLORREF second, const CPoint& from, const CPoint& to);
    virtual void BeginGroup(const CAttributes& attributes);
    virtual void EndBlock();
    virtual void BeginClip(const CAttributes& attributes) { BeginPorthole(attributes); }
    virtual void BeginPorthole(const CAttributes& attributes);
    virtual void PopBlock();
    // Flags: 1 outline, 2 linetype, 4 filled.
    virtual void AddCurve(const Q2DPolyCurve& curve, const CAttributes& attributes, int flags);
    virtual void AddText(const CTextItem& text, const CAttributes& attributes);

    // The colour of an AutoCAD colour index as 0x00BBGGRR (7, white on
    // screens, is black on paper).
    static COLORREF IndexColour(int index);

private:
    struct Context;
    void Walk(const std::vector<CEntity>& entities, const Context& context, int depth);
    void Entity(const CEntity& entity, const Context& context, int depth);
    CAttributes AttributesOf(const CEntity& entity, const Context& context) const;

    CDrawing m_drawing;
    std::vector<CLinetype> m_lineStyles;
    bool m_loaded { false };
    CString m_error;
    double m_scale { 1 };
};

} // namespace QuarnCADImport
