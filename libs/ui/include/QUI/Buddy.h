// The buddy interface: a control that shows a value which another object,
// its controller, keeps in step with other controls. The control answers its
// value and range as units; when the user changes it, it tells the controller.
#pragma once

#include <Common/Unit.h>

#include <windows.h>

class QUIBuddiableControl;

class QUIBuddyController
{
public:
    virtual ~QUIBuddyController() = default;
    virtual void ValueChanged(const QCUnit& value, QUIBuddiableControl* control) = 0;
};

class QUIBuddiableControl
{
public:
    virtual ~QUIBuddiableControl() = default;

    virtual void SetBuddyValue(const QCUnit& value) = 0;
    virtual QCUnit GetBuddyMinimum() const = 0;
    virtual QCUnit GetBuddyMaximum() const = 0;
    virtual QCUnit GetBuddyValue() const = 0;
    // How long, in milliseconds, the controller lets the user go on changing
    // the value before it takes the change up.
    virtual UINT GetBuddyGracePeriod() const { return 500; }

    // Not owned; null for none.
    void SetBuddyController(QUIBuddyController* controller) { m_controller = controller; }
    QUIBuddyController* GetBuddyController() const { return m_controller; }

private:
    QUIBuddyController* m_controller { nullptr };
};
