// The elements of an open compound file as the storage objects see them: a
// tree of storages and streams. A stream's bytes stay in the file they were
// read from until written; written parts live in pages of memory, shared
// between copies of the tree until one of them writes (so a transacted
// storage's copy costs little). Internal; guarded by the file's lock.
#pragma once
#include <objidl.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace oleimpl {

class CfbImage;

class StreamContent {
public:
    ULONGLONG Size() const { return m_size; }
    // cb bytes at offset, fewer at the end; STG_E_READFAULT when the file fails.
    HRESULT Read(ULONGLONG offset, void *pv, size_t cb, size_t &cbRead) const;
    HRESULT Write(ULONGLONG offset, const void *pv, size_t cb);
    HRESULT SetSize(ULONGLONG size);
    // Bytes [0, size) come from a chain of sectors (or mini sectors) of image.
    void SetOriginal(std::shared_ptr<const CfbImage> image, std::shared_ptr<const std::vector<uint32_t>> chain, bool bMini, ULONGLONG size);
    void Clear() { *this = StreamContent(); }

private:
    static constexpr size_t kPageSize = 4096;
    typedef std::vector<BYTE> Page;  // up to kPageSize bytes; what is missing reads as zeros

    HRESULT ReadOriginal(ULONGLONG offset, BYTE *p, size_t cb) const;
    // The page at index, made this content's own and holding its first cbNeeded bytes.
    HRESULT WritablePage(ULONGLONG index, size_t cbNeeded, Page *&pPage);

    std::shared_ptr<const CfbImage> m_image;
    std::shared_ptr<const std::vector<uint32_t>> m_chain;
    bool m_bMini = false;
    ULONGLONG m_origLimit = 0;  // bytes below this not in a page come from the image
    ULONGLONG m_size = 0;
    std::map<ULONGLONG, std::shared_ptr<Page>> m_pages;
};

struct Node {
    std::u16string name;  // as stored: UTF-16, at most 31 units
    BYTE type = 0;        // STGTY_STORAGE or STGTY_STREAM; the root is a storage
    CLSID clsid {};
    DWORD stateBits = 0;
    FILETIME ctime {};
    FILETIME mtime {};
    // Storages: the elements by their upper-cased name.
    std::map<std::u16string, std::shared_ptr<Node>> children;
    // Streams: the bytes.
    StreamContent content;

    // A copy of the subtree; stream bytes are shared until written.
    std::shared_ptr<Node> Clone() const;
    // Takes other's state and a copy of its subtree, keeping this node.
    void AssignFrom(const Node &other);
    // This node and every node below it.
    void CollectSubtree(std::vector<const Node *> &out) const;
};

} // namespace oleimpl
