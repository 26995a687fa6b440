/* The desktop's pen tablet: the window layer turns the desktop's tablet
   events into pen samples for the one sink the program registers. Samples
   arrive on the user-interface thread, before the mouse messages the same
   pen movement gives. */
#pragma once

#include <windef.h>

typedef struct VNTABLETSAMPLE {
    int x; /* screen pixels */
    int y;
    int pressure; /* 0 to VN_TABLET_PRESSURE_MAX */
    BOOL down;
    BOOL proximity;
    int cursor; /* 0 pen, 1 eraser, 2 other */
    int buttons;
} VNTABLETSAMPLE;

#define VN_TABLET_PRESSURE_MAX 1023

typedef void (*VNTABLETSINK)(const VNTABLETSAMPLE *sample, void *context);

#ifdef __cplusplus
extern "C" {
#endif
/* Installs the sink (null removes it); call once the application exists. */
void VnSetTabletSink(VNTABLETSINK sink, void *context);
#ifdef __cplusplus
}
#endif
