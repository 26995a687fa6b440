// Which part of a clip's source frame is used and where it lands in the output,
// in fractions of each frame, and how the clip is fitted.
#pragma once

#include "records/Params.h"
#include "engine/geometry/PictureGeometry.h"

#include <Q2DDblRect.h>

namespace QuarnAV {

class CCropParams : public CParams
{
public:
    CCropParams() = default;
    CCropParams(const CCropParams& other) = default;
    CCropParams& operator=(const CCropParams& other) = default;
    ~CCropParams() override = default;

    CCropParams* Clone() const override { return new CCropParams(*this); }
    // The rectangles mixed and kept within +-1e100; mode and expand from the
    // nearer set.
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override { return nullptr; }
    bool operator==(const CParams& other) const override;
    bool operator==(const CCropParams& other) const { return *this == static_cast<const CParams&>(other); }

    // Schema 10, the set part, the destination, the source, expand, size mode.
    void Serialize(CArchive& ar) override;

    const Q2DDblRect& GetSrcRect() const { return m_src; }
    void SetSrcRect(const Q2DDblRect& rect) { m_src = rect; }
    const Q2DDblRect& GetDstRect() const { return m_dst; }
    void SetDstRect(const Q2DDblRect& rect) { m_dst = rect; }
    SizeMode GetSizeMode() const { return m_sizeMode; }
    void SetSizeMode(SizeMode mode) { m_sizeMode = mode; }
    bool IsExpand() const { return m_expand; }
    void SetExpand(bool expand) { m_expand = expand; }
    // The stored rectangles only in mode 4, else the whole frame.
    Q2DDblRect GetEffectiveSrcRect() const;
    Q2DDblRect GetEffectiveDstRect() const;

    // The mode in which the stored rectangles apply.
    static constexpr SizeMode kExplicitRects = SizeMode(4);

private:
    Q2DDblRect m_src { 0, 1, 0, 1 };
    Q2DDblRect m_dst { 0, 1, 0, 1 };
    SizeMode m_sizeMode { SizeMode_Auto };
    bool m_expand { true };
};

} // namespace QuarnAV
