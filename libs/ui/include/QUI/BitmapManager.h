// The images of commands: each command id names a bitmap resource, and the
// toolbar strips (one image per button of a TOOLBAR resource) give images
// to the commands they list.
#pragma once

#include <afxwin.h>

#include <map>
#include <vector>

struct QUICommandBitmap
{
    UINT commandId;
    UINT bitmapId;
};

class QUIBitmapManager
{
public:
    QUIBitmapManager() = default;
    ~QUIBitmapManager();
    QUIBitmapManager(const QUIBitmapManager&) = delete;
    QUIBitmapManager& operator=(const QUIBitmapManager&) = delete;

    // Pairs of (command, bitmap); a later pair for a command replaces an earlier one.
    void AddCommandBitmaps(const QUICommandBitmap* pPairs, int count);
    // A TOOLBAR resource: its buttons' commands take images of its strip.
    // False when the resource is missing.
    BOOL AddToolBarResource(UINT resourceId);

    // The bitmap resource of a command, 0 when it has none.
    UINT GetCommandBitmap(UINT commandId) const;
    // The strip and image index of a command from a toolbar resource; false
    // when no strip lists it.
    bool GetStripImage(UINT commandId, UINT& stripId, int& index) const;
    int GetCommandCount() const { return static_cast<int>(m_bitmaps.size()); }

    // A strip of images of imageSize, one for each command in order (0s are
    // gaps and take none): the command's own bitmap, else its image from a
    // toolbar strip, else plain button face. The caller deletes it. Null
    // for a list of gaps only.
    HBITMAP CreateStrip(const UINT* pCommands, int count, CSize imageSize) const;
    // Whether the command has a picture (its own bitmap or a strip image).
    bool HasImage(UINT commandId) const;

private:
    // A bitmap resource, loaded once and kept until the manager goes.
    HBITMAP Loaded(UINT bitmapId) const;

    std::map<UINT, UINT> m_bitmaps;
    std::map<UINT, std::pair<UINT, int>> m_strips;
    mutable std::map<UINT, HBITMAP> m_loaded;
};
