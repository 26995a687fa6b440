// CVectrineCntrItem: the container item of the program's OLE objects on a
// page: the item's extent (drawing units) and the index of the spread that
// holds its object (-1 for none). In an archive: schema 11, the
// COleDoCntrItem form, the two sizes and the spread index.
#pragma once

#include "model/objects/ole/OleDoCntrItem.h"

class CVectrineCntrItem : public COleDoCntrItem
{
    DECLARE_SERIAL(CVectrineCntrItem)
public:
    explicit CVectrineCntrItem(COleDocument* pContainer = nullptr, int spread = -1, CBaseDo* pObject = nullptr);

    void Serialize(CArchive& ar) override;
    // Besides the base's handling: closing runs command 32845 when the item
    // asks for it; becoming active (or open, the way objects are edited
    // here) refreshes the extent, and a drawing object without a size takes
    // the item's extent as its size.
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;
    // The object moved or changed: the item follows it (UpdateSpread).
    void OnObjectChanged(bool identityTransform) override;

    // Follows the drawing object: the spread (and document) that holds it.
    void UpdateSpread();
    int GetSpreadIndex() const { return m_spread; }
    const CSize& GetItemExtent() const { return m_extent; }
    const CSize& GetItemSize() const { return m_size; }
    void SetItemExtent(const CSize& extent, const CSize& size)
    {
        m_extent = extent;
        m_size = size;
    }

protected:
    void CopyTo(COleDoCntrItem& clone) const override;

private:
    CSize m_extent { 0, 0 };
    CSize m_size { 0, 0 };
    int m_spread { -1 };
};
