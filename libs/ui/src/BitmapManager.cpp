#include <QUI/BitmapManager.h>

void QUIBitmapManager::AddCommandBitmaps(const QUICommandBitmap* pPairs, int count)
{
    for (int i = 0; pPairs && i < count; ++i)
        m_bitmaps[pPairs[i].commandId] = pPairs[i].bitmapId;
}

BOOL QUIBitmapManager::AddToolBarResource(UINT resourceId)
{
    HINSTANCE hInstance = AfxGetResourceHandle();
    HRSRC hResource = ::FindResourceW(hInstance, MAKEINTRESOURCEW(resourceId), RT_TOOLBAR);
    if (!hResource)
        return FALSE;
    HGLOBAL hData = ::LoadResource(hInstance, hResource);
    const auto* pWords = static_cast<const WORD*>(::LockResource(hData));
    const DWORD size = ::SizeofResource(hInstance, hResource);
    // Version, width, height, count, then the command ids (0 for a gap).
    if (!pWords || size < 8 || pWords[0] != 1)
        return FALSE;
    const int count = pWords[3];
    if (8 + static_cast<DWORD>(count) * 2 > size)
        return FALSE;
    int image = 0;
    for (int i = 0; i < count; ++i) {
        const UINT command = pWords[4 + i];
        if (command == 0)
            continue;
        m_strips.emplace(command, std::make_pair(resourceId, image));
        ++image;
    }
    return TRUE;
}

UINT QUIBitmapManager::GetCommandBitmap(UINT commandId) const
{
    const auto found = m_bitmaps.find(commandId);
    return found == m_bitmaps.end() ? 0 : found->second;
}

bool QUIBitmapManager::GetStripImage(UINT commandId, UINT& stripId, int& index) const
{
    const auto found = m_strips.find(commandId);
    if (found == m_strips.end())
        return false;
    stripId = found->second.first;
    index = found->second.second;
    return true;
}
