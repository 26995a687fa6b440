// One open compound file and everything opened in it: the tree its
// storages and streams work on, where it is saved, and the list of open
// element objects. Every element object of the file shares it and takes its
// lock for each call. Internal.
#pragma once
#include "CfbImage.h"
#include <objbase.h>
#include <mutex>

namespace oleimpl {

class ElementBase;

class Docfile {
public:
    ~Docfile();

    std::recursive_mutex mutex;
    // What the root storage sees, and for a transacted root the state of the
    // last commit (what Revert goes back to).
    std::shared_ptr<Node> root;
    std::shared_ptr<Node> committed;
    std::shared_ptr<CfbImage> image;
    DWORD rootMode = 0;
    unsigned sectorShift = 9;
    bool dirty = false;
    bool rootReleased = false;

    // A native file (nativePath set) or a byte array (lockBytes set).
    std::string nativePath;
    std::wstring displayName;
    std::shared_ptr<FileHandle> file;  // the open file, holding the share claim
    bool deleteOnRelease = false;
    ILockBytes *lockBytes = nullptr;

    std::vector<ElementBase *> openElements;

    bool Transacted() const { return (rootMode & STGM_TRANSACTED) != 0; }
    bool Writable() const { return (rootMode & 3) != STGM_READ; }
    // Writes the whole tree where the file lives: for a native file a new
    // file beside it, renamed over it once complete.
    HRESULT Save(DWORD grfCommitFlags);
    // The open element object of a node (as its parent sees it), if any.
    ElementBase *FindOpen(const Node *node) const;
    // Marks every element object opened at or below top as reverted.
    void InvalidateBelow(const Node *top, bool bIncludeTop);

private:
    HRESULT SaveToFile(DWORD grfCommitFlags);
    HRESULT SaveToLockBytes();
    // Points the tree's streams at the bytes just written.
    HRESULT Rebase(std::shared_ptr<ByteSource> source);
};

// Removes the scratch files that saves of the file at path left beside it
// when their process died mid-way (".<name>.save-XXXXXX" that no writer
// holds). Files of any other name, and the file itself, are left alone.
void RemoveStaleSaveFiles(const std::string &path);

// The share claim a root mode makes: its access, and what it lets others do.
DWORD ShareAccessOf(DWORD mode);
DWORD ShareModeOf(DWORD mode);

// A new empty root storage node.
std::shared_ptr<Node> NewRootNode();
FILETIME NowFileTime();

} // namespace oleimpl
