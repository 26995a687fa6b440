/*
 * Merges commands that compute the same result. Each round walks up from output 0, groups commands
 * by hash, joins the first pair found and starts again, because a merge changes the graph. The map
 * holds plain pointers and is emptied before the graph is altered.
 */
#include "pipeline/SimplifyDup.h"

#include "Cmd/core/Composite.h"
#include "Cmd/core/DuplicateCmd.h"
#include "Cmd/core/Pin.h"
#include "Cmd/core/StreamIterator.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::Cmd::Video::Simplify {

std::list<CCmd*>* CSimplifyDup::FindDuplicates(CComposite* composite)
{
    CPin* output = composite->GetInnerOutputPin(0);
    if (!output || !output->GetOwner())
        return nullptr;
    std::list<CCmd*>* chosen = nullptr;
    DWORD chosenHash = 0;
    for (CUpIterator it(output->GetOwner(), false); !it.IsDone(); it.Next()) {
        CCmd* command = it.Current();
        const DWORD hash = command->GetHash();
        // A command whose form cannot be written is never taken for another.
        if (hash == 0)
            continue;
        auto found = m_map.find(hash);
        // Once a group is chosen, only further commands with its hash are collected.
        if (found != m_map.end() && (!chosen || hash == chosenHash)) {
            found->second.push_back(command);
            // The hash covers the whole upstream, so nothing above this command needs a look in
            // this round.
            it.Prune();
            if (!chosen) {
                chosen = &found->second;
                chosenHash = hash;
            }
        } else if (found == m_map.end() && !chosen) {
            m_map[hash].push_back(command);
        }
    }
    return chosen;
}

void CSimplifyDup::Merge(CComposite* composite, CCmd* kept, CCmd* duplicate)
{
    // The reference keeps the duplicate valid while it is cut loose and removed.
    Kernel::CPtr<CCmd> hold(duplicate);
    for (int i = 0; i < kept->GetOutputCount() && i < duplicate->GetOutputCount(); ++i) {
        CPin* k = kept->GetOutput(i);
        CPin* d = duplicate->GetOutput(i);
        CPin* kConsumer = k->GetPeer();
        CPin* dConsumer = d->GetPeer();
        // An output joins just one peer, so two consumers need a fan in between. When only the
        // duplicate has a consumer, that one moves straight to the kept output.
        if (kConsumer && dConsumer) {
            k->Disconnect();
            d->Disconnect();
            auto* fan = new CDuplicateCmd(2);
            composite->AddCommand(fan, -1);
            fan->GetOutput(0)->Connect(kConsumer);
            fan->GetOutput(1)->Connect(dConsumer);
            k->Connect(fan->GetInput(0));
        } else if (dConsumer) {
            d->Disconnect();
            k->Connect(dConsumer);
        }
    }
    duplicate->DisconnectAll();
    composite->RemoveCommand(duplicate);
}

bool CSimplifyDup::Run(CComposite* composite)
{
    bool changed = false;
    for (;;) {
        std::list<CCmd*>* group = FindDuplicates(composite);
        if (!group || group->size() < 2) {
            m_map.clear();
            return changed;
        }
        // Both pointers are read before the map is cleared, since group points into it.
        CCmd* kept = group->front();
        CCmd* duplicate = *std::next(group->begin());
        m_map.clear();
        Merge(composite, kept, duplicate);
        changed = true;
    }
}

} // namespace QuarnAV::Cmd::Video::Simplify
