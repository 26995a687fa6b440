#include "model/effects/Do3dBaseEffects.h"

#include <Common/FF.h>

IMPLEMENT_DYNAMIC(CDo3dBaseEffects, CObject)

namespace {

// The applet's parameter record: its own schema; the parameters themselves
// come with the applet library.
constexpr int kParametersSchema = 1;

} // namespace

bool CDo3dBaseEffects::SetPresent(bool present)
{
    if (!present)
        m_enabled = false;
    return !present;
}

bool CDo3dBaseEffects::GetBoundingBox(bool, CRect& box) const
{
    if (!IsPresent() || !m_enabled)
        return false;
    box.SetRectEmpty();
    return true;
}

bool CDo3dBaseEffects::Draw(QuarnGDI::CRenderContextStack*) const
{
    return IsPresent() && m_enabled;
}

void CDo3dBaseEffects::CopyFrom(const CDo3dBaseEffects& other)
{
    SetPresent(other.IsPresent());
    m_enabled = other.m_enabled && IsPresent();
}

void CDo3dBaseEffects::Serialize(CArchive& ar)
{
    int schema = 10;
    QCFF::SerializeSchema(ar, schema);
    BYTE on = IsPresent() ? 1 : 0;
    QCFF::Serialize(ar, on);
    int parameters = kParametersSchema;
    QCFF::Serialize(ar, parameters);
    if (ar.IsLoading()) {
        // A present effect holds the applet's state, which cannot be read here.
        if (on != 0)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        if (parameters != kParametersSchema)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        SetPresent(false);
    }
}
