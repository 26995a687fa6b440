/*
 * Keeps a position within a numeric range and lets a nested object stand for a share of its
 * parent's range. AttachChild links the two, and from then on the parent's setters are passed down
 * to the child while the parent delegates. GetPos adds the child's progress, scaled to its share,
 * to the parent's own position. When the child is destroyed, the parent is moved on by the whole
 * share and the link is cut. Parent and child hold plain pointers to each other, so both ends have
 * to be cleared when either goes away.
 */
#include <Common/Progress.h>

IMPLEMENT_DYNAMIC(QCProgress, CObject)

QCProgress::QCProgress() = default;

QCProgress::QCProgress(int start, int end, int step) : m_start(start), m_end(end), m_pos(start), m_step(step) {}

QCProgress::~QCProgress()
{
    if (m_child != nullptr && m_child->m_parent == this)
        m_child->m_parent = nullptr;
    // A finished child moves its parent on by everything it covered.
    if (m_parent != nullptr)
        m_parent->DetachChild(true);
}

// Follows the chain of delegating children to the object that should take a call. The flag skips
// the suspend test for this object only; children are asked with false, so a suspended child gives
// null.
const QCProgress* QCProgress::ActiveTarget(bool skipEnableTest) const
{
    if (!skipEnableTest && m_enableCount <= 0)
        return nullptr;
    if (m_delegating && m_child != nullptr)
        return m_child->ActiveTarget(false);
    return this;
}

QCProgress* QCProgress::ActiveTarget(bool skipEnableTest)
{
    return const_cast<QCProgress*>(static_cast<const QCProgress*>(this)->ActiveTarget(skipEnableTest));
}

QCProgress* QCProgress::AttachChild(QCProgress* child, int span)
{
    QCProgress* target = ActiveTarget(true);
    if (target == nullptr || child == nullptr)
        return target;
    // The span counts steps of the target, not positions: a span of 20 with a step of 5 covers 100
    // positions.
    target->m_child = child;
    target->m_childSpan = span;
    target->m_delegating = true;
    child->m_parent = target;
    return target;
}

void QCProgress::DetachChild(bool advance)
{
    // Must come before the span is cleared below, as the amount is worked out from it.
    if (advance)
        m_pos += m_childSpan * m_step;
    // The child's back pointer is cleared only if it still points here; it may have been attached
    // elsewhere since.
    if (m_child != nullptr && m_child->m_parent == this)
        m_child->m_parent = nullptr;
    m_child = nullptr;
    m_delegating = false;
    m_childSpan = 0;
}

void QCProgress::SetDelegating(bool delegating)
{
    if (QCProgress* target = ActiveTarget(true))
        target->m_delegating = delegating;
}

// Each setter: nothing while suspended, the child's active object while
// delegating, else this object.
#define VN_PROGRESS_TARGET(call)                                                                                       \
    if (m_enableCount <= 0)                                                                                            \
        return;                                                                                                        \
    if (m_delegating && m_child != nullptr) {                                                                          \
        if (QCProgress* target = m_child->ActiveTarget(false))                                                         \
            target->call;                                                                                              \
        return;                                                                                                        \
    }

void QCProgress::Reset()
{
    VN_PROGRESS_TARGET(Reset())
    m_pos = m_start;
}

void QCProgress::SetDefaultRange() { SetRange(0, 100, 1); }

void QCProgress::SetRange(int start, int end, int step)
{
    VN_PROGRESS_TARGET(SetRange(start, end, step))
    m_start = start;
    m_end = end;
    m_step = step;
    m_pos = start;
}

void QCProgress::Extend(int n)
{
    // Counts in steps: with a step of 5, Extend(3) moves the end by 15.
    VN_PROGRESS_TARGET(Extend(n))
    m_end += n * m_step;
}

void QCProgress::Restart() { Reset(); }

void QCProgress::Complete()
{
    VN_PROGRESS_TARGET(Complete())
    m_pos = m_end;
}

void QCProgress::Step()
{
    VN_PROGRESS_TARGET(Step())
    Advance(m_step);
}

void QCProgress::Advance(int n)
{
    VN_PROGRESS_TARGET(Advance(n))
    const int pos = GetPos();
    const int end = GetEnd();
    // Stops at the end: from 95 with an end of 100, Advance(10) gives 100.
    SetPos(pos + n < end ? pos + n : end);
}

bool QCProgress::Suspend(bool clear)
{
    QCProgress* target = ActiveTarget(true);
    // Suspends nest by counting, and the setters work only while the count is above zero. From 2,
    // one call gives 1 and still returns true; clear drops straight to 0.
    target->m_enableCount = clear ? 0 : target->m_enableCount - 1;
    return target->m_enableCount > 0;
}

bool QCProgress::Resume(bool clear)
{
    QCProgress* target = ActiveTarget(true);
    // With clear, the count becomes exactly 1 however many suspends came before.
    target->m_enableCount = clear ? 1 : target->m_enableCount + 1;
    return target->m_enableCount > 0;
}

void QCProgress::SetStart(int value)
{
    VN_PROGRESS_TARGET(SetStart(value))
    m_start = value;
}

void QCProgress::SetEnd(int value)
{
    VN_PROGRESS_TARGET(SetEnd(value))
    m_end = value;
}

void QCProgress::SetStep(int value)
{
    VN_PROGRESS_TARGET(SetStep(value))
    m_step = value;
}

void QCProgress::SetPos(int value)
{
    // Only the upper end is enforced; a value below the start is stored as it is.
    VN_PROGRESS_TARGET(SetPos(value))
    m_pos = value < m_end ? value : m_end;
}

#undef VN_PROGRESS_TARGET

int QCProgress::GetPos() const
{
    // For example, position 10, step 1, span 20 and a child halfway through its range give 10 + 10
    // = 20.
    int pos = m_pos;
    if (m_child != nullptr)
        pos += m_child->GetScaled(m_childSpan * m_step);
    return pos;
}

int QCProgress::GetScaled(int scale) const
{
    // Worked out in 64 bits so that the product with scale does not overflow an int. With a range
    // of 0 to 200, position 50 and scale 20, the result is 20 * 50 / 200 = 5.
    long long done = static_cast<long long>(m_pos) - m_start;
    if (m_child != nullptr)
        done += m_child->GetScaled(m_childSpan * m_step);
    long long range = static_cast<long long>(m_end) - m_start;
    // An empty or reversed range would otherwise divide by zero or turn the sign.
    if (range < 2)
        range = 1;
    return static_cast<int>(static_cast<long long>(scale) * done / range);
}
