/*
 * Gives commands an empty default description and a helper that shortens texts.
 */
#include "Common/Cmd.h"

#include <afx.h>

IMPLEMENT_DYNAMIC(QCCmd, CObject)

CString QCCmd::GetDescription(int maxLength) const
{
    return CString();
}

CString QCCmd::Shorten(const CString& text, int maxLength)
{
    // A limit of zero or less means no limit.
    if (maxLength <= 0 || text.GetLength() <= maxLength)
        return text;
    if (maxLength <= 3)
        return text.Left(maxLength);
    // The dots count towards the limit.
    return text.Left(maxLength - 3) + L"...";
}
