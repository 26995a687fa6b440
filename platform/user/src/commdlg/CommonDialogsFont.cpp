// ChooseFont over Qt's font dialog. Sizes are in points at the screen's 96
// pixels per inch, as LOGFONT heights of screen fonts are.
#include "CommonDialogs.h"
#include <user/Modal.h>
#include <vncommdlg.h>
#include <QFontDialog>
#include <atomic>
#include <cmath>

using namespace vn::user;

namespace {

// Turns a LOGFONTW into a QFont, lets an answer function or Qt's dialog change it, and turns the
// choice back. ChooseFontW validates the caller's structure, works on a local LOGFONTW and writes
// to the caller only after success. Heights are whole pixels while sizes are tenths of a point, so
// PointSizeTenths and HeightOfTenths carry each value across and round it.
std::atomic<VN_CHOOSEFONT_ANSWER> g_fontAnswer { nullptr };
constexpr int kScreenDpi = 96;

// Tenths of a point of a LOGFONT height (cell heights count as character heights).
int PointSizeTenths(const LOGFONTW &lf)
{
    // One pixel is 7.5 tenths: a height of -16 gives 16 * 720 / 96 = 120, which is 12 points. The
    // sign is dropped.
    return static_cast<int>(std::lround(std::abs(lf.lfHeight) * 720.0 / kScreenDpi));
}

// The negative sign marks a character height. 100 tenths give 13.33 pixels, so -13.
LONG HeightOfTenths(int tenths) { return -static_cast<LONG>(std::lround(tenths * kScreenDpi / 720.0)); }

QFont ToQt(const LOGFONTW &lf)
{
    // The bounded length copes with a face name that fills the array without a terminator.
    QFont font(QString::fromWCharArray(lf.lfFaceName, static_cast<qsizetype>(wcsnlen(lf.lfFaceName, LF_FACESIZE))));
    // A zero height or weight means no preference, so Qt's own default stays.
    if (lf.lfHeight != 0)
        font.setPointSizeF(PointSizeTenths(lf) / 10.0);
    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

void FromQt(const QFont &font, LOGFONTW &lf)
{
    // Clearing everything also supplies the terminator of lfFaceName, since the copy below writes
    // at most LF_FACESIZE - 1 characters.
    lf = LOGFONTW {};
    lf.lfHeight = HeightOfTenths(static_cast<int>(std::lround(font.pointSizeF() * 10)));
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic();
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = font.family().toStdWString();
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
}

bool Show(const CHOOSEFONTW &cf, LOGFONTW &lf)
{
    QWidget *parent = cf.hwndOwner ? WidgetOf(GetAncestor(cf.hwndOwner, GA_ROOT)) : nullptr;
    QFontDialog dialog(ToQt(lf), parent);
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (cf.Flags & CF_SCALABLEONLY)
        options |= QFontDialog::ScalableFonts;
    if (cf.Flags & CF_FIXEDPITCHONLY)
        options |= QFontDialog::MonospacedFonts;
    dialog.setOptions(options);
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) {
        done = true;
        PostMessageW(nullptr, WM_NULL, 0, 0);
    });
    dialog.setModal(true);
    dialog.show();
    RunModalLoopUntil(cf.hwndOwner, MSGF_DIALOGBOX, [&] { return done || !dialog.isVisible(); });
    if (dialog.result() != QDialog::Accepted)
        return false;
    // FromQt resets the character set to DEFAULT_CHARSET, so a nonzero one from the caller is
    // saved and put back.
    const BYTE charSet = lf.lfCharSet;
    FromQt(dialog.selectedFont(), lf);
    if (charSet)
        lf.lfCharSet = charSet;
    return true;
}

} // namespace

BOOL ChooseFontW(LPCHOOSEFONTW lpcf)
{
    SetCommDlgError(0);
    if (!lpcf || lpcf->lStructSize < sizeof(CHOOSEFONTW)) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!lpcf->lpLogFont) {
        SetCommDlgError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // Besides reporting the error, this guarantees the ordered bounds that std::clamp needs
    // further down.
    if ((lpcf->Flags & CF_LIMITSIZE) && lpcf->nSizeMax < lpcf->nSizeMin) {
        SetCommDlgError(CFERR_MAXLESSTHANMIN);
        return FALSE;
    }
    if ((lpcf->Flags & CF_ENABLEHOOK) && !lpcf->lpfnHook) {
        SetCommDlgError(CDERR_NOHOOK);
        return FALSE;
    }
    // The dialog works on a copy: a cancelled dialog leaves the caller's font alone.
    LOGFONTW lf {};
    if (lpcf->Flags & CF_INITTOLOGFONTSTRUCT) {
        lf = *lpcf->lpLogFont;
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    } else {
        lf.lfHeight = HeightOfTenths(100);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        wcscpy(lf.lfFaceName, L"Sans Serif");
    }
    bool ok;
    if (VN_CHOOSEFONT_ANSWER answer = g_fontAnswer.load()) {
        // The answer function gets a copy of the structure that points at the local font. Of its
        // changes only the font and rgbColors are taken over, the colour only on success.
        CHOOSEFONTW copy = *lpcf;
        copy.lpLogFont = &lf;
        ok = answer(&copy) != FALSE;
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        if (ok)
            lpcf->rgbColors = copy.rgbColors;
    } else if (EnsureGuiApplication() && VnHasDisplay()) {
        ok = Show(*lpcf, lf);
    } else {
        // No dialog can be shown. The extended error stays 0, so the caller sees the same as after
        // a cancel.
        return FALSE;
    }
    if (!ok)
        return FALSE;
    // Computed from the pixel height, so it shows the rounding: 10 points become -13 pixels, and
    // those read back as 97.5, rounded to 98 tenths.
    int tenths = PointSizeTenths(lf);
    if (lpcf->Flags & CF_LIMITSIZE) {
        // The limits are whole points.
        const int clamped = std::clamp(tenths, lpcf->nSizeMin * 10, lpcf->nSizeMax * 10);
        // When a limit applies, iPointSize reports the limit itself and the height is the nearest
        // whole pixel. With a maximum of 12, 150 tenths become 120 and the height -16.
        if (clamped != tenths) {
            tenths = clamped;
            lf.lfHeight = HeightOfTenths(tenths);
        }
    }
    *lpcf->lpLogFont = lf;
    lpcf->iPointSize = tenths;
    // Bold starts at FW_BOLD, so a weight of 600 still counts as regular.
    lpcf->nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE)
                                        | (lf.lfItalic ? ITALIC_FONTTYPE : 0));
    // Without CF_EFFECTS the caller did not ask for these two attributes, so they are removed from
    // the result whatever the dialog returned.
    if (!(lpcf->Flags & CF_EFFECTS)) {
        lpcf->lpLogFont->lfUnderline = 0;
        lpcf->lpLogFont->lfStrikeOut = 0;
    }
    return TRUE;
}

VN_CHOOSEFONT_ANSWER VnSetChooseFontAnswer(VN_CHOOSEFONT_ANSWER pfnAnswer) { return g_fontAnswer.exchange(pfnAnswer); }
