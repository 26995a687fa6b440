/*
 * Holds the fixed data from which the toolbars are built, with the small adapter classes that let
 * the program's own controls sit on a bar. A bar lists command ids; a command that also has a row
 * in the definitions gets that row's button class, and a control's class points to a factory that
 * makes the window object. The object's CreateWnd then receives the same row back and takes its
 * command id and window style from it. The picture table is separate and joined to the rest by
 * command id alone.
 */
#include "app/ToolBarTables.h"

#include "dialogs/PageSizeComboBox.h"
#include "dialogs/controls/FontFaceToolbarCombo.h"
#include "dialogs/controls/FontSizeToolbarCombo.h"
#include "dialogs/controls/ZoomToolbarCombo.h"
#include "studio/BrushPreviewWnd.h"
#include "studio/colour/ColourToolbarFlyout.h"
#include "studio/lines/LineStyleComboBox.h"

#include <QUI/ToolBarControls.h>
#include <afxbars.h>

#include <afxext.h>
#include <afxres.h>

#include <iterator>

namespace {

// The program's toolbar combo boxes as the manager makes them.
template <class Combo>
class CTableCombo : public Combo
{
public:
    // Passes the row's command id and style on to the combo's own CreateButton. The "this->" is
    // needed because the base class is a template parameter: without it the compiler would not
    // look for the name there.
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override
    {
        return this->CreateButton(pToolBar, definition.commandId, rect, definition.WindowStyle());
    }
};

// The toolbar's face box shows each face in itself.
class CTableFontFaceCombo : public CFontFaceToolbarCombo
{
public:
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override
    {
        if (!CreateButton(pToolBar, definition.commandId, rect, definition.WindowStyle()))
            return FALSE;
        // Set only once the box has been created; when creation fails the method has already
        // returned FALSE and the preview setting is left alone.
        SetShowPreview(true);
        return TRUE;
    }
};

// Joins two bases: the preview window, which does the drawing, and the interface through which the
// toolbar manager handles a control. The manager's three-argument CreateWnd is translated here
// into the preview's own four-argument one.
class CTableBrushPreview : public CBrushPreviewWnd, public QUIToolBarButtonWnd
{
public:
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override
    {
        SetButton(pToolBar, definition.commandId);
        // The base is named because this class's CreateWnd hides the one it inherits. The command
        // id also serves as the window's child id.
        return CBrushPreviewWnd::CreateWnd(pToolBar, definition.WindowStyle(), CRect(rect), definition.commandId);
    }
};

// The factory behind the control classes below: a plain function for each type, so that its
// address can be stored in a table. T needs a default constructor and must derive from
// QUIToolBarButtonWnd. Nothing here keeps the new object, so it belongs to the caller.
template <class T>
QUIToolBarButtonWnd* Make()
{
    return new T;
}

const QUIButtonClass kZoomComboClass { "ZoomToolbarCombo", QUIButtonClass::Control,
                                       &Make<CTableCombo<ZoomToolbarCombo>> };
const QUIButtonClass kFontSizeComboClass { "CFontSizeToolbarCombo", QUIButtonClass::Control,
                                           &Make<CTableCombo<CFontSizeToolbarCombo>> };
const QUIButtonClass kBrushPreviewClass { "CBrushPreviewWnd", QUIButtonClass::Control, &Make<CTableBrushPreview> };
const QUIButtonClass kFontFaceComboClass { "CFontFaceToolbarCombo", QUIButtonClass::Control,
                                           &Make<CTableFontFaceCombo> };
// The page-size box and the colour flyout go to the factory without an adapter, since they are
// toolbar button windows themselves.
const QUIButtonClass kPageSizeComboClass { "CPageSizeComboBox", QUIButtonClass::Control, &Make<CPageSizeComboBox> };
const QUIButtonClass kColourFlyoutClass { "CColourToolbarFlyout", QUIButtonClass::Control,
                                          &Make<CColourToolbarFlyout> };

// The commands of each bar from its start to its end. A separator takes a place in the array and
// is counted like a command: the context bar's five entries are four commands and one separator.
// Because the lengths are taken from the arrays, an entry can be added or removed here without
// touching a number elsewhere.
const UINT kStandardButtons[] = { 57600, 57601, 57603, 0, 57607, 57609, 0, 57635, 57634, 57637, 0, 33148, 33382,
                                  33383, 0, 57643, 57644, 0, 32835, 32836, 32840, 0, 32793, 32794, 0, 32802, 32819,
                                  1540, 0, 33170, 33171, 33172 };
const UINT kDrawingButtons[] = { 32786, 32799, 32803, 0, 1362, 1749, 1364, 32977, 0, 32801, 32875, 32978, 0,
                                 1080, 1081, 0, 1485, 1867, 1866, 0, 1082, 1548, 0, 1549, 1557 };
const UINT kAnimationButtons[] = { 33227, 33228, 33229, 1077, 1076, 1078, 33230, 1079, 33208 };
const UINT kViewButtons[] = { 32356, 32784, 32349, 0, 32787, 1313, 0, 32352, 32783, 32994 };
const UINT kContextButtons[] = { 57605, 0, 2010, 2012, 32974 };
const UINT kWebButtons[] = { 1318, 0, 1860, 1862, 1864, 0, 2235 };

// The window styles of the definitions' controls.
constexpr DWORD kDropDown = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_HASSTRINGS | CBS_DROPDOWN;
// A list allows choosing only, where a drop-down also has an edit field to type in. The two kinds
// are values of one field and not separate bits, so a new style has to start from the right one;
// adding the other kind to it would not switch it cleanly.
constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_HASSTRINGS | CBS_DROPDOWNLIST;
// Differs from kList only by the missing CBS_HASSTRINGS, which matters for owner-drawn boxes; an
// ordinary box keeps its strings in either case.
constexpr DWORD kPlainList = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kSortedList = kList | CBS_SORT;
// Owner-drawn with a height of its own for each item. CBS_HASSTRINGS, inherited from kList, makes
// the box keep the item texts although it does not draw them.
constexpr DWORD kDrawnList = kList | CBS_OWNERDRAWVARIABLE;
// Owner-drawn with one height for the items, and with an edit field, so a value that is not in the
// list can be typed.
constexpr DWORD kDrawnDropDown = kDropDown | CBS_OWNERDRAWFIXED;
// CBS_DISABLENOSCROLL shows the scroll bar greyed when the list is short, instead of hiding it.
constexpr DWORD kTabList = kList | WS_TABSTOP | CBS_DISABLENOSCROLL;
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
constexpr DWORD kTabEdit = kEdit | WS_TABSTOP;
constexpr DWORD kRightEdit = kEdit | ES_RIGHT;
// Without SS_NOTIFY a static control would not tell its parent about clicks.
constexpr DWORD kNotifyStatic = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr DWORD kCentredStatic = WS_CHILD | WS_VISIBLE | SS_CENTER;

// Accepts real arrays only. A pointer does not compile, so a count can never come from a pointer's
// size by mistake. The result is an int because CDefaultToolBar stores its count as one.
template <size_t N>
constexpr int Count(const UINT (&)[N])
{
    return static_cast<int>(N);
}

} // namespace

