// Which layers new views show and edit, and onion skinning.
#pragma once

#include <afx.h>

class CLayerPrefs
{
public:
    BOOL IsViewAllLayers() const { return m_bViewAllLayers; }
    // Only while every layer is shown.
    BOOL IsEditAllLayers() const { return m_bViewAllLayers && m_bEditAllLayers; }
    BOOL IsAutoSelectLayer() const { return m_bAutoSelectLayer; }
    BOOL IsViewWebLayer() const { return m_bViewWebLayer; }
    BOOL IsOnionSkinning() const { return m_bOnionSkinning; }
    int GetNumSkins() const { return m_nNumSkins; }
    void SetOnionSkinning(BOOL on) { m_bOnionSkinning = on; }
    void SetViewAllLayers(BOOL on) { m_bViewAllLayers = on; }
    void SetEditAllLayers(BOOL on) { m_bEditAllLayers = on; }
    void SetAutoSelectLayer(BOOL on) { m_bAutoSelectLayer = on; }
    void SetViewWebLayer(BOOL on) { m_bViewWebLayer = on; }
    void SetNumSkins(int skins) { m_nNumSkins = skins; }

private:
    friend class CPreferences;

    BOOL m_bEditAllLayers { FALSE };
    BOOL m_bViewAllLayers { FALSE };
    BOOL m_bAutoSelectLayer { FALSE };
    BOOL m_bViewWebLayer { FALSE };
    BOOL m_bOnionSkinning { FALSE };
    int m_nNumSkins { 0 };
};
