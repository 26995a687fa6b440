// CColourSpaceTransform: one stage of colour management, from a colour space
// to a destination ICC profile. The screen's CMYK preview hands one to a
// CGDIColourTransform (SetProof2RGB) to show CMYK colours on an RGB screen.
#pragma once
#include <Kernel/RefCount.h>
#include <afxstr.h>
#include <memory>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CColourSpaceTransform : public Kernel::CRefCount {
public:
    // The source colour space is sRGB, or the profile file named. (Callers
    // that hold a log colour space pass its profile's file name.)
    explicit CColourSpaceTransform(LPCTSTR lpszSourceProfile = nullptr);
    ~CColourSpaceTransform() override;
    CColourSpaceTransform(const CColourSpaceTransform &) = delete;
    CColourSpaceTransform &operator=(const CColourSpaceTransform &) = delete;

    // S_OK, or the failure of CGDIColourTransform::SetDestinationProfile; on
    // failure the stage keeps its former destination (none: sRGB).
    long SetDestinationProfile(LPCTSTR lpszProfile);
    const CString &GetDestinationProfile() const { return m_destination; }
    const CString &GetSourceProfile() const { return m_source; }

private:
    CString m_source;
    CString m_destination;
};

}  // namespace QuarnGDI
