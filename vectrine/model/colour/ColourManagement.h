// The colour-management side of a document (its second base class): the
// user's choices of which corrections are on and which profile each uses,
// kept in the user's registry section "Colour Management", and the colour
// transforms built from them. Every call reads the registry afresh.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnGDI/colour/GDIColourTransform.h>

#include <afxstr.h>

class CColourManagement
{
public:
    // What a profile is used for; kinds 1 and 2 share one switch, kinds 6
    // and 7 one profile, kind 5 has no profile.
    enum Kind : int {
        Screen = 0,
        PdfRgb = 1,
        PdfCmyk = 2,
        BitmapRgb = 3,
        BitmapCmyk = 4,
        ScreenCmyk = 5,
        ScreenProofing = 6,
        PrinterProofing = 7,
        Printing = 8,
    };

    CColourManagement() = default;
    CColourManagement(const CColourManagement&) = delete;
    CColourManagement& operator=(const CColourManagement&) = delete;
    virtual ~CColourManagement() = default;

    static int GetDcsMethod();
    static bool SetDcsMethod(int value);

    // False for a kind outside 0 to 8 or a switch never set.
    static bool IsEnabled(int kind);
    // False when the kind has no switch.
    static bool SetEnabled(int kind, bool on);
    // False (and nothing written) when the kind has no profile.
    static bool SetProfile(int kind, LPCTSTR path);
    // False when the kind has no profile; otherwise profile gets the stored
    // name (the default profile's when none is stored) and the result is
    // whether the kind is on.
    static bool GetProfile(int kind, CString& profile);

    // Input colour spaces from the bitmap profiles that are on.
    static Kernel::CPtr<QuarnGDI::CGDIColourTransform> MakeColourTransform();
    // Null unless the bitmap RGB and screen corrections are both on, or when
    // the screen profile cannot be used; result (when given) then says why.
    static Kernel::CPtr<QuarnGDI::CGDIColourTransform> MakeScreenTransform(bool cmykScreen, long* result = nullptr);
    // Null when the PDF correction is off or its profile cannot be used.
    static Kernel::CPtr<QuarnGDI::CGDIColourTransform> MakePdfTransform(bool cmyk, long* result = nullptr);
};
