// CCombineDo: several filled objects joined into one filled shape. All their
// closed curves make one path, so overlapping and inner curves cut holes,
// drawn with the combination's own attributes; the children stay editable
// objects. A combination of a single object gets a rectangular frame
// around it (the object becomes a hole in a rectangle); the frame is the
// last child and is not listed.
#pragma once

#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"

class CCombineDo : public CFilledDo, public CDoContainer
{
    DECLARE_SERIAL(CCombineDo)
public:
    enum { ContextId = 32970 };

    CCombineDo() = default;
    ~CCombineDo() override;

    void Serialize(CArchive& ar) override;

    // Child list (the frame is not listed).
    int GetCount() const override;
    CBaseDo* GetItem(int index) const override;
    int IndexOf(const CBaseDo* pObject) const override;
    bool CanAccept(CBaseDo* pObject) override;
    void Add(CBaseDo* pObject) override;
    // Children are added with Add only; the reference is dropped.
    void InsertAt(const CBaseDoPtr&, int) override {}
    void RemoveAt(int index) override;
    void OnChildrenChanged() override;
    void Relayout() override;
    bool IsObjectHolder(int) const override { return true; }
    CDoContainer* GetOwnerParent() const override { return GetParent(); }
    bool HasStoryPermission(int type) const override { return CFilledDo::HasStoryPermission(type); }
    CTextAtt* FindTextAtt() const override { return CFilledDo::FindTextAtt(); }
    void SetDocumentRoot(Story::CRoot* pRoot) override;

    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    bool IsDegenerate() const override;
    void SetFlag(int bit, bool on) override;
    void SetCopyChildren(bool on) override;
    void AcceptAttributeVisitor(QuarnGDI::CColourVisitor& visitor) override;
    void Transform(const Q2DLtGeneral& t) override;
    void AddRotation(unsigned short angle) override;
    CDoContainer* GetDoContainer() override { return this; }
    CBaseDo* GetHolderObject() override { return this; }
    bool IsCurveClosed() const override;
    void GetCurves(Q2DPolyPolyCurve* pCurves) const override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    // Releases every child without telling it.
    virtual void ClearChildren();

    bool IsFrameMode() const { return m_frameMode != 0; }
    // Every child, the frame included.
    const CBaseDoVector& GetChildren() const { return m_children; }

private:
    void CreateFrame();
    CRect FrameRect(const CRect& box) const;

    CBaseDoVector m_children;
    int m_frameMode { 0 };
    int m_copyChildren { 1 };
    int m_transformDepth { 0 };
};
