/*
 * Keeps the bytes of streams as changes laid over the file they came from, and copies trees of
 * nodes. A read takes each 4096-byte page from memory if it is there, else from the image below
 * m_origLimit, else as zeros. A write first brings the page into memory, and makes it this
 * content's own if a copy of the tree shares it. Copying a node therefore copies only pointers to
 * pages, and the first writer pays for the bytes.
 */
#include "CfbNode.h"
#include "CfbImage.h"
#include <algorithm>
#include <cstring>

namespace oleimpl {

void StreamContent::SetOriginal(std::shared_ptr<const CfbImage> image, std::shared_ptr<const std::vector<uint32_t>> chain, bool bMini, ULONGLONG size)
{
    m_image = std::move(image);
    m_chain = std::move(chain);
    m_bMini = bMini;
    m_origLimit = size;
    m_size = size;
    // Pages written before would hide the new original, so they go.
    m_pages.clear();
}

HRESULT StreamContent::ReadOriginal(ULONGLONG offset, BYTE *p, size_t cb) const
{
    if (cb == 0) return S_OK;
    if (!m_image || !m_chain) return STG_E_READFAULT;
    return m_image->ReadChain(*m_chain, m_bMini, offset, p, cb);
}

HRESULT StreamContent::Read(ULONGLONG offset, void *pv, size_t cb, size_t &cbRead) const
{
    cbRead = 0;
    if (offset >= m_size) return S_OK;
    cb = static_cast<size_t>(std::min<ULONGLONG>(cb, m_size - offset));
    auto *out = static_cast<BYTE *>(pv);
    while (cbRead < cb) {
        ULONGLONG pos = offset + cbRead;
        ULONGLONG index = pos / kPageSize;
        size_t within = static_cast<size_t>(pos % kPageSize);
        size_t take = std::min(cb - cbRead, kPageSize - within);
        auto it = m_pages.find(index);
        // A page in memory stands for its whole range, and the image is not asked again. If it
        // holds 100 bytes, a read of 200 at 50 gets 50 bytes and 150 zeros.
        if (it != m_pages.end()) {
            const Page &page = *it->second;
            size_t have = page.size() > within ? std::min(take, page.size() - within) : 0;
            if (have) memcpy(out + cbRead, page.data() + within, have);
            memset(out + cbRead + have, 0, take - have);
        } else {
            // Beyond m_origLimit the image may still hold old bytes that were cut off, so zeros
            // are given instead.
            size_t fromImage = pos < m_origLimit ? static_cast<size_t>(std::min<ULONGLONG>(take, m_origLimit - pos)) : 0;
            HRESULT hr = ReadOriginal(pos, out + cbRead, fromImage);
            if (FAILED(hr)) return hr;
            memset(out + cbRead + fromImage, 0, take - fromImage);
        }
        cbRead += take;
    }
    return S_OK;
}

HRESULT StreamContent::WritablePage(ULONGLONG index, size_t cbNeeded, Page *&pPage)
{
    try {
        auto it = m_pages.find(index);
        if (it == m_pages.end()) {
            auto page = std::make_shared<Page>();
            ULONGLONG start = index * kPageSize;
            // What the image holds of this page comes along.
            if (start < m_origLimit) {
                size_t n = static_cast<size_t>(std::min<ULONGLONG>(kPageSize, m_origLimit - start));
                page->resize(n);
                // The page joins the map only after this read succeeds; a failure leaves the
                // content as it was.
                HRESULT hr = ReadOriginal(start, page->data(), n);
                if (FAILED(hr)) return hr;
            }
            it = m_pages.emplace(index, std::move(page)).first;
        } else if (it->second.use_count() > 1) {
            it->second = std::make_shared<Page>(*it->second);
        }
        if (it->second->size() < cbNeeded) it->second->resize(cbNeeded, 0);
        pPage = it->second.get();
    } catch (const std::bad_alloc &) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

HRESULT StreamContent::Write(ULONGLONG offset, const void *pv, size_t cb)
{
    auto *in = static_cast<const BYTE *>(pv);
    size_t done = 0;
    while (done < cb) {
        ULONGLONG pos = offset + done;
        ULONGLONG index = pos / kPageSize;
        size_t within = static_cast<size_t>(pos % kPageSize);
        size_t take = std::min(cb - done, kPageSize - within);
        Page *page = nullptr;
        HRESULT hr = WritablePage(index, within + take, page);
        if (FAILED(hr)) return hr;
        memcpy(page->data() + within, in + done, take);
        done += take;
        // The size grows page by page, so after a failure the pages already written still count. A
        // write beyond the end leaves a gap that reads as zeros.
        if (pos + take > m_size) m_size = pos + take;
    }
    return S_OK;
}

HRESULT StreamContent::SetSize(ULONGLONG size)
{
    if (size < m_size) {
        // Drop what lies beyond, so that growing again reads zeros.
        ULONGLONG firstGone = (size + kPageSize - 1) / kPageSize;
        // Cutting 10000 bytes to 5000 drops the pages from 2 on, trims page 1 to 904 bytes and
        // lowers m_origLimit to 5000. Growing back only raises m_size.
        m_pages.erase(m_pages.lower_bound(firstGone), m_pages.end());
        if (size % kPageSize != 0) {
            ULONGLONG index = size / kPageSize;
            size_t keep = static_cast<size_t>(size % kPageSize);
            auto it = m_pages.find(index);
            if (it != m_pages.end() && it->second->size() > keep) {
                // resize would otherwise shorten the page for the other copies that share it.
                if (it->second.use_count() > 1) it->second = std::make_shared<Page>(*it->second);
                it->second->resize(keep);
            }
        }
        m_origLimit = std::min(m_origLimit, size);
    }
    m_size = size;
    return S_OK;
}

std::shared_ptr<Node> Node::Clone() const
{
    auto copy = std::make_shared<Node>();
    copy->AssignFrom(*this);
    return copy;
}

void Node::AssignFrom(const Node &other)
{
    if (this == &other) return;
    name = other.name;
    type = other.type;
    clsid = other.clsid;
    stateBits = other.stateBits;
    ctime = other.ctime;
    mtime = other.mtime;
    // Copies the map of page pointers, not the pages. Their use counts rise, which is what makes
    // WritablePage duplicate them later.
    content = other.content;
    std::map<std::u16string, std::shared_ptr<Node>> copies;
    // Clone and AssignFrom call each other down the tree. The copies are built aside, and the old
    // children go only after the swap, when nothing more is read from other.
    for (const auto &[key, child] : other.children) copies.emplace(key, child->Clone());
    children.swap(copies);
}

void Node::CollectSubtree(std::vector<const Node *> &out) const
{
    // Appends each node before those below it. The pointers are not owned and hold only while the
    // tree keeps these nodes.
    std::vector<const Node *> pending { this };
    while (!pending.empty()) {
        const Node *n = pending.back();
        pending.pop_back();
        out.push_back(n);
        for (const auto &entry : n->children) pending.push_back(entry.second.get());
    }
}

} // namespace oleimpl
