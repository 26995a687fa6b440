// What the test asks of its export plug-in and what the plug-in saw, shared
// by the test and the plug-in library.
#pragma once

#include <afxstr.h>
#include <atltypes.h>
#include <windef.h>

#include <functional>
#include <vector>

struct ExportPluginRun {
    // Asked.
    int page { -1 };
    CString caption { L"Export Test" };
    HINSTANCE pluginResources { nullptr };  // what the plug-in switches to
    bool quitBeforeRendering { false };
    bool cancelOnFirstDrawing { false };
    std::function<void()> onDrawing;  // the test's look at the program while a page draws

    // Answered through the interface.
    CString path, extension;
    HWND owner { nullptr };
    int scaleUnit { 0 };
    int layerCount { 0 };
    std::vector<CString> layerNames;  // -1 .. count
    std::vector<int> layerColours;
    std::vector<bool> visible, locked, printable;
    int pageCount { 0 };
    std::vector<CSize> pageSizes;  // -1 .. page count
    bool rendered { false };
    // Seen while drawing and after.
    std::vector<CString> statusLabels;  // at each drawing: the status window's page label
    std::vector<HINSTANCE> resourcesWhileDrawing;
    HINSTANCE resourcesAfter { nullptr };
    std::vector<bool> pixels;  // left, middle and right third drawn on
};
