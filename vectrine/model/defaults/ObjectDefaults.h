// CObjectDefaults: the attributes a newly made object receives, kept for
// each kind of object, and a further set that mirrors the current selection
// for the panes and tools. Stored with the document ("Defaults") and in a
// per-user file when the settings are saved as defaults.
//
// Filter effects and instant 3-D parameters have their slots in the stored
// form; the program keeps no defaults of those yet, so their slots are
// stored empty and read back only when empty. Text attributes are kept for
// every kind (an empty slot, as earlier versions wrote, reads as the
// built-in ones). The two
// dimension styles are kept (the second is the one new dimension lines
// get); records that stored them empty read as the built-in styles.
#pragma once

#include "model/settings/ConfigurableFromFile.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <afx.h>

#include <memory>

class CBaseDo;
class CBitmapVisitor;
class CDsBase;
class CFilledDo;
class CTextAtts;
class CVectrineDoc;

class CObjectDefaults : public CObject, public CConfigurableFromFile
{
    DECLARE_SERIAL(CObjectDefaults)
public:
    // Object kinds: the index of every per-kind slot.
    enum { KindSelection = 0, KindText = 1, KindOther = 2, KindDimension = 3, KindConnector = 4, KindCount = 5 };
    static constexpr double kDefaultChainParameter = 15000.0;

    explicit CObjectDefaults(CVectrineDoc* pDoc = nullptr);
    ~CObjectDefaults() override;

    static int GetKind(const CBaseDo* pObject);

    const QuarnGDI::CLineStyle& GetLineStyle(int kind) const { return *m_slots[Clamp(kind)].lineStyle; }
    const QuarnGDI::CFill& GetLineFill(int kind) const { return *m_slots[Clamp(kind)].lineFill; }
    const QuarnGDI::CFill& GetFill(int kind) const { return *m_slots[Clamp(kind)].fill; }
    const QuarnGDI::CFill& GetTransparency(int kind) const { return *m_slots[Clamp(kind)].transparency; }
    const QuarnGDI::CLineStyle& GetBrushLineStyle() const { return *m_pBrushStyle; }
    double GetChainParameter() const { return m_chainParameter; }
    bool Is3dOn(int kind) const { return m_slots[Clamp(kind)].on3d != 0; }
    const CTextAtts& GetTextAtts(int kind) const { return *m_slots[Clamp(kind)].text; }
    void SetTextAtts(int kind, const CTextAtts& atts);
    // Index 0 or 1; the second is applied to new dimension lines.
    const CDsBase& GetDimensionStyle(int index) const { return *m_dimensionStyles[index == 0 ? 0 : 1]; }
    void SetDimensionStyle(int index, const CDsBase& style);

    // The kind's style takes the masked parts of the given one.
    void SetLineStyle(int kind, const QuarnGDI::CLineStyle& style, DWORD mask);
    // A copy of the source, moved by the transform when one is given.
    void SetLineFill(int kind, const QuarnGDI::CFill& fill, const Q2DLtBase* pTransform = nullptr);
    void SetFill(int kind, const QuarnGDI::CFill& fill, const Q2DLtBase* pTransform = nullptr);
    void SetTransparency(int kind, const QuarnGDI::CFill& fill, const Q2DLtBase* pTransform = nullptr);
    void SetBrushLineStyle(const QuarnGDI::CLineStyle& style, DWORD mask);
    // The same for all five kinds at once.
    void SetLineStyleAll(const QuarnGDI::CLineStyle& style, DWORD mask);
    void SetLineFillAll(const QuarnGDI::CFill& fill);
    void SetFillAll(const QuarnGDI::CFill& fill);
    void SetTransparencyAll(const QuarnGDI::CFill& fill);
    // The text-fill attribute of the five kinds' text.
    void SetTextFillAll(const QuarnGDI::CFill& fill);

    // Gives a new object the defaults of its kind.
    void ApplyTo(CBaseDo* pObject, bool keepLine) const;
    // Takes the defaults of its kind from the single selected object, group
    // by group as the synchronise switches say (every group when forced).
    void SynchroniseFromSelection(bool force);
    // Kind 0 follows the selection.
    void RefreshFromSelection(bool text);
    // The document's update hints.
    void OnHint(unsigned hint, bool textContext);

    // Hands the shared bitmaps of the defaults' fills to the visitor.
    void CollectBitmaps(CBitmapVisitor& visitor) const;

    void Serialize(CArchive& ar) override;
    CString GetValueName() const override;
    CRuntimeClass* GetSerialClass() const override { return RUNTIME_CLASS(CObjectDefaults); }
    void SetDefaults() override;

private:
    struct Slot {
        std::unique_ptr<QuarnGDI::CLineStyle> lineStyle;
        std::unique_ptr<QuarnGDI::CFill> lineFill;
        std::unique_ptr<QuarnGDI::CFill> fill;
        std::unique_ptr<QuarnGDI::CFill> transparency;
        std::unique_ptr<CTextAtts> text;
        BYTE on3d { 0 };
    };

    static int Clamp(int kind) { return kind < 0 ? KindOther : kind >= KindCount ? KindOther : kind; }
    // Takes the object's fills and line into the kind.
    void TakeFrom(int kind, const CFilledDo& object, bool fill, bool lineFill, bool lineStyle, bool transparency,
                  bool textFill = false);
    // The built-in text attributes of a kind.
    std::unique_ptr<CTextAtts> MakeTextAtts(int kind) const;

    CVectrineDoc* m_pDoc;
    Slot m_slots[KindCount];
    std::unique_ptr<QuarnGDI::CLineStyle> m_pBrushStyle;
    std::unique_ptr<CDsBase> m_dimensionStyles[2];
    double m_chainParameter { kDefaultChainParameter };
};
