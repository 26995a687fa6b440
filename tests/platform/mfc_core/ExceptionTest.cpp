// Exceptions thrown by pointer, the TRY/CATCH macros, messages and causes.
#include "CoreTestUtil.h"

namespace {

// Counts exception objects alive, to see who deletes them.
int g_nLiveExceptions = 0;

// The constructor and destructor keep g_nLiveExceptions in step with the objects that exist: 1
// between THROW and the delete, 0 after it. A leak would leave it at 1 and a second destruction
// would take it to -1, so a check for 0 rules out both.
class CCountedException : public CException {
public:
    CCountedException() { ++g_nLiveExceptions; }
    ~CCountedException() override { --g_nLiveExceptions; }
};

// Neither variable is reset between reports, so a check for an exact count depends on how many
// reports reached the hook before it in the same process.
int g_nReported = 0;
CString g_strReported;
// Copies the text into a CString so that a test can look at it after the call returns. The 2 is
// the value the test expects back from ReportError.
int TestReportHook(LPCTSTR lpszText, UINT)
{
    ++g_nReported;
    g_strReported = lpszText;
    return 2;
}

} // namespace

TEST(ExceptionMacros, CatchDeletesTheExceptionAtTheEndOfTheBlock)
{
    bool bCaught = false;
    TRY {
        THROW(new CCountedException);
    }
    CATCH(CCountedException, e) {
        bCaught = true;
        EXPECT_EQ(g_nLiveExceptions, 1);
    }
    END_CATCH
    EXPECT_TRUE(bCaught);
    // The handler never calls Delete, so a count of 0 here shows that the macros did it when the
    // block ended.
    EXPECT_EQ(g_nLiveExceptions, 0);

    // Deleting it inside the block as well does no harm.
    TRY {
        THROW(new CCountedException);
    }
    CATCH_ALL(e) {
        e->Delete();
    }
    END_CATCH_ALL
    EXPECT_EQ(g_nLiveExceptions, 0);
}

// THROW_LAST leaves the whole TRY construct, so a plain try around it has to receive the
// exception. Ownership moves out with it: the inner handler must not delete the object, and the
// outer one must.
TEST(ExceptionMacros, ThrowLastPassesTheSameExceptionOut)
{
    CException *pInner = nullptr, *pOuter = nullptr;
    try {
        TRY {
            AfxThrowArchiveException(CArchiveException::badSchema, L"doc.vn");
        }
        // CArchiveException does not derive from CFileException, so this handler is passed over
        // and control reaches AND_CATCH.
        CATCH(CFileException, e) {
            ADD_FAILURE() << "wrong handler";
        }
        AND_CATCH(CArchiveException, e) {
            pInner = e;
            THROW_LAST();
        }
        END_CATCH
    } catch (CException *e) {
        pOuter = e;
        EXPECT_EQ(static_cast<CArchiveException *>(e)->m_cause, CArchiveException::badSchema);
        EXPECT_EQ(static_cast<CArchiveException *>(e)->m_strFileName, L"doc.vn");
        e->Delete();
    }
    // Compares addresses only; the object itself was deleted in the outer handler.
    EXPECT_EQ(pInner, pOuter);
}

// Each row pairs a throwing function with the exact class it should raise and the SCODE that
// COleException::Process should give for it. The COleException row expects its own code back,
// while the resource, user and file rows expect the general E_UNEXPECTED.
TEST(ExceptionMacros, PlainCatchOfTheBaseClassPointer)
{
    struct Case {
        void (*thrower)();
        CRuntimeClass *pClass;
        SCODE sc;
    } cases[] = {
        { [] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException), E_OUTOFMEMORY },
        { [] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException), E_NOTIMPL },
        { [] { AfxThrowInvalidArgException(); }, RUNTIME_CLASS(CInvalidArgException), E_INVALIDARG },
        { [] { AfxThrowResourceException(); }, RUNTIME_CLASS(CResourceException), E_UNEXPECTED },
        { [] { AfxThrowUserException(); }, RUNTIME_CLASS(CUserException), E_UNEXPECTED },
        { [] { AfxThrowFileException(CFileException::diskFull); }, RUNTIME_CLASS(CFileException), E_UNEXPECTED },
        { [] { AfxThrowOleException(STG_E_MEDIUMFULL); }, RUNTIME_CLASS(COleException), STG_E_MEDIUMFULL },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pClass->m_lpszClassName);
        try {
            c.thrower();
            // Reached only when the thrower returns without throwing.
            ADD_FAILURE();
        } catch (CException *e) {
            EXPECT_EQ(e->GetRuntimeClass(), c.pClass);
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
            // Process reads the exception, so it has to run before Delete.
            EXPECT_EQ(COleException::Process(e), c.sc);
            e->Delete();
        }
    }
}

TEST(ExceptionReport, ReportErrorGoesThroughTheHook)
{
    AfxSetReportErrorHook(TestReportHook);
    // This exception lives on the stack and is never thrown, so nothing may call delete on it.
    CArchiveException e(CArchiveException::badClass, L"C:\\d\\file.vn");
    EXPECT_EQ(e.ReportError(), 2);
    EXPECT_EQ(g_nReported, 1);
    EXPECT_NE(g_strReported.Find(L"C:\\d\\file.vn"), -1);
    CException plain;
    plain.ReportError();
    EXPECT_FALSE(g_strReported.IsEmpty());
    // The hook outlives the test unless it is cleared, and later reports would still go to
    // TestReportHook.
    AfxSetReportErrorHook(nullptr);
}

TEST(ExceptionCauses, WindowsErrorsAndErrnoMapToFileCauses)
{
    struct Case {
        LONG os;
        int cause;
    } osCases[] = {
        { ERROR_FILE_NOT_FOUND, CFileException::fileNotFound },
        { ERROR_PATH_NOT_FOUND, CFileException::badPath },
        { ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles },
        { ERROR_ACCESS_DENIED, CFileException::accessDenied },
        { ERROR_SHARING_VIOLATION, CFileException::sharingViolation },
        { ERROR_LOCK_VIOLATION, CFileException::lockViolation },
        { ERROR_DISK_FULL, CFileException::diskFull },
        { ERROR_HANDLE_EOF, CFileException::endOfFile },
        { ERROR_NEGATIVE_SEEK, CFileException::badSeek },
        { ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir },
        { 99999, CFileException::genericException },
    };
    // The 99999 row covers a code without a cause of its own, which falls back to
    // genericException. Streaming the code names the failing row.
    for (const Case &c : osCases) EXPECT_EQ(CFileException::OsErrorToException(c.os), c.cause) << c.os;
    struct { int err; int cause; } errnoCases[] = {
        { ENOENT, CFileException::fileNotFound }, { EACCES, CFileException::accessDenied },
        { EMFILE, CFileException::tooManyOpenFiles }, { ENOSPC, CFileException::diskFull },
        { EBADF, CFileException::invalidFile }, { EIO, CFileException::hardIO },
    };
    for (const auto &c : errnoCases) EXPECT_EQ(CFileException::ErrnoToException(c.err), c.cause) << c.err;
    // FileCause catches and deletes the thrown exception; a call that threw nothing would give -1
    // and fail the comparison.
    EXPECT_EQ(FileCause([] { CFileException::ThrowOsError(ERROR_ACCESS_DENIED, L"x"); }), CFileException::accessDenied);
    EXPECT_EQ(FileCause([] { CFileException::ThrowErrno(ENOENT, L"x"); }), CFileException::fileNotFound);
}
