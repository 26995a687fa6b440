#include <Common/HashArchive.h>

#include <afx.h>

#include <new>

namespace {

// FNV-1a over 32 bits: every byte changes the whole state, so streams that differ
// anywhere, even by a swapped pair of bytes, give different hashes as a rule.
constexpr DWORD kFnvOffset = 0x811C9DC5u;
constexpr DWORD kFnvPrime = 0x01000193u;

// A file that keeps nothing but the hash of what is written to it.
class CHashFile final : public CFile
{
public:
    void Write(const void* buffer, UINT count) override
    {
        const BYTE* bytes = static_cast<const BYTE*>(buffer);
        DWORD hash = m_hash;
        for (UINT i = 0; i < count; ++i)
            hash = (hash ^ bytes[i]) * kFnvPrime;
        m_hash = hash;
        m_length += count;
    }
    UINT Read(void*, UINT) override { return 0; }
    ULONGLONG GetPosition() const override { return m_length; }
    ULONGLONG GetLength() const override { return m_length; }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

    DWORD GetHash() const { return m_hash; }

private:
    DWORD m_hash { kFnvOffset };
    ULONGLONG m_length { 0 };
};

// The file lives as long as the archive over it and is made before it.
struct CHashFileHolder
{
    CHashFile m_file;
};

class CHashArchive final : private CHashFileHolder, public CArchive
{
public:
    CHashArchive() : CArchive(&m_file, CArchive::store) {}

    DWORD Finish()
    {
        Close();
        return m_file.GetHash();
    }
};

} // namespace

CArchive* QCHashArchiveOpen()
{
    try {
        return new CHashArchive;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    }
}

DWORD QCHashArchiveClose(CArchive* archive)
{
    // Only an archive over a hash file is ours to finish and free.
    if (!archive || !dynamic_cast<CHashFile*>(archive->GetFile()))
        return 0;
    CHashArchive* hashArchive = static_cast<CHashArchive*>(archive);
    DWORD hash = 0;
    try {
        hash = hashArchive->Finish();
    } catch (CException* e) {
        e->Delete();
    }
    delete hashArchive;
    return hash;
}
