// Printer device contexts and the printer settings kept with a document.
//
// CreateDC(L"WINSPOOL", name, ...) opens a print queue of the system's print
// service by name; the device name L"PDF" (or a DOCINFO with an lpszOutput
// file) prints into a PDF file instead. Page size, orientation, copies and
// resolution come from the DEVMODE.
#pragma once
#include <windef.h>
#include <wingdi.h>  // DEVMODEW and the values of its fields

typedef struct _DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
} DOCINFOW, *LPDOCINFOW;
typedef DOCINFOW DOCINFO, *LPDOCINFO;

#define SP_NOTREPORTED 0x4000
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

typedef BOOL(CALLBACK *ABORTPROC)(HDC, int);

int StartDocW(HDC hdc, const DOCINFOW *lpdi);
int EndDoc(HDC hdc);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// Printer lookup: the default queue's name, and the settings a queue starts with.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_OUT_BUFFER DM_COPY
BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer);
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                         PDEVMODEW pDevModeInput, DWORD fMode);

#define StartDoc StartDocW
#define GetDefaultPrinter GetDefaultPrinterW
#define DocumentProperties DocumentPropertiesW
