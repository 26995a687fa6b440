/*
 * Creates the colour and mask bitmaps together with the picture, so the getters have objects to
 * return from the start.
 */
#include "core/pictures/TransparentBitmap.h"

IMPLEMENT_DYNAMIC(CTransparentBitmap, CObject)

CTransparentBitmap::CTransparentBitmap() : m_colour(std::make_unique<CDIBitmap>()), m_mask(std::make_unique<CDIBitmap>()) {}

CTransparentBitmap::~CTransparentBitmap() = default;
