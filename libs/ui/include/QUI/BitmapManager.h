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

private:
    std::map<UINT, UINT> m_bitmaps;
    std::map<UINT, std::pair<UINT, int>> m_strips;
};
