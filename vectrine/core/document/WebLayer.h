// The layer of a spread that holds hotspots and image slices. It is stored
// as a plain layer under its fixed name.
#pragma once

#include "core/document/Layer.h"

class CWebLayer : public CLayer
{
public:
    static const wchar_t kName[];

    CWebLayer();

    bool IsWebLayer() const override { return true; }
    void Accept(CObjectVisitor& visitor) override;
    // Only on screen (draw mode 0) and only when visible.
    void Render(QuarnGDI::CRenderContextStack& stack) override;
};
