// What the documents ask of the window that hosts them: the studio panes,
// the active document and its view, progress of long operations, commands
// for the main window. The main frame is the host; without one (a test, a
// worker thread, a window that is no main frame) the calls do nothing and
// the queries answer none.
#pragma once

#include <afxwin.h>

#include <memory>

class CVectrineDoc;
class IDocumentView;
class QCProgress;

class IDocumentHost
{
public:
    virtual ~IDocumentHost() = default;

    virtual void ShowStudioPanes(bool show) = 0;
    virtual bool AnyStudioPaneVisible() const = 0;
    virtual void SaveStudioLayout() = 0;

    // The document of the active document window; null when there is none.
    virtual CVectrineDoc* GetActiveVectrineDoc() const = 0;
    // The drawing view of the active document window; null when there is none.
    virtual IDocumentView* GetActiveDocumentView() const = 0;

    // A progress display with that caption over start..end; it shows once
    // restarted and goes with the object.
    virtual std::unique_ptr<QCProgress> MakeProgress(UINT captionId, int start, int end, int step) = 0;

    // The command reaches the main window as if chosen from its menu.
    virtual void SendCommand(UINT commandId) = 0;
    // The notification goes through the main window's command routing
    // (DispatchNotifyCommand); the handler's result slot is answered.
    virtual LRESULT Notify(UINT controlId, UINT code, NMHDR* pRecord) = 0;

    // Started to author wizard files: a saved file keeps its own extension.
    virtual bool IsAuthoringMode() const = 0;
};

// The host of the calling thread, or one that does nothing.
IDocumentHost& GetDocumentHost();

// How the host is found; the main frame installs its own at start-up. Null
// leaves the documents without a host.
using DocumentHostLookup = IDocumentHost* (*)();
void SetDocumentHostLookup(DocumentHostLookup lookup);
