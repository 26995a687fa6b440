// The message map of a class template over an editor base and a fill type
// (the framework's own template map takes one parameter).
#pragma once

#include <afxwin.h>

#define VN_BEGIN_EDITOR_HELPER_MAP(theClass) \
    template <class Base, class Fill> \
    const AFX_MSGMAP* theClass<Base, Fill>::GetMessageMap() const { return GetThisMessageMap(); } \
    template <class Base, class Fill> \
    const AFX_MSGMAP* PASCAL theClass<Base, Fill>::GetThisMessageMap() \
    { \
        typedef theClass<Base, Fill> ThisClass; \
        typedef Base TheBaseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
