/*
 * Stores a wizard's questions as a single archived object under one named entry of a storage file,
 * and reads them back. Both functions open the storage, then an archive in it, and transfer the
 * object within a pointer map session. A storage or entry that cannot be opened gives null when
 * reading but an exception when writing.
 */
#include "browser/wizards/WizardFile.h"

#include "model/file/KStorage.h"
#include "model/tables/database/Database.h"

#include <Kernel/PtrMapsSession.h>

namespace {

const wchar_t kDatabase[] = L"Database";

} // namespace

std::unique_ptr<CDatabase> ReadWizardQuestions(LPCTSTR path)
{
    CKStorage storage(path, CKStorage::modeOpen);
    if (!storage.IsOpen())
        return nullptr;
    CArchive* pArchive = storage.OpenArchive(kDatabase, nullptr, CKStorage::modeOpen, true);
    if (pArchive == nullptr)
        return nullptr;
    pArchive->m_strFileName = path;
    std::unique_ptr<CDatabase> questions;
    try {
        Persist::CPtrMapsSession session(*pArchive);
        CObject* pObject = pArchive->ReadObject(RUNTIME_CLASS(CDatabase));
        // ReadObject throws when the stored class does not fit, so the cast holds; a stored null
        // gets through and is rejected next.
        questions.reset(static_cast<CDatabase*>(pObject));
        if (questions == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, path);
    } catch (...) {
        CKStorage::AbortArchive(pArchive);
        throw;
    }
    CKStorage::CloseArchive(pArchive);
    return questions;
}

void WriteWizardQuestions(LPCTSTR path, const CDatabase& questions)
{
    CKStorage storage(path, CKStorage::modeCreate);
    if (!storage.IsOpen())
        AfxThrowFileException(CFileException::genericException, -1, path);
    CArchive* pArchive = storage.OpenArchive(kDatabase, nullptr, CKStorage::modeCreate, true);
    if (pArchive == nullptr)
        AfxThrowFileException(CFileException::genericException, -1, path);
    pArchive->m_strFileName = path;
    try {
        Persist::CPtrMapsSession session(*pArchive);
        pArchive->WriteObject(&questions);
    } catch (...) {
        // The session is local to the try block, so it has ended before the archive is aborted.
        CKStorage::AbortArchive(pArchive);
        throw;
    }
    CKStorage::CloseArchive(pArchive);
    // Reached only when the archive closed without an exception; a failed write leaves through the
    // rethrow, uncommitted.
    storage.Commit();
}