// One row for each command that needs more than a plain button: the button class, the command id,
// its button style bits and the numbers that class reads. The meaning of the numbers depends on
// the class; in rows that make a window the sixth is the window style, given by one of the
// constants above. The rows hold addresses of button classes, some of which live in other files,
// so building the table does not need those to be initialised first. New rows go before the null
// row, which must stay last.
const QUIButtonDefinition g_buttonDefinitions[] = {
    { &QUITwoPartFlyoutButtonClass, 32977, 0x980, { 477, 3 } },
    { &QUITwoPartFlyoutButtonClass, 32801, 0x980, { 1376, 7 } },
    { &QUITwoPartFlyoutButtonClass, 1319, 0x980, { 483, 3 } },
    { &QUITwoPartButtonClass, 33382, 0x900, {} },
    { &QUITwoPartButtonClass, 57643, 0x900, {} },
    { &QUITwoPartButtonClass, 57644, 0x900, {} },
    { &QUIToolBarButtonClass, 1351, 0x80000, {} },
    { &QUIToolBarButtonClass, 1360, 0x80000, {} },
    { &kZoomComboClass, 32784, 0x2000, { 0, 0, 60, 200, QUIWindowComboBox, kDropDown } },
    { &QUITwoPartButtonClass, 1540, 0x900, {} },
    { &QUIToolBarButtonClass, 57605, 0xC00, {} },
    { &QUIToolBarButtonClass, 1555, 0xC00, {} },
    { &QUIToolBarButtonClass, 2010, 0xC00, {} },
    { &QUIToolBarButtonClass, 2012, 0xC00, {} },
    { &QUIToolBarButtonClass, 32974, 0xC00, {} },
    { &kPageSizeComboClass, 1993, 0x2000, { 0, 0, 150, 200, QUIWindowFlatComboBox, kSortedList } },
    { &QUIToolBarUnitComboBoxClass, 183, 0x2000, { 0, 0, 60, 200, QUIWindowComboBox, kDropDown } },
    { &CLineStyleComboBox::ButtonClass, 184, 0x2000, { 0, 0, 60, 200, QUIWindowComboBox, kDrawnList } },
    { &CLineStyleComboBox::ButtonClass, 1747, 0x2000, { 0, 0, 60, 200, QUIWindowComboBox, kDrawnList } },
    { &CLineStyleComboBox::ButtonClass, 1748, 0x2000, { 0, 0, 60, 200, QUIWindowComboBox, kDrawnList } },
    { &kFontFaceComboClass, 1576, 0x2000, { 0, 0, 175, 400, QUIWindowComboBox, kDrawnDropDown } },
    { &kFontSizeComboClass, 1577, 0x2000, { 0, 0, 60, 200, QUIWindowComboBox, kDrawnDropDown } },
    { &QUIToolbarButtonSpinEditSliderClass, 1487, 0x2440, { 5, 4, 66, 20, 0, kTabEdit, 0, 0, 100, 12 } },
    { &QUIToolBarButtonClass, 1752, 0xC00, {} },
    { &kBrushPreviewClass, 1872, 0x2440, { 0, 0, 100, 25, QUIWindowStatic, kNotifyStatic } },
    { &QUIToolbarButtonSpinEditSliderClass, 1879, 0x2440, { 0, 0, 85, 21, 0, kRightEdit, 0, 0, 1024000, 3 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1877, 0x2440, { 0, 0, 70, 21, 0, kRightEdit } },
    { &QUIToolbarButtonSpinEditSliderClass, 1881, 0x2440, { 0, 0, 70, 21, 0, kRightEdit } },
    { &QUIToolBarButtonClass, 1928, 0xC00, {} },
    { &QUIToolBarComboBoxClass, 1617, 0x2000, { 0, 0, 175, 400, QUIWindowComboBox, kTabList } },
    { &QUIToolBarButtonClass, 33031, 0xC00, {} },
    { &QUIToolBarButtonClass, 1837, 0xC00, {} },
    { &QUIToolBarButtonClass, 1838, 0xC00, {} },
    { &kColourFlyoutClass, 1839, 0xD00, { 0, 6 } },
    { &kColourFlyoutClass, 1845, 0xD00, { 0, 6 } },
    { &kColourFlyoutClass, 1841, 0xD00, { 0, 6 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1842, 0x2440, { 5, 4, 66, 20, 0, kTabEdit, 0, 1, 100, 12 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1743, 0x2440, { 5, 4, 66, 20, 0, kTabEdit, 0, 0, 1000, 12 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1744, 0x2440, { 5, 4, 66, 20, 0, kTabEdit, 0, 64, 1024, 12 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1325, 0x2440, { 5, 4, 66, 20, 0, kTabEdit, 0, 0, 10, 12 } },
    { &QUIToolBarComboBoxClass, 1326, 0x2000, { 0, 0, 200, 400, QUIWindowComboBox, kPlainList } },
    { &QUIToolBarButtonClass, 1517, 0xC00, {} },
    { &QUIToolBarButtonClass, 1518, 0xC00, {} },
    { &QUIToolBarButtonClass, 33080, 0xC00, {} },
    { &QUIToolBarButtonClass, 1849, 0xC00, {} },
    { &QUIToolBarButtonClass, 1851, 0xC00, {} },
    { &QUIToolbarButtonSpinEditSliderClass, 1846, 0x2440, { 5, 4, 66, 20, 0, kTabEdit, 0, 0, 100, 9 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1847, 0x2440, { 5, 4, 66, 20, 0, kTabEdit, 0, 0, 100, 9 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1848, 0x2440, { 5, 4, 66, 20, 0, kTabEdit, 0, 0, 100, 9 } },
    { &QUIToolBarComboBoxClass, 1614, 0x2000, { 0, 0, 100, 200, QUIWindowComboBox, kList } },
    { &QUIToolbarButtonSpinEditSliderClass, 1584, 0x2440, { 5, 4, 66, 20, 0, kEdit, 0, 0, 100, 9 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1612, 0x2440, { 5, 4, 66, 20, 0, kEdit, 0, 0, 200000, 3 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1613, 0x2440, { 5, 4, 66, 20, 0, kEdit, 0, 0, 100, 9 } },
    { &QUIToolbarButtonSpinEditSliderClass, 1615, 0x2440, { 5, 4, 66, 20, 0, kEdit, 0, 0, 100, 9 } },
    { &QUIToolBarButtonClass, 1804, 0xC00, {} },
    { &QUIToolBarButtonClass, 8061, 0xC00, {} },
    { &QUIToolBarButtonClass, 8064, 0xC00, {} },
    { &QUIToolBarButtonClass, 1199, 0xC00, {} },
    { &QUIToolBarButtonClass, 1802, 0xC00, {} },
    { &QUIToolBarComboBoxClass, 2032, 0x2440, { 0, 0, 100, 200, QUIWindowComboBox, kList } },
    { &QUIToolBarComboBoxClass, 2035, 0x2440, { 0, 0, 100, 200, QUIWindowComboBox, kList } },
    { &QUIToolBarComboBoxClass, 2036, 0x2440, { 0, 0, 100, 200, QUIWindowComboBox, kList } },
    { &QUIToolBarButtonClass, 32833, 0xC00, {} },
    { &QUIToolBarButtonClass, 1753, 0x800, {} },
    { &QUIToolBarButtonClass, 1754, 0x800, {} },
    { &QUIToolBarButtonClass, 1755, 0x800, {} },
    { &QUIToolBarButtonClass, 1756, 0x800, {} },
    { &QUIToolBarButtonClass, 1757, 0x800, {} },
    { &QUIToolBarButtonClass, 1758, 0x800, {} },
    { &QUIToolBarButtonClass, 1759, 0x800, {} },
    { &QUIToolBarButtonClass, 1760, 0x800, {} },
    { &QUITwoPartFlyoutButtonClass, 1176, 0xD80, { 494, 7, 1867 } },
    { &QUITwoPartFlyoutButtonClass, 33068, 0x980, { 496, 4 } },
    { &QUIToolBarButtonClass, 32848, 0xC00, {} },
    { &QUITwoPartFlyoutButtonClass, 1868, 0xD80, { 509, 7, 1866 } },
    { &QUIToolBarButtonClass, 1535, 0xC00, {} },
    { &QUIToolBarButtonClass, 8080, 0xC00, {} },
    { &QUIToolBarButtonClass, 2047, 0x400, {} },
    { &QUIToolBarComboBoxClass, 187, 0x2000, { 0, 0, 105, 500, QUIWindowComboBox, kList } },
    { &QUIToolBarButtonStaticClass, 1794, 0x2000, { 0, 0, 0, 20, QUIWindowStatic, kCentredStatic } },
    { &QUIToolBarButtonStaticClass, 1795, 0x2000, { 0, 0, 0, 20, QUIWindowStatic, kCentredStatic } },
    { &QUIToolBarButtonStaticClass, 1796, 0x2000, { 0, 0, 0, 20, QUIWindowStatic, kCentredStatic } },
    { &QUIToolBarButtonStaticClass, 1797, 0x2000, { 0, 0, 0, 20, QUIWindowStatic, kCentredStatic } },
    { &QUIToolbarButtonSpinEditSliderClass, 1798, 0x2000, { 5, 4, 75, 20, 0, kEdit } },
    { &QUIToolbarButtonSpinEditSliderClass, 1799, 0x2000, { 5, 4, 75, 20, 0, kEdit } },
    { &QUIToolbarButtonSpinEditSliderClass, 1800, 0x2000, { 5, 4, 75, 20, 0, kEdit } },
    { &QUIToolbarButtonSpinEditSliderClass, 1801, 0x2000, { 5, 4, 75, 20, 0, kEdit } },
    { nullptr, 0, 0, {} },
};

int GetButtonDefinitionCount()
{
    // The closing null row is left out, so the count is that of the usable rows; it holds only
    // while there is exactly one such row and it comes last.
    return static_cast<int>(std::size(g_buttonDefinitions)) - 1;
}

// Pairs of a command id and a picture id. Commands may share a picture: 1364, 1199 and 1928 all
// show 657. Commands that are on none of the default bars have pairs here too, such as 57604, so a
// pair is not unused just because no bar above names its command.
const QUICommandBitmap g_commandPictures[] = {
    { 57600, 584 }, { 57601, 585 }, { 57603, 586 }, { 57604, 588 }, { 57607, 591 }, { 57609, 592 }, { 57605, 652 },
    { 1787, 654 }, { 1786, 655 }, { 1555, 656 }, { 57635, 590 }, { 57634, 589 }, { 57637, 587 }, { 57643, 595 },
    { 57644, 594 }, { 1199, 657 }, { 1928, 657 }, { 33382, 719 }, { 33383, 720 }, { 32835, 597 }, { 32836, 596 },
    { 32840, 598 }, { 32794, 745 }, { 32793, 744 }, { 32795, 600 }, { 32796, 601 }, { 1362, 605 }, { 1364, 657 },
    { 1363, 606 }, { 1749, 556 }, { 1856, 699 }, { 1315, 698 }, { 1365, 703 }, { 1366, 702 }, { 1367, 701 },
    { 1368, 700 }, { 1369, 696 }, { 1370, 694 }, { 1371, 695 }, { 1372, 758 }, { 32875, 607 }, { 1080, 608 },
    { 1081, 609 }, { 1485, 611 }, { 32787, 647 }, { 1313, 651 }, { 1867, 718 }, { 1866, 722 }, { 32994, 747 },
    { 32978, 610 }, { 1620, 614 }, { 1619, 613 }, { 1618, 619 }, { 1804, 667 }, { 8063, 664 }, { 8062, 663 },
    { 8060, 660 }, { 8059, 659 }, { 8061, 633 }, { 8066, 668 }, { 8079, 661 }, { 8067, 658 }, { 8064, 666 },
    { 8026, 665 }, { 8024, 662 }, { 8025, 683 }, { 32891, 612 }, { 32892, 616 }, { 32890, 615 }, { 32896, 614 },
    { 32893, 618 }, { 32894, 613 }, { 32895, 617 }, { 1606, 619 }, { 1321, 618 }, { 1322, 613 }, { 1323, 617 },
    { 1331, 620 }, { 1332, 615 }, { 1330, 622 }, { 1336, 621 }, { 32356, 648 }, { 32349, 649 }, { 32352, 646 },
    { 32783, 650 }, { 32974, 653 }, { 2010, 760 }, { 2012, 759 }, { 1752, 721 }, { 32902, 625 }, { 32901, 624 },
    { 179, 623 }, { 1580, 629 }, { 1581, 627 }, { 1582, 626 }, { 1583, 628 }, { 1802, 595 }, { 33031, 684 },
    { 33080, 689 }, { 1837, 686 }, { 1838, 685 }, { 1849, 686 }, { 1851, 685 }, { 1517, 705 }, { 1518, 704 },
    { 1338, 695 }, { 1341, 694 }, { 1340, 696 }, { 1339, 697 }, { 32833, 714 }, { 1753, 706 }, { 1754, 709 },
    { 1755, 712 }, { 1756, 713 }, { 1757, 710 }, { 1758, 707 }, { 1759, 711 }, { 1760, 708 }, { 1860, 715 },
    { 1862, 716 }, { 1864, 717 }, { 2235, 765 }, { 32848, 718 }, { 1535, 722 }, { 1549, 731 }, { 1557, 730 },
    { 8080, 730 }, { 33227, 751 }, { 33228, 748 }, { 33229, 753 }, { 1077, 750 }, { 1076, 756 }, { 1078, 757 },
    { 33230, 755 }, { 1079, 749 }, { 33208, 754 },
};

int GetCommandPictureCount()
{
    // Unlike the definitions, this table has no closing row, so nothing is subtracted.
    return static_cast<int>(std::size(g_commandPictures));
}

// The size is part of the declaration in the header, so a fifth strip means changing both places.
const UINT g_toolBarStrips[4] = { 128, 410, 414, 523 };

// The dock styles are sums of CBRS_ALIGN_ values: 61440 is 0xF000, all four sides, and 40960 is
// 0xA000, top and bottom only, for the context bar. The dock bars are 59419 for the top, 59420 for
// the left and 59422 for the bottom. The view bar thus starts at the top beside the standard bar,
// and the web bar shares the left side with the drawing bar. Both bars named as neighbours stand
// in earlier rows; keep it so when rows are moved.
const CDefaultToolBar g_defaultToolBars[6] = {
    { kStandardToolBar, 698, Count(kStandardButtons), kStandardButtons, 61440, 59419, 0, { 1, 1, 1, 0 } },
    { kDrawingToolBar, 699, Count(kDrawingButtons), kDrawingButtons, 61440, 59420, 0, { 1, 1, 1, 0 } },
    { kAnimationToolBar, 164, Count(kAnimationButtons), kAnimationButtons, 61440, 59422, 0, { 1, 0, 1, 0 } },
    { kViewToolBar, 1703, Count(kViewButtons), kViewButtons, 61440, 59419, kStandardToolBar, { 1, 1, 1, 0 } },
    { kContextToolBar, 1513, Count(kContextButtons), kContextButtons, 40960, 59419, 0, { 1, 1, 0, 1 } },
    { kWebToolBar, 2040, Count(kWebButtons), kWebButtons, 61440, 59420, kDrawingToolBar, { 1, 0, 0, 0 } },
};

// Turns a dock bar's id, as stored in the table, into the matching alignment flag: 59420 gives
// CBRS_ALIGN_LEFT. The top is the default, so an id that is no dock bar's gives the top as well.
DWORD DockBarSide(UINT dockBar)
{
    switch (dockBar) {
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    default: return CBRS_ALIGN_TOP;
    }
}
