// A preview pane that shows a picture object: a bitmap on white, at its own
// size and centred, or shrunk to fit when larger; a metafile fitted into the
// pane keeping its proportions; an empty pane shows nothing. The pane does not own the
// picture: whoever sets it keeps it alive while it shows.
#pragma once

#include "dialogs/CheckPane.h"

class CGdiFile;

class CGdiFilePane : public CCheckPane
{
    DECLARE_DYNCREATE(CGdiFilePane)
public:
    CGdiFilePane() = default;

    // The picture shown (none: nothing), redrawn at once.
    void SetPreview(const CGdiFile* pPicture);
    const CGdiFile* GetPreview() const { return m_pPicture; }

    void DrawContents(CDC* pDC, CRect rect) override;

private:
    const CGdiFile* m_pPicture { nullptr };
};
