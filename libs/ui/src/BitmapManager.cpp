/*
 * Finds the picture of a command in two places: a bitmap of its own, or a position in a toolbar's
 * shared strip. The Add functions fill one map for each, and Loaded loads a bitmap resource on
 * first use and keeps the handle in a cache that the destructor frees. CreateStrip joins the
 * pictures of a list of commands into one new bitmap, trying the command's own bitmap first and
 * the toolbar strip second.
 */
#include <QUI/BitmapManager.h>

QUIBitmapManager::~QUIBitmapManager()
{
    for (auto& [id, hBitmap] : m_loaded)
        if (hBitmap)
            ::DeleteObject(hBitmap);
}

void QUIBitmapManager::AddCommandBitmaps(const QUICommandBitmap* pPairs, int count)
{
    // A command given twice takes the later bitmap, unlike the strips, where the first toolbar to
    // name a command keeps it.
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
    // The header takes 8 bytes and each id 2, so 10 entries need 28 bytes. A count that runs past
    // the resource is refused before any id is read.
    if (8 + static_cast<DWORD>(count) * 2 > size)
        return FALSE;
    // Counts pictures, not entries: the ids 101, 0, 102 give images 0 and 1, as a gap has no
    // picture.
    int image = 0;
    for (int i = 0; i < count; ++i) {
        const UINT command = pWords[4 + i];
        if (command == 0)
            continue;
        // emplace leaves a command known from an earlier toolbar alone, but the image number still
        // moves on to stay in step with this strip.
        m_strips.emplace(command, std::make_pair(resourceId, image));
        ++image;
    }
    return TRUE;
}

// Returns 0 for an unknown command, which Loaded takes as no bitmap.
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

// The handle stays the manager's: callers may select it or copy from it but must not delete it.
HBITMAP QUIBitmapManager::Loaded(UINT bitmapId) const
{
    if (bitmapId == 0)
        return nullptr;
    const auto found = m_loaded.find(bitmapId);
    if (found != m_loaded.end())
        return found->second;
    // Missing resources are remembered too, so they are looked for once.
    HBITMAP hBitmap = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId));
    m_loaded.emplace(bitmapId, hBitmap);
    return hBitmap;
}

// Looks in the same order as CreateStrip, but only asks whether a bitmap loads, not whether it is
// large enough for the image.
bool QUIBitmapManager::HasImage(UINT commandId) const
{
    UINT strip = 0;
    int index = 0;
    return Loaded(GetCommandBitmap(commandId)) || (GetStripImage(commandId, strip, index) && Loaded(strip));
}

// The caller owns the returned bitmap. Zero ids take no cell: 101, 0, 102 at 16 by 16 make a strip
// of 32 by 16. Null means there was nothing to draw or a GDI object could not be made.
HBITMAP QUIBitmapManager::CreateStrip(const UINT* pCommands, int count, CSize imageSize) const
{
    if (!pCommands || count <= 0 || imageSize.cx <= 0 || imageSize.cy <= 0)
        return nullptr;
    int images = 0;
    for (int i = 0; i < count; ++i)
        if (pCommands[i] != 0)
            ++images;
    if (images == 0)
        return nullptr;
    HDC hScreen = ::GetDC(nullptr);
    HDC hTarget = ::CreateCompatibleDC(hScreen);
    HDC hSource = ::CreateCompatibleDC(hScreen);
    HBITMAP hStrip = ::CreateCompatibleBitmap(hScreen, imageSize.cx * images, imageSize.cy);
    ::ReleaseDC(nullptr, hScreen);
    if (!hTarget || !hSource || !hStrip) {
        if (hStrip)
            ::DeleteObject(hStrip);
        hStrip = nullptr;
    } else {
        HGDIOBJ hOldTarget = ::SelectObject(hTarget, hStrip);
        // The button face shows through where a command has no picture.
        HBRUSH hFace = ::CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
        const RECT all { 0, 0, imageSize.cx * images, imageSize.cy };
        ::FillRect(hTarget, &all, hFace);
        ::DeleteObject(hFace);
        // Keeps the DC's first bitmap, to be put back after the loop. A cached bitmap left
        // selected here could not be selected into another DC.
        HGDIOBJ hOldSource = nullptr;
        int image = 0;
        for (int i = 0; i < count; ++i) {
            const UINT command = pCommands[i];
            if (command == 0)
                continue;
            // The cell is taken before a picture is looked for, so a command without one leaves a
            // blank cell and later pictures keep their places.
            const int x = image++ * imageSize.cx;
            HBITMAP hFrom = Loaded(GetCommandBitmap(command));
            int fromIndex = 0;
            UINT strip = 0;
            if (!hFrom && GetStripImage(command, strip, fromIndex))
                hFrom = Loaded(strip);
            if (!hFrom)
                continue;
            // Image 3 at a width of 16 needs a bitmap at least 64 wide.
            BITMAP info {};
            ::GetObjectW(hFrom, sizeof(info), &info);
            // An image past the end of a short strip stays blank.
            if ((fromIndex + 1) * imageSize.cx > info.bmWidth || info.bmHeight < imageSize.cy)
                continue;
            HGDIOBJ hPrevious = ::SelectObject(hSource, hFrom);
            if (!hOldSource)
                hOldSource = hPrevious;
            ::BitBlt(hTarget, x, 0, imageSize.cx, imageSize.cy, hSource, fromIndex * imageSize.cx, 0, SRCCOPY);
        }
        if (hOldSource)
            ::SelectObject(hSource, hOldSource);
        ::SelectObject(hTarget, hOldTarget);
    }
    if (hSource)
        ::DeleteDC(hSource);
    if (hTarget)
        ::DeleteDC(hTarget);
    return hStrip;
}
