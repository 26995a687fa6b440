// The pixel formats, in order of preference, and the row order the output may take.
#pragma once

#include "render/nodes/VideoNode.h"

#include <vector>

namespace QuarnAV {

class CFormatNode : public CVideoNode
{
public:
    CFormatNode() = default;

    void Emit(CNodeGraphBuilder& builder) override;
    CString Describe() const override { return _T("Format"); }
    bool ApplyFormatHints() override;

    void AddFormat(LONG format) { m_formats.push_back(format); }
    const std::vector<LONG>& GetFormats() const { return m_formats; }
    LONG GetOrigin() const { return m_origin; }
    void SetOrigin(LONG origin) { m_origin = origin; }

private:
    std::vector<LONG> m_formats;
    LONG m_origin { -1 };
};

} // namespace QuarnAV
