// A storage of a compound file: its elements, transactions and copying.
#include "CfbFormat.h"
#include "com/ComInternal.h"
#include "StorageImpl.h"
#include "StatStgEnum.h"
#include "StreamImpl.h"
#include "ElementNames.h"
#include <vntext.h>
#include <algorithm>
#include <cwchar>
#include <sys/stat.h>

namespace oleimpl {

namespace {

// Implements IStorage over a tree of nodes in memory, shared by the objects of one Docfile and
// guarded by its mutex. Opening and creating elements goes through OpenChild, which gives a direct
// child the node itself and a transacted child a clone, with the original as its base. Commit on
// such a child copies the clone back into the base, and the root's Commit or last Release saves
// the tree. Methods refuse to work once m_bReverted is set, which happens when an element is
// deleted or a storage above it reverts. Copying reads nodes under the lock but writes through the
// destination's public interface.
constexpr DWORD kKnownModeBits = 0x3 | 0x70 | STGM_CREATE | STGM_TRANSACTED | STGM_CONVERT | STGM_PRIORITY | STGM_DELETEONRELEASE |
    STGM_NOSCRATCH | STGM_NOSNAPSHOT | STGM_SIMPLE | STGM_DIRECT_SWMR;

// An element name as the format keeps it, or STG_E_INVALIDNAME.
HRESULT ElementName(const OLECHAR *psz, std::u16string &name)
{
    if (psz == nullptr) return STG_E_INVALIDNAME;
    size_t n = wcslen(psz);
    if (n == 0) return STG_E_INVALIDNAME;
    // These four characters are not allowed in compound file element names.
    for (size_t i = 0; i < n; ++i)
        if (psz[i] == L'/' || psz[i] == L'\\' || psz[i] == L':' || psz[i] == L'!') return STG_E_INVALIDNAME;
    name = VnWideToUtf16(std::wstring_view(psz, n));
    // The limit counts UTF-16 units, so it is tested after the conversion: a character such as
    // U+1F600 can be one wide character but takes two units.
    if (name.size() > cfb::kMaxNameUnits) return STG_E_INVALIDNAME;
    return S_OK;
}

// Stricter than the check for a root: sharing must be exclusive, and flags that concern a whole
// file are refused.
HRESULT CheckElementMode(DWORD mode, bool bStream, bool bCreate)
{
    if ((mode & ~kKnownModeBits) || (mode & 3) == 3) return STG_E_INVALIDFLAG;
    // Elements inside a compound file are opened by one object at a time.
    if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
    if (mode & (STGM_DELETEONRELEASE | STGM_PRIORITY | STGM_CONVERT)) return STG_E_INVALIDFLAG;
    if (!bCreate && (mode & STGM_CREATE)) return STG_E_INVALIDFLAG;
    // A transacted stream is a valid request that is not supported here, hence a different code
    // from that for bad flags.
    if (bStream && (mode & STGM_TRANSACTED)) return STG_E_INVALIDFUNCTION;
    return S_OK;
}

void FileTimesOf(int fd, STATSTG &st)
{
    struct stat s;
    // On failure the times in st stay as they were, which for Stat means zero.
    if (fd < 0 || fstat(fd, &s) != 0) return;
    auto put = [](FILETIME &ft, const timespec &ts) {
        constexpr LONGLONG kSecondsFrom1601To1970 = 11644473600LL;
        // The reverse of the conversion in StgSetTimes: second 0 with 500000000 ns becomes
        // 116444736000000000 + 5000000 = 116444736005000000.
        auto t = static_cast<ULONGLONG>((ts.tv_sec + kSecondsFrom1601To1970) * 10000000LL + ts.tv_nsec / 100);
        ft.dwLowDateTime = static_cast<DWORD>(t);
        ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
    };
    put(st.mtime, s.st_mtim);
    put(st.atime, s.st_atim);
    put(st.ctime, s.st_ctim);
}

} // namespace

// node is the tree this object works on. base is the node a transacted child commits to, and is
// null for the root and for direct children.
StorageImpl::StorageImpl(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, std::shared_ptr<Node> base, DWORD mode, bool bRoot, int depth)
    : ElementBase(std::move(doc), std::move(node), mode), m_bRoot(bRoot), m_depth(depth)
{
    m_base = std::move(base);
}

// Gives out the object itself without an AddRef, so whoever receives the pointer must not release
// it.
HRESULT WINAPI StorageImpl::Self(void *pv, REFIID, void **ppv, DWORD_PTR)
{
    *ppv = static_cast<StorageImpl *>(pv);
    return S_OK;
}

void StorageImpl::FinalRelease()
{
    // A direct child has changed the shared tree already, and a transacted one drops what it did
    // not commit, so a child has nothing to save here.
    if (!m_bRoot) return;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    m_doc->rootReleased = true;
    // A direct-mode file is complete when its root goes.
    if (!m_bReverted && !m_doc->Transacted() && m_doc->Writable() && m_doc->dirty && !m_doc->deleteOnRelease) m_doc->Save(STGC_DEFAULT);
}

// For changes to the set of children: creating, deleting and renaming. The caller must hold the
// document's mutex.
void StorageImpl::Touch()
{
    m_node->mtime = NowFileTime();
    m_doc->dirty = true;
}

// The common path of the four create and open methods. Names and modes are checked before the lock
// is taken, since they do not depend on the tree; the tree is changed after the checks have
// passed.
HRESULT StorageImpl::OpenChild(const OLECHAR *pwcsName, DWORD grfMode, bool bStream, bool bCreate, void **ppv)
{
    if (ppv == nullptr) return STG_E_INVALIDPOINTER;
    *ppv = nullptr;
    std::u16string name;
    HRESULT hr = ElementName(pwcsName, name);
    if (FAILED(hr)) return hr;
    hr = CheckElementMode(grfMode, bStream, bCreate);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    bool bWantWrite = (grfMode & 3) != STGM_READ;
    // A storage without write access can still hand out elements for reading.
    if ((bCreate || bWantWrite) && !CanWrite()) return STG_E_ACCESSDENIED;
    // Keeps nesting below kMaxDepth, which also bounds the recursion over the tree. Streams
    // contain nothing, so they are exempt.
    if (!bStream && m_depth + 1 >= cfb::kMaxDepth) return STG_E_DOCFILETOOLARGE;

    // Children are found by their upper-case name, so "Data" and "DATA" are the same element,
    // while node->name keeps the spelling given.
    const std::u16string key = UpperCase(name);
    auto it = m_node->children.find(key);
    std::shared_ptr<Node> node;
    try {
        if (bCreate) {
            if (it != m_node->children.end()) {
                if (!(grfMode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
                // An element that is itself open cannot be replaced. Objects open further down are
                // invalidated before the node leaves the tree. The old element may be of the other
                // kind, so a storage can replace a stream.
                if (m_doc->FindOpen(it->second.get())) return STG_E_ACCESSDENIED;
                m_doc->InvalidateBelow(it->second.get(), true);
                m_node->children.erase(it);
            }
            node = std::make_shared<Node>();
            node->name = name;
            node->type = bStream ? STGTY_STREAM : STGTY_STORAGE;
            if (!bStream) node->ctime = node->mtime = NowFileTime();
            m_node->children.emplace(key, node);
            Touch();
        } else {
            // An element of the wrong kind is reported as not found, and CopyStorageContents
            // builds on this.
            if (it == m_node->children.end() || it->second->type != (bStream ? STGTY_STREAM : STGTY_STORAGE)) return STG_E_FILENOTFOUND;
            node = it->second;
            if (m_doc->FindOpen(node.get())) return STG_E_ACCESSDENIED;
        }
        if (bStream) {
            IStream *p = NewObject<StreamImpl>(m_doc, node, grfMode);
            if (p == nullptr) return STG_E_INSUFFICIENTMEMORY;
            *ppv = p;
        } else {
            bool bTransacted = (grfMode & STGM_TRANSACTED) != 0;
            // A transacted child edits a clone, so its changes stay unseen by others until Commit
            // copies them into node. A direct child shares node, and its changes show at once.
            std::shared_ptr<Node> work = bTransacted ? node->Clone() : node;
            IStorage *p = NewObject<StorageImpl>(m_doc, work, bTransacted ? node : nullptr, grfMode, false, m_depth + 1);
            if (p == nullptr) return STG_E_INSUFFICIENTMEMORY;
            *ppv = p;
        }
    } catch (const std::bad_alloc &) {
        // An exception must not cross a COM interface, so running out of memory becomes a result
        // code.
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

STDMETHODIMP StorageImpl::CreateStream(const OLECHAR *pwcsName, DWORD grfMode, DWORD, DWORD, IStream **ppstm)
{
    return OpenChild(pwcsName, grfMode, true, true, reinterpret_cast<void **>(ppstm));
}

STDMETHODIMP StorageImpl::OpenStream(const OLECHAR *pwcsName, void *reserved1, DWORD grfMode, DWORD, IStream **ppstm)
{
    if (reserved1 != nullptr) return STG_E_INVALIDPARAMETER;
    return OpenChild(pwcsName, grfMode, true, false, reinterpret_cast<void **>(ppstm));
}

STDMETHODIMP StorageImpl::CreateStorage(const OLECHAR *pwcsName, DWORD grfMode, DWORD, DWORD, IStorage **ppstg)
{
    return OpenChild(pwcsName, grfMode, false, true, reinterpret_cast<void **>(ppstg));
}

STDMETHODIMP StorageImpl::OpenStorage(const OLECHAR *pwcsName, IStorage *pstgPriority, DWORD grfMode, SNB snbExclude, DWORD, IStorage **ppstg)
{
    if (pstgPriority != nullptr || snbExclude != nullptr) {
        // OpenChild, which otherwise clears the result, is not reached on this path.
        if (ppstg) *ppstg = nullptr;
        return STG_E_INVALIDFUNCTION;
    }
    return OpenChild(pwcsName, grfMode, false, false, reinterpret_cast<void **>(ppstg));
}

// Copies the class, the state bits and the chosen children, calling itself for storages. The
// excluded names are upper-case keys and apply to the top level alone, as the recursion passes an
// empty list; the switches for streams and storages hold at every level.
HRESULT CopyStorageContents(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> source, IStorage *pDest, bool bStreams, bool bStorages,
    const std::vector<std::u16string> &excludedKeys)
{
    struct Item {
        std::wstring name;
        std::shared_ptr<Node> node;
        bool bStream;
        CLSID clsid;
        DWORD stateBits;
        FILETIME ctime, mtime;
    };
    std::vector<Item> items;
    CLSID clsid;
    DWORD stateBits;
    {
        // The list is made under the lock, and the destination is called without it: pDest may be
        // another implementation with locks of its own, and may change this very tree. The shared
        // pointers keep the nodes alive meanwhile.
        std::lock_guard<std::recursive_mutex> lock(doc->mutex);
        clsid = source->clsid;
        stateBits = source->stateBits;
        for (const auto &[key, child] : source->children) {
            if (std::find(excludedKeys.begin(), excludedKeys.end(), key) != excludedKeys.end()) continue;
            bool bStream = child->type == STGTY_STREAM;
            if ((bStream && !bStreams) || (!bStream && !bStorages)) continue;
            items.push_back({ VnUtf16ToWide(child->name), child, bStream, child->clsid, child->stateBits, child->ctime, child->mtime });
        }
    }
    HRESULT hr = pDest->SetClass(clsid);
    // The full mask replaces all the destination's state bits rather than adding to them.
    if (SUCCEEDED(hr)) hr = pDest->SetStateBits(stateBits, 0xFFFFFFFF);
    if (FAILED(hr)) return hr;
    const DWORD mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    std::vector<BYTE> buf(1 << 16);
    for (const Item &item : items) {
        if (item.bStream) {
            IStream *pStream = nullptr;
            hr = pDest->CreateStream(item.name.c_str(), mode | STGM_CREATE, 0, 0, &pStream);
            if (FAILED(hr)) return hr;
            // The lock is taken anew for each block, so a long copy does not hold up other users
            // of the document. With full blocks, a stream of 150000 bytes is read as 65536, 65536
            // and 18928 bytes, and the next read gives 0 and ends the loop.
            for (ULONGLONG at = 0;;) {
                size_t got = 0;
                {
                    std::lock_guard<std::recursive_mutex> lock(doc->mutex);
                    hr = item.node->content.Read(at, buf.data(), buf.size(), got);
                }
                if (FAILED(hr) || got == 0) break;
                ULONG put = 0;
                hr = pStream->Write(buf.data(), static_cast<ULONG>(got), &put);
                if (SUCCEEDED(hr) && put != got) hr = STG_E_MEDIUMFULL;
                if (FAILED(hr)) break;
                at += got;
            }
            // Released before hr is looked at, so a failed copy does not leak the stream.
            pStream->Release();
            if (FAILED(hr)) return hr;
            continue;
        }
        // A storage of the same name takes the copy in with what it has.
        IStorage *pChild = nullptr;
        hr = pDest->OpenStorage(item.name.c_str(), nullptr, mode, nullptr, 0, &pChild);
        // A StorageImpl destination also gives this code when a stream has the name; STGM_CREATE
        // then lets the new storage replace it.
        if (hr == STG_E_FILENOTFOUND) hr = pDest->CreateStorage(item.name.c_str(), mode | STGM_CREATE, 0, 0, &pChild);
        if (FAILED(hr)) return hr;
        hr = CopyStorageContents(doc, item.node, pChild, bStreams, bStorages, {});
        pChild->Release();
        if (FAILED(hr)) return hr;
        // The times come last, because filling the child sets its modification time to now.
        hr = pDest->SetElementTimes(item.name.c_str(), &item.ctime, nullptr, &item.mtime);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

STDMETHODIMP StorageImpl::CopyTo(DWORD ciidExclude, const IID *rgiidExclude, SNB snbExclude, IStorage *pstgDest)
{
    if (pstgDest == nullptr) return STG_E_INVALIDPOINTER;
    if (ciidExclude != 0 && rgiidExclude == nullptr) return STG_E_INVALIDPOINTER;
    bool bStreams = true, bStorages = true;
    // Naming IStream or IStorage leaves out that kind of element; other identifiers have no
    // effect.
    for (DWORD i = 0; i < ciidExclude; ++i) {
        if (rgiidExclude[i] == IID_IStream) bStreams = false;
        else if (rgiidExclude[i] == IID_IStorage) bStorages = false;
    }
    std::vector<std::u16string> excluded;
    // The keys are built the same way as those of the children, so exclusion ignores case as well.
    for (SNB p = snbExclude; p != nullptr && *p != nullptr; ++p) excluded.push_back(UpperCase(VnWideToUtf16(*p)));
    std::shared_ptr<Node> source;
    {
        std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
        if (m_bReverted) return STG_E_REVERTED;
        if (!CanRead()) return STG_E_ACCESSDENIED;
        // Copying into itself or below itself would never end.
        void *pv = nullptr;
        // The query tells whether the destination is a StorageImpl too, so that its document and
        // node can be compared with this one. Self adds no reference, so no Release follows.
        if (SUCCEEDED(pstgDest->QueryInterface(IID_VnStorageImpl, &pv)) && pv != nullptr) {
            auto *pDest = static_cast<StorageImpl *>(pv);
            if (pDest->m_doc == m_doc) {
                std::vector<const Node *> below;
                m_node->CollectSubtree(below);
                if (std::find(below.begin(), below.end(), pDest->m_node.get()) != below.end()) return STG_E_ACCESSDENIED;
            }
        }
        source = m_node;
    }
    return CopyStorageContents(m_doc, source, pstgDest, bStreams, bStorages, excluded);
}

// Copies the element under its new name and, for a move, deletes the original afterwards. The
// destination may be in another document or be another implementation of IStorage.
STDMETHODIMP StorageImpl::MoveElementTo(const OLECHAR *pwcsName, IStorage *pstgDest, const OLECHAR *pwcsNewName, DWORD grfFlags)
{
    if (pstgDest == nullptr) return STG_E_INVALIDPOINTER;
    if (grfFlags != STGMOVE_MOVE && grfFlags != STGMOVE_COPY) return STG_E_INVALIDFLAG;
    std::u16string name, newName;
    HRESULT hr = ElementName(pwcsName, name);
    if (SUCCEEDED(hr)) hr = ElementName(pwcsNewName, newName);
    if (FAILED(hr)) return hr;
    std::shared_ptr<Node> node;
    {
        std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
        if (m_bReverted) return STG_E_REVERTED;
        // A plain copy leaves this storage unchanged, so it needs no write access.
        if (grfFlags == STGMOVE_MOVE && !CanWrite()) return STG_E_ACCESSDENIED;
        auto it = m_node->children.find(UpperCase(name));
        if (it == m_node->children.end()) return STG_E_FILENOTFOUND;
        node = it->second;
        if (m_doc->FindOpen(node.get())) return STG_E_ACCESSDENIED;
    }
    const DWORD mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
    std::wstring wideNew = VnUtf16ToWide(newName);
    if (node->type == STGTY_STREAM) {
        IStream *pSrc = nullptr;
        // Going through OpenStream repeats the usual checks and marks the source as open while it
        // is copied. Read access is enough, so copying out of a read-only storage works.
        hr = OpenStream(pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pSrc);
        if (FAILED(hr)) return hr;
        IStream *pDst = nullptr;
        hr = pstgDest->CreateStream(wideNew.c_str(), mode, 0, 0, &pDst);
        if (SUCCEEDED(hr)) {
            ULARGE_INTEGER all;
            // The largest count stands for everything up to the end of the stream.
            all.QuadPart = ULLONG_MAX;
            hr = pSrc->CopyTo(pDst, all, nullptr, nullptr);
            pDst->Release();
        }
        pSrc->Release();
    } else {
        IStorage *pDst = nullptr;
        hr = pstgDest->CreateStorage(wideNew.c_str(), mode, 0, 0, &pDst);
        if (SUCCEEDED(hr)) {
            hr = CopyStorageContents(m_doc, node, pDst, true, true, {});
            pDst->Release();
        }
    }
    if (FAILED(hr)) return hr;
    // The original is deleted only after the whole copy has succeeded.
    return grfFlags == STGMOVE_MOVE ? DestroyElement(pwcsName) : S_OK;
}

// The root writes to the file or byte array, while a transacted child passes its changes up one
// level in memory. If the parent is transacted as well, it has to commit in turn before the root
// can save them.
STDMETHODIMP StorageImpl::Commit(DWORD grfCommitFlags)
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (m_bRoot) {
        if (!m_doc->Writable()) return S_OK;
        // An unchanged direct-mode document has nothing to write; a transacted root goes on to
        // Save even when nothing is marked as changed.
        if (!m_doc->Transacted() && !m_doc->dirty) return S_OK;
        return m_doc->Save(grfCommitFlags);
    }
    // A read-only copy has nothing to hand back.
    if (!Transacted() || !CanWrite()) return S_OK;
    try {
        m_base->AssignFrom(*m_node);
    } catch (const std::bad_alloc &) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    m_doc->dirty = true;
    return S_OK;
}

STDMETHODIMP StorageImpl::Revert()
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    // The root goes back to the last committed tree and a transacted child to its base. For a
    // direct storage there is no earlier state, so the call succeeds and changes nothing.
    const Node *from = nullptr;
    if (m_bRoot && m_doc->Transacted()) from = m_doc->committed.get();
    else if (!m_bRoot && Transacted()) from = m_base.get();
    if (from == nullptr) return S_OK;
    // What is open below goes with the changes.
    m_doc->InvalidateBelow(m_node.get(), false);
    try {
        // The contents are put into the existing node, so this object, which stays valid, keeps
        // working on the same m_node.
        m_node->AssignFrom(*from);
    } catch (const std::bad_alloc &) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

STDMETHODIMP StorageImpl::EnumElements(DWORD reserved1, void *reserved2, DWORD reserved3, IEnumSTATSTG **ppenum)
{
    if (ppenum == nullptr) return STG_E_INVALIDPOINTER;
    *ppenum = nullptr;
    if (reserved1 != 0 || reserved2 != nullptr || reserved3 != 0) return STG_E_INVALIDPARAMETER;
    std::vector<StatItem> items;
    {
        std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
        if (m_bReverted) return STG_E_REVERTED;
        // Plain pointers are enough, as the lock keeps the children in place until their data has
        // been copied into items.
        std::vector<const Node *> kids;
        for (const auto &entry : m_node->children) kids.push_back(entry.second.get());
        // The directory's own order.
        std::sort(kids.begin(), kids.end(), [](const Node *a, const Node *b) { return CompareElementNames(a->name, b->name) < 0; });
        for (const Node *kid : kids) {
            StatItem item {};
            item.name = VnUtf16ToWide(kid->name);
            item.st.type = kid->type;
            // Streams report a size; times, class and state bits are given for storages.
            if (kid->type == STGTY_STREAM) {
                item.st.cbSize.QuadPart = kid->content.Size();
            } else {
                item.st.ctime = kid->ctime;
                item.st.mtime = kid->mtime;
                item.st.clsid = kid->clsid;
                item.st.grfStateBits = kid->stateBits;
            }
            items.push_back(std::move(item));
        }
    }
    // The items are copies, so later changes to the storage do not show in the enumerator.
    return MakeStatStgEnum(std::move(items), ppenum);
}

// Unlike renaming or replacing, deleting is allowed while the element is open.
STDMETHODIMP StorageImpl::DestroyElement(const OLECHAR *pwcsName)
{
    std::u16string name;
    HRESULT hr = ElementName(pwcsName, name);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    auto it = m_node->children.find(UpperCase(name));
    if (it == m_node->children.end()) return STG_E_FILENOTFOUND;
    // Objects still open on it or below are left reverted.
    m_doc->InvalidateBelow(it->second.get(), true);
    m_node->children.erase(it);
    Touch();
    return S_OK;
}

STDMETHODIMP StorageImpl::RenameElement(const OLECHAR *pwcsOldName, const OLECHAR *pwcsNewName)
{
    std::u16string oldName, newName;
    HRESULT hr = ElementName(pwcsOldName, oldName);
    if (SUCCEEDED(hr)) hr = ElementName(pwcsNewName, newName);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    const std::u16string oldKey = UpperCase(oldName), newKey = UpperCase(newName);
    auto it = m_node->children.find(oldKey);
    if (it == m_node->children.end()) return STG_E_FILENOTFOUND;
    // A change of case alone, such as "data" to "Data", gives the same key and must not be taken
    // for a clash with another element.
    if (oldKey != newKey && m_node->children.count(newKey)) return STG_E_FILEALREADYEXISTS;
    if (m_doc->FindOpen(it->second.get())) return STG_E_ACCESSDENIED;
    // This reference keeps the node alive between erase and emplace; the key changes, so the entry
    // has to be made anew.
    std::shared_ptr<Node> node = it->second;
    m_node->children.erase(it);
    node->name = newName;
    m_node->children.emplace(newKey, node);
    Touch();
    return S_OK;
}

// A null name means this storage itself. patime is accepted but not stored.
STDMETHODIMP StorageImpl::SetElementTimes(const OLECHAR *pwcsName, const FILETIME *pctime, const FILETIME *patime, const FILETIME *pmtime)
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    Node *node = m_node.get();
    if (pwcsName != nullptr) {
        std::u16string name;
        HRESULT hr = ElementName(pwcsName, name);
        if (FAILED(hr)) return hr;
        auto it = m_node->children.find(UpperCase(name));
        if (it == m_node->children.end()) return STG_E_FILENOTFOUND;
        node = it->second.get();
    }
    // Streams keep no times.
    if (node->type != STGTY_STORAGE) return S_OK;
    if (pctime) node->ctime = *pctime;
    if (pmtime) node->mtime = *pmtime;
    m_doc->dirty = true;
    return S_OK;
}

STDMETHODIMP StorageImpl::SetClass(REFCLSID clsid)
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    // Setting the class it already has leaves the document unmarked, so a direct-mode file is not
    // saved for nothing.
    if (m_node->clsid == clsid) return S_OK;
    m_node->clsid = clsid;
    m_doc->dirty = true;
    return S_OK;
}

STDMETHODIMP StorageImpl::SetStateBits(DWORD grfStateBits, DWORD grfMask)
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    // Bits outside the mask are kept: with 0x0F stored, a mask of 0x03 and new bits 0x01, the
    // result is 0x0C | 0x01 = 0x0D.
    DWORD bits = (m_node->stateBits & ~grfMask) | (grfStateBits & grfMask);
    if (bits == m_node->stateBits) return S_OK;
    m_node->stateBits = bits;
    m_doc->dirty = true;
    return S_OK;
}

STDMETHODIMP StorageImpl::Stat(STATSTG *pstatstg, DWORD grfStatFlag)
{
    if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    *pstatstg = STATSTG {};
    if (!(grfStatFlag & STATFLAG_NONAME)) {
        std::wstring name = m_bRoot ? m_doc->displayName : VnUtf16ToWide(m_node->name);
        // A root over a byte array has no display name, and pwcsName then stays null. Otherwise
        // the caller owns the string and must free it.
        if (!m_bRoot || !name.empty()) {
            pstatstg->pwcsName = TaskStringDup(name);
            if (pstatstg->pwcsName == nullptr) return STG_E_INSUFFICIENTMEMORY;
        }
    }
    pstatstg->type = STGTY_STORAGE;
    pstatstg->grfMode = m_mode;
    pstatstg->clsid = m_node->clsid;
    pstatstg->grfStateBits = m_node->stateBits;
    // A root in a file reports the times of the file itself; other storages, and a root over a
    // byte array, report those kept in the node.
    if (m_bRoot && m_doc->file) {
        FileTimesOf(m_doc->file->Fd(), *pstatstg);
    } else {
        pstatstg->ctime = m_node->ctime;
        pstatstg->mtime = m_node->mtime;
    }
    return S_OK;
}

} // namespace oleimpl
