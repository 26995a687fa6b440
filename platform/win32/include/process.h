// The C runtime's thread start, over CreateThread.
#pragma once
#include "windef.h"

uintptr_t _beginthreadex(void *security, unsigned stack_size, unsigned(__stdcall *start_address)(void *),
                         void *arglist, unsigned initflag, unsigned *thrdaddr);
[[noreturn]] void _endthreadex(unsigned retval);
