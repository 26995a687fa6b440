/*
 * Fails each help request with ERROR_FILE_NOT_FOUND and a null window handle.
 */
#include <htmlhelp.h>

#include <errhandlingapi.h>
#include <winerror.h>

HWND HtmlHelpW(HWND, LPCWSTR, UINT, DWORD_PTR)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}
