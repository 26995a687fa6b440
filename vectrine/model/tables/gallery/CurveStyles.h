// The fifteen preset paths that text can be fitted to: picking preset n
// replaces the curve text's path with a copy of path n. The list is built
// once from a fixed table of drawing commands.
#pragma once

#include <Q2DPolyCurve.h>

#include <memory>
#include <vector>

class CCurveStyles
{
public:
    // Made on first use, never freed.
    static CCurveStyles& Instance();

    CCurveStyles();
    virtual ~CCurveStyles();
    CCurveStyles(const CCurveStyles&) = delete;
    CCurveStyles& operator=(const CCurveStyles&) = delete;

    int GetCount() const { return static_cast<int>(m_paths.size()); }
    // The path at an index (borrowed; callers copy it), or null outside the list.
    const Q2DPolyCurve* GetAt(int index) const;

private:
    std::vector<std::unique_ptr<Q2DPolyCurve>> m_paths;
};
