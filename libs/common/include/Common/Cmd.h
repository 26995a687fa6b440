// The base of every undoable command: an MFC object shared by reference count
// (held in Kernel::CPtr). The stack asks a command what it can do and tells it
// when to undo and redo; commands override what they support and the base
// answers the rest conservatively.
#pragma once

#include "CommonForward.h"

#include <Kernel/RefCount.h>

#include <afxobject.h>
#include <afxstr.h>

class QCCmd : public CObject, public Kernel::CRefCount
{
    DECLARE_DYNAMIC(QCCmd)
public:
    QCCmd() = default;
    ~QCCmd() override = default;

    // The text of the step for menus and lists, at most maxLength characters
    // when maxLength is positive. The base has none.
    virtual CString GetDescription(int maxLength) const;
    virtual bool IsEdit() const { return false; }
    virtual bool IsSelectOnly() const { return false; }
    virtual bool CanBaseDo(CObject* target) const { return true; }
    // A command that cannot be undone ends the history when it is recorded.
    virtual bool CanUndo() const { return false; }
    virtual bool CanRepeat(CObject* target) const { return CanBaseDo(target); }
    // Whether newer, recorded right after this one, may be folded into it.
    virtual bool CanMerge(const QCCmd* newer) const { return false; }
    virtual bool CanClone() const { return true; }
    virtual long GetOldEditVersion() const { return m_oldEditVersion; }
    virtual long GetSize() const { return 1; }
    virtual void SetOldEditVersion(long version) { m_oldEditVersion = version; }
    virtual void BaseDo(CObject* target) {}
    virtual void Undo() {}
    virtual void Redo() {}
    virtual void Merge(QCCmd* newer) {}
    // A new command with the same settings and no recorded state, with no
    // reference taken; null when the command cannot be copied.
    virtual QCCmd* Clone() const = 0;

    // text cut to maxLength characters, the last three of them "..." (no cut
    // when maxLength is not positive).
    static CString Shorten(const CString& text, int maxLength);

private:
    long m_oldEditVersion { 0 };
};
