// COleDoCntrItem: the container item behind a drawing object that holds an
// OLE object (an OLE object, or a bitmap edited in another program). It
// knows its drawing object (not owned) and three flags. In an archive:
// schema 11, the framework's item part, the drawing object, the flags; an
// item whose object fails to load warns once and the rest loads.
#pragma once

#include <afxole.h>

class CBaseDo;

class COleDoCntrItem : public COleClientItem
{
    DECLARE_SERIAL(COleDoCntrItem)
public:
    explicit COleDoCntrItem(COleDocument* pContainer = nullptr, CBaseDo* pObject = nullptr);
    ~COleDoCntrItem() override;

    void Serialize(CArchive& ar) override;
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;

    // A new item of the same class with a copy of the OLE object, the same
    // drawing object and flags; null when the object cannot be copied.
    virtual COleDoCntrItem* Clone() const;
    // Asks the object's cache to bring its picture up to date.
    void UpdateCache();

    CBaseDo* GetDrawingObject() const { return m_pObject; }
    void SetDrawingObject(CBaseDo* pObject) { m_pObject = pObject; }
    // The drawing object's parent or transform changed.
    virtual void OnObjectChanged(bool identityTransform);

    bool IsPhotoEditorItem() const { return m_photoEditor; }
    bool RunsCommandOnClose() const { return m_runCommandOnClose; }
    bool HasPosition() const { return m_hasPosition; }
    void SetFlags(bool photoEditor, bool runCommandOnClose, bool hasPosition);

protected:
    virtual void CopyTo(COleDoCntrItem& clone) const;

private:
    CBaseDo* m_pObject;
    bool m_photoEditor { false };
    bool m_runCommandOnClose { false };
    bool m_hasPosition { true };
};
