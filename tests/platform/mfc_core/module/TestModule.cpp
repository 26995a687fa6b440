// A serial class that lives in a module loaded with dlopen.
#include <afx.h>

class CModuleShape : public CObject {
    DECLARE_SERIAL(CModuleShape)
public:
    CModuleShape() = default;
    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring())
            ar << m_nSides;
        else
            ar >> m_nSides;
    }
    int m_nSides = 5;
};

IMPLEMENT_SERIAL(CModuleShape, CObject, 1)

extern "C" int ModuleShapeSides(const CObject *pOb)
{
    const CModuleShape *pShape = DYNAMIC_DOWNCAST(CModuleShape, pOb);
    return pShape ? pShape->m_nSides : -1;
}
