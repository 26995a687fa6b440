// A change of preferences on its way from the application to every open
// document and view. Each preference is set only when it changed, so that
// no value of it has to stand for "unchanged"; the two redraw requests ask
// for a repaint without a setting of their own.
#pragma once

#include <optional>

struct PreferenceChange
{
    std::optional<int> snapping;       // the views' snapping mode
    std::optional<bool> rulers;        // rulers shown
    std::optional<bool> grid;          // the grid shown
    std::optional<int> undoLevels;     // the documents' undo depth
    std::optional<bool> scrollBars;    // scroll bars shown
    std::optional<int> guides;         // the guides' display mode
    std::optional<bool> pageHints;     // page hints shown
    bool redraw { false };             // something drawn differently, no setting of the view's
    bool redrawEffects { false };      // filter effects drawn differently
};
