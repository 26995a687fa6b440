// GradientNotificationReceiver: told of every change a gradient key model
// makes (the codes are the protocol shared by the editors and their parts).
#pragma once

class GradientNotificationReceiver
{
public:
    enum Code {
        SelectionChanging = 0,
        SelectionChanged = 1,
        KeyMoving = 2,
        KeyMoved = 3,
        GradientChanged = 4,
        ProfileChanged = 5,
        ColourChanged = 6,
    };

    virtual ~GradientNotificationReceiver() = default;
    // sender: the control through which the change was made (0: the program).
    virtual void OnGradientNotification(int code, int senderId) = 0;
};
