/*
 * Finds the host through a replaceable lookup function and falls back to a shared object that does
 * nothing, so callers get a usable reference without testing for null. The lookup runs again on
 * each request.
 */
#include "model/host/DocumentHost.h"

#include <Common/Progress.h>

#include <atomic>

namespace {

class CNoDocumentHost : public IDocumentHost
{
public:
    void ShowStudioPanes(bool) override {}
    bool AnyStudioPaneVisible() const override { return false; }
    void SaveStudioLayout() override {}
    CVectrineDoc* GetActiveVectrineDoc() const override { return nullptr; }
    IDocumentView* GetActiveDocumentView() const override { return nullptr; }
    std::unique_ptr<QCProgress> MakeProgress(UINT, int start, int end, int step) override
    {
        // Counted as usual, shown nowhere.
        return std::make_unique<QCProgress>(start, end, step);
    }
    void SendCommand(UINT) override {}
    LRESULT Notify(UINT, UINT, NMHDR*) override { return 0; }
    bool IsAuthoringMode() const override { return false; }
};

std::atomic<DocumentHostLookup> g_lookup { nullptr };

} // namespace

IDocumentHost& GetDocumentHost()
{
    static CNoDocumentHost none;
    // Loaded once, so the test and the call see the same pointer even if another thread installs a
    // different lookup in between.
    const DocumentHostLookup lookup = g_lookup.load();
    IDocumentHost* pHost = lookup ? lookup() : nullptr;
    return pHost ? *pHost : none;
}

void SetDocumentHostLookup(DocumentHostLookup lookup) { g_lookup = lookup; }
