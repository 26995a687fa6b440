// CContainerDo: a drawing object that holds other drawing objects in
// stacking order (index 0 at the back). It passes transformations, attribute
// changes and notifications down, takes its bounds from its children and
// stores them with itself. Groups, and the containers that draw their
// children in their own way, derive from it.
#pragma once

#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"

class CContainerDo : public CBaseDo, public CDoContainer
{
    DECLARE_DYNAMIC(CContainerDo)
public:
    // Kinds, as commands and imports make them.
    enum { KindGroup = 0, KindEnvelope = 1, KindImported = 2, KindBlend = 3, KindContour = 4, KindRotate3d = 5,
           KindPorthole = 6, KindLibrary = 100, KindMonster = 101, KindCrazyFace = 102, KindBackdrop = 103,
           KindWatermark = 104 };

    ~CContainerDo() override;

    void Serialize(CArchive& ar) override;

    // Child list.
    int GetCount() const override { return static_cast<int>(m_children.size()); }
    CBaseDo* GetItem(int index) const override;
    bool IsObjectHolder(int) const override { return true; }
    void InsertAt(const CBaseDoPtr& object, int index) override;
    void RemoveAt(int index) override;
    void OnChildrenChanged() override;
    void Relayout() override;
    CDoContainer* GetOwnerParent() const override { return GetParent(); }

    // Drawing object.
    CString GetTypeName() const override;
    int GetContextId() const override = 0;
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool IsClosed() const override;
    bool HasLine() const override;
    CTextAtt* FindTextAtt() const override;
    CTextAtt* GetTextAtt() const override { return FindTextAtt(); }
    bool HasStoryPermission(int type) const override { return CDoContainer::HasStoryPermission(type); }
    bool Supports3dEffects() const override;
    QuarnGDI::CLineStyle* GetLineStyle() override;
    void PrefetchHeld(int step) const override;
    const QuarnGDI::CLineStyle* GetLineStyle() const override;
    CDo3dBaseEffects* Get3dEffects() override;
    const CDo3dBaseEffects* Get3dEffects() const override;
    void Set3dEffectsEnabled(bool on) override;
    void CopyConnections(const CBaseDo& other) override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    bool SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask) override;
    void SetLineFill(const QuarnGDI::CFill& fill) override;
    void SetFill(const QuarnGDI::CFill& fill, bool text, bool selectionOnly) override;
    void SetTransparency(const QuarnGDI::CFill& transparency) override;
    void SetShade(int shade) override;
    void AdjustShade(int percent) override;
    void SetFillShade(int shade, bool text, bool selectionOnly) override;
    void SetLineShade(int shade) override;
    void SetTextAttributes(const CTextAtt& attributes, int mask) override;
    void SetFlag(int bit, bool on) override;
    void SetCopyChildren(bool on) override;
    void AcceptAttributeVisitor(QuarnGDI::CColourVisitor& visitor) override;
    void Transform(const Q2DLtGeneral& t) override;
    void TransformEffects(const Q2DLtGeneral& t) override;
    void AddRotation(unsigned short angle) override;
    void SetDocumentRoot(Story::CRoot* pRoot) override;
    void Toggle3dEffects(CRect* pInvalid, bool from) override;
    void NotifyObservers(int code, void* pArg) override;
    bool HitTest(const CPoint& point, int tolerance) const override;
    CDoContainer* GetDoContainer() override { return this; }
    CBaseDo* GetHolderObject() override { return this; }

    // With one child, that child removed and returned; with none, null;
    // otherwise the container itself.
    virtual CBaseDoPtr TakeSingleChild();

    int GetKind() const { return m_kind; }
    // The page-decoration kind the design wizards give a container.
    void SetKind(int kind) { m_kind = kind; }
    bool GetCopyChildren() const { return m_copyChildren; }
    // The union of the children's bounds of a kind (empty without children).
    CRect GetChildrenBounds(int kind) const;

protected:
    explicit CContainerDo(int kind = KindGroup);
    CContainerDo(CBaseDoVector& objects, int kind);

    void CalcBounds() override;
    void PrefetchForBounds(int step) const override;
    // Whether the bounds CalcBounds unites from the children follow a move
    // (see BoundsFollowMove): no effect of the container's own, and every
    // child's bounds follow it.
    bool ChildrenBoundsFollowMove(const CSize& offset) const;
    // The record after the schema: the base, children, kind, 3-D effect.
    void SerializeBody(CArchive& ar, int schema);
    void SetDistorting(bool on) { m_distorting = on ? 1 : 0; }

private:
    CDo3dGroupEffects* m_p3d;
    BYTE m_distorting { 0 };
    CBaseDoVector m_children;
    int m_kind;
    bool m_copyChildren { true };
};
