// Feeds the push source with DV frames of one standard: a DV frame of that
// standard goes into its sample byte for byte, any other picture (a DV frame
// of the other standard once decoded) is encoded. The preview always gets a
// decoded picture. Made for an export: a frame that cannot be put into its
// sample fails the stream.
#pragma once

#include "export/push/VideoSourceCallback.h"

namespace QuarnAV {

class CBitmap;

class CDVSourceCallback : public CVideoSourceCallback
{
public:
    CDVSourceCallback(CVideoWarehouse* warehouse, CExporter* exporter);
    ~CDVSourceCallback() override;

    // Registers with the source and gives it the DV type and the frame size
    // of the standard; the result of SetMediaType.
    HRESULT SetupDV(IAVPushSource* source, bool pal, bool wide);

    // The DV type of a standard: 720 wide, 576 (PAL) or 480 lines.
    static void MakeDVType(CMediaType& type, bool pal);

protected:
    bool Deliver(IMediaSample* sample, CVideoFrame& frame, const CTRange& range,
                 Kernel::CPtr<CVideoFrame>& shown) override;

private:
    // The picture's rows encoded into the sample; false when the codec refuses.
    bool Encode(IMediaSample* sample, const CBitmap& bitmap) const;

    bool m_pal { true };
    bool m_wide { false };
};

} // namespace QuarnAV
