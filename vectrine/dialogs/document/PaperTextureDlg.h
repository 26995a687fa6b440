// The bitmap selector of a layer's paper texture: a list of the shared
// bitmaps (the layer's own first when it has one), the tile's scale and the
// texture's opacity in percent, and whether the texture is transparent.
// "Remove" ends the dialog asking for no texture.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Kernel/Ptr.h>

#include <vector>

class CLayer;
class CSharedBitmap;
class CTransparencySharedBitmap;

class CPaperTextureDlg : public CAnsweredDialog
{
public:
    // Scale runs 1 to 10000 percent, opacity 0 to 100.
    enum { MinScale = 1, MaxScale = 10000 };
    // One percent of scale is this many document units of tile side.
    static constexpr int kUnitsPerScalePercent = 720;

    CPaperTextureDlg(CWnd* pParent, const CLayer& layer);
    ~CPaperTextureDlg() override;

    int m_nScale { 100 };
    int m_nOpacity { 100 };
    BOOL m_bTransparent { FALSE };
    bool m_bRemove { false };

    // The texture chosen (null when nothing could be chosen): the layer's own
    // texture or a new one over the chosen bitmap, its shade the opacity in
    // percent and a square tile of the scale.
    Kernel::CPtr<CTransparencySharedBitmap> MakeTexture() const;
    double GetScaleFactor() const { return m_nScale / 100.0; }

protected:
    void OnControlsReady() override;
    void OnOK() override;
    afx_msg void OnRemove();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<Kernel::CPtr<CSharedBitmap>> m_bitmaps;
    Kernel::CPtr<CTransparencySharedBitmap> m_own;
    int m_nChosen { -1 };
};
