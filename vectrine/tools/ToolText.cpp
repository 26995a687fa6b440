/*
 * Wraps CString::LoadString so that a text can be used within an expression.
 */
#include "tools/ToolText.h"

CString LoadToolText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
