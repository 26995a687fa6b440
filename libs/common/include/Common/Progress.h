// The progress model long operations report to: a range, a step and a
// position, with an optional nested child covering part of the range. The
// operations are virtual so that a display can follow every change.
#pragma once

#include <afx.h>

class QCProgress : public CObject
{
    DECLARE_DYNAMIC(QCProgress)
public:
    QCProgress();
    QCProgress(int start, int end, int step);
    ~QCProgress() override;

    QCProgress(const QCProgress&) = delete;
    QCProgress& operator=(const QCProgress&) = delete;

    // Attaches the child to the active object, covering span of its steps;
    // returns the object it attached to.
    virtual QCProgress* AttachChild(QCProgress* child, int span);
    // Forgets the child; with advance the position moves on by its span.
    virtual void DetachChild(bool advance);
    virtual void SetDelegating(bool delegating);
    virtual void Reset();
    virtual void SetDefaultRange();
    virtual void SetRange(int start, int end, int step);
    virtual void Extend(int n);
    virtual void Restart();
    virtual void Complete();
    virtual void Step();
    virtual void Advance(int n);
    // Suspended objects ignore every change until resumed; clear sets the
    // count to 0 or 1 at once instead of counting.
    virtual bool Suspend(bool clear);
    virtual bool Resume(bool clear);
    virtual void SetStart(int value);
    virtual void SetEnd(int value);
    virtual void SetStep(int value);
    // Clamped to the end; nothing bounds it below.
    virtual void SetPos(int value);
    virtual int GetStart() const { return m_start; }
    virtual int GetEnd() const { return m_end; }
    virtual int GetStep() const { return m_step; }
    // The overall position in this object's units, the child's share included.
    virtual int GetPos() const;
    virtual int GetOwnPos() const { return m_pos; }
    // scale * (done) / (range); GetScaled(100) is the percentage done.
    virtual int GetScaled(int scale) const;

    QCProgress* GetParent() const { return m_parent; }
    QCProgress* GetChild() const { return m_child; }

protected:
    // The object setters act on: none while this one is suspended (unless
    // the test is skipped), the child's active object while delegating.
    QCProgress* ActiveTarget(bool skipEnableTest);
    const QCProgress* ActiveTarget(bool skipEnableTest) const;

private:
    int m_start { 0 };
    int m_end { 0 };
    int m_pos { 0 };
    int m_step { 1 };
    QCProgress* m_child { nullptr };
    int m_childSpan { 0 };
    bool m_delegating { false };
    QCProgress* m_parent { nullptr };
    int m_enableCount { 1 };
};
