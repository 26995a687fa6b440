// Command targets, message maps and CCmdUI.
//
// A message map entry holds a small function made by its ON_ macro that
// unpacks the message's parameters and calls the handler with its own
// signature, so handlers are type-checked where the map is written and no
// member-function pointer is ever cast to another type. Handlers are named
// as pointers to members: ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew).
#pragma once
#include <afx.h>

// Names are enough here: the macros that call CWnd, CDC or CMenu members expand where a map is
// written, and that source file needs the full classes.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;
class CFrameWnd;
class CView;
class CWinThread;
class CWinApp;
class CDC;

// What a map entry's function gets: the message and, for commands and
// notifications, the routing parameters. It sets lResult when it handles.
struct AFX_MSGCALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;              // commands and notifications: the control or command id
    int nCode;             // CN_COMMAND, CN_UPDATE_COMMAND_UI or a notification code
    void *pExtra;          // CCmdUI* for update handlers, AFX_NOTIFY* for notifications
    // The command and notification thunks leave this field alone, so a caller that reads it
    // afterwards has to give it a value first. A notification's result goes through AFX_NOTIFY
    // instead.
    LRESULT lResult;
};

// Returns TRUE when the message was handled. The thunks capture nothing, which is what lets a
// lambda convert to this plain function pointer.
typedef BOOL (*AFX_PMSGCALL)(CCmdTarget *pTarget, AFX_MSGCALL &call);

// One row of a map. Rows are constant data in a static array, and a scan stops at the row whose
// pfn is null.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;         // the message, 0xC000 for a registered one
    UINT nCode;            // control code or WM_NOTIFY code
    UINT nID;              // control id (or 0 for windows messages)
    // The range includes both ends. An entry for a single id stores that id in both fields, so one
    // comparison serves both cases.
    UINT nLastID;          // used for entries specifying a range of control ids
    // A registered message's number is known only at run time, so the row keeps the address of the
    // variable that holds it. Check nMessage for 0xC000 before reading this field, since it is
    // either a small kind value or a pointer.
    UINT_PTR nSig;         // entry kind (AfxSig_), or the address of a registered message's id
    AFX_PMSGCALL pfn;      // calls the handler; null ends the map
};

struct AFX_MSGMAP {
    // Leads to the base class's map, so a search can go on upward after this class's own entries.
    // It is a function and not a map pointer, so building one map does not depend on the base's
    // map being built already.
    const AFX_MSGMAP *(PASCAL *pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY *lpEntries;
};

// Entry kinds that routing needs to tell apart.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_msg,            // a window message
    AfxSig_cmd,            // a command or control notification
    // FALSE from such a handler counts as not handled, which lets the routing go on. A plain
    // AfxSig_cmd thunk returns TRUE whatever its handler did.
    AfxSig_cmdEx,          // the handler answers whether it handled
    AfxSig_cmdUI,          // an update handler
    AfxSig_notify,         // WM_NOTIFY
    AfxSig_notifyEx,
    AfxSig_thread,         // a thread message
};

// Command codes of OnCmdMsg.
#define CN_COMMAND 0
// Control codes are cut to 16 bits in the map macros, so they never reach these values from
// 0xFFFFFFFC to 0xFFFFFFFF. Held in the int nCode of a call, this one is -1 and converts back to
// the same UINT.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_EVENT ((UINT)(-2))
#define CN_OLECOMMAND ((UINT)(-3))
#define CN_OLE_UNREGISTER ((UINT)(-4))

// The notification passed as pExtra with WM_NOTIFY routing.
struct AFX_NOTIFY {
    // The handler writes its answer through this pointer, as its thunk returns nothing but the
    // handled flag.
    LRESULT *pResult;
    NMHDR *pNMHDR;
};

// Filled by OnCmdMsg when asked whether a handler exists (without calling it).
struct AFX_CMDHANDLERINFO {
    // The object that would handle the command, which need not be the one first asked, since
    // routing can pass through several targets.
    CCmdTarget *pTarget;
    const AFX_MSGMAP_ENTRY *pEntry;
};

// Reflected messages reach the child that sent them.
#define WM_REFLECT_BASE 0xBC00

#define afx_msg

// Base of the classes that can own a message map. A class takes part by declaring
// DECLARE_MESSAGE_MAP and writing its entries between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Routes a command (nCode CN_COMMAND or CN_UPDATE_COMMAND_UI, or
    // MAKELONG(code, WM_NOTIFY / WM_COMMAND) for control notifications).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // The entry of this object's maps for a message, or null.
    static const AFX_MSGMAP_ENTRY *PASCAL FindMessageEntry(const AFX_MSGMAP_ENTRY *lpEntry, UINT nMsg, UINT nCode,
                                                           UINT nID);

protected:
    // The static function names one class's map and the virtual one finds the map of the object's
    // real class. A search starts with the virtual function and climbs through the static ones;
    // climbing through the virtual one would return the derived map again.
    static const AFX_MSGMAP *PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP *GetMessageMap() const;
};

// Calls an entry's handler for a command or notification; for update
// handlers, TRUE unless the handler asked to continue routing.
BOOL AFXAPI AfxDispatchCmdMsg(CCmdTarget *pTarget, const AFX_MSGMAP_ENTRY *pEntry, UINT nID, int nCode,
                              void *pExtra);

// State passed to update handlers: the item (menu item, tool bar button,
// status pane) a command's state is shown on.
class CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    // The setters are virtual so that one update handler can serve a menu item, a tool bar button
    // or a status pane without knowing which it has.
    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // Lets the next target in the route update the item too.
    void ContinueRouting();

    // Asks pTarget's route to update; with bDisableIfNoHndler, an item with
    // no command handler anywhere on the route is disabled.
    BOOL DoUpdate(CCmdTarget *pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID;
    UINT m_nIndex;
    CMenu *m_pMenu;
    CMenu *m_pSubMenu;
    CMenu *m_pParentMenu;
    CWnd *m_pOther;
    BOOL m_bEnableChanged;
    // An update entry's thunk returns TRUE in all cases, so this flag is how a handler's wish to
    // pass the item on gets back to the dispatcher.
    BOOL m_bContinueRouting;
    UINT m_nIndexMax;
};

// ---------------------------------------------------------------------------
// Declaring and writing message maps

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP *PASCAL GetThisMessageMap(); \
    const AFX_MSGMAP *GetMessageMap() const override;

// For class templates with one type parameter. The typedefs give the entries the same ThisClass
// and TheBaseClass names as in an ordinary map, so the same ON_ macros work in both.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass) \
    template <typename type_name> \
    const AFX_MSGMAP *theClass<type_name>::GetMessageMap() const { return GetThisMessageMap(); } \
    template <typename type_name> \
    const AFX_MSGMAP *PASCAL theClass<type_name>::GetThisMessageMap() \
    { \
        typedef theClass<type_name> ThisClass; \
        typedef baseClass TheBaseClass; \
        static_assert(sizeof(ThisClass) > 0); \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Opens a function and an array that END_MESSAGE_MAP closes, so only ON_ entries belong between
// the two. The thunks are lambdas inside a member function and may therefore call protected
// handlers. A protected handler inherited from a base must be named through this class, as
// &CMyWnd::OnFoo, because the language refuses &CBase::OnFoo here.
#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP *theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP *PASCAL theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        static_assert(sizeof(ThisClass) > 0); \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the row with the null pfn that ends a scan, then links the map to the base's function
// without calling it. Both objects are static, so pointers to the map and its entries stay valid
// after the return.
#define END_MESSAGE_MAP() \
            { 0, 0, 0, 0, AfxSig_end, nullptr } \
        }; \
        static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] }; \
        return &messageMap; \
    }

// The handler call for an entry: p is the target, c the AFX_MSGCALL.
#define AFX_MSG_THUNK(body) \
    [](CCmdTarget *p_, AFX_MSGCALL &c_) -> BOOL { \
        ThisClass *t_ = static_cast<ThisClass *>(p_); \
        (void)t_; \
        (void)c_; \
        body; \
    }
// The zero code and ids are unused for window messages, which are matched by number. The thunk
// casts its target to ThisClass unchecked, so an entry must be called with an object of the class
// whose map holds it.
#define AFX_MSG_ENTRY(msg, body) { (UINT)(msg), 0, 0, 0, AfxSig_msg, AFX_MSG_THUNK(body) }
// Expands to two statements and so fits only as a thunk body. The C-style cast takes integers and
// handles alike, for example the brush from OnCtlColor.
#define AFX_RESULT(expr) c_.lResult = (LRESULT)(expr); return TRUE
// For handlers that return void: the message counts as handled with result 0, so a handler that
// wants default processing has to ask for it itself.
#define AFX_CALL(expr) expr; c_.lResult = 0; return TRUE

// Commands and update handlers.
#define ON_COMMAND(id, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmd, AFX_MSG_THUNK((t_->*(memberFxn))(); return TRUE) },
// The handler gets the id and its return value decides: FALSE leaves the command unhandled, so
// other targets can have it.
#define ON_COMMAND_EX(id, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmdEx, AFX_MSG_THUNK(return (t_->*(memberFxn))(c_.nID)) },
// Both ends belong to the range, and the handler gets the id because it could not tell otherwise
// which command was chosen.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_cmd, AFX_MSG_THUNK((t_->*(memberFxn))(c_.nID); return TRUE) },
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_cmdEx, AFX_MSG_THUNK(return (t_->*(memberFxn))(c_.nID)) },
// Differs from the ON_COMMAND entry of the same id in nCode, so the two can stand in one map in
// either order. The cast is unchecked, so pExtra must really hold a CCmdUI pointer.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    { WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdUI, \
      AFX_MSG_THUNK((t_->*(memberFxn))(static_cast<CCmdUI *>(c_.pExtra)); return TRUE) },
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    { WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdUI, \
      AFX_MSG_THUNK((t_->*(memberFxn))(static_cast<CCmdUI *>(c_.pExtra)); return TRUE) },
// A code of 0, such as BN_CLICKED, gives exactly the row that ON_COMMAND makes, so for button
// clicks the two macros are interchangeable.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    { WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_cmd, AFX_MSG_THUNK((t_->*(memberFxn))(); return TRUE) },
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    { WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_cmd, \
      AFX_MSG_THUNK((t_->*(memberFxn))(c_.nID); return TRUE) },
// The base is added to keep a reflected message apart from one sent by the window's own children:
// 0x0111 + 0xBC00 = 0xBD11. The ids are 0 because the handler sits in the control that sent it.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    { WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_cmd, AFX_MSG_THUNK((t_->*(memberFxn))(); return TRUE) },
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    { WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_cmdEx, AFX_MSG_THUNK(return (t_->*(memberFxn))()) },

// WM_NOTIFY.
#define AFX_NOTIFY_ARGS static_cast<AFX_NOTIFY *>(c_.pExtra)->pNMHDR, static_cast<AFX_NOTIFY *>(c_.pExtra)->pResult
// The WORD cast matters because notification codes are negative: NM_CLICK is 0xFFFFFFFE, the same
// value as CN_EVENT, and becomes 0xFFFE. It also matches a code that was packed into half of a
// MAKELONG.
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    { WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify, \
      AFX_MSG_THUNK((t_->*(memberFxn))(AFX_NOTIFY_ARGS); return TRUE) },
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
    { WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_notify, \
      AFX_MSG_THUNK((t_->*(memberFxn))(c_.nID, AFX_NOTIFY_ARGS); return TRUE) },
// The handler gets the id as well as the notification, and by returning FALSE it lets the search
// for a handler continue.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
    { WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notifyEx, \
      AFX_MSG_THUNK(return (t_->*(memberFxn))(c_.nID, AFX_NOTIFY_ARGS)) },
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
    { WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_notifyEx, \
      AFX_MSG_THUNK(return (t_->*(memberFxn))(c_.nID, AFX_NOTIFY_ARGS)) },
// The message number becomes 0x004E + 0xBC00 = 0xBC4E, which stays below 0xC000, where registered
// messages begin.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    { WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_notify, \
      AFX_MSG_THUNK((t_->*(memberFxn))(AFX_NOTIFY_ARGS); return TRUE) },
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    { WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_notifyEx, \
      AFX_MSG_THUNK(return (t_->*(memberFxn))(AFX_NOTIFY_ARGS)) },

// Any message by number, registered messages and thread messages.
#define ON_MESSAGE(message, memberFxn) AFX_MSG_ENTRY(message, AFX_RESULT((t_->*(memberFxn))(c_.wParam, c_.lParam))),
// The variable must outlive the map, so it has to be a global or static, and RegisterWindowMessage
// must have filled it before a message can match. The cast also accepts a const variable.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    { 0xC000, 0, 0, 0, (UINT_PTR)(UINT *)(&nMessageVariable), \
      AFX_MSG_THUNK(AFX_RESULT((t_->*(memberFxn))(c_.wParam, c_.lParam))) },
// For messages posted to a thread and not to a window. Nobody waits for an answer, so the
// handler's return value is dropped and lResult is 0.
#define ON_THREAD_MESSAGE(message, memberFxn) \
    { (UINT)(message), 0, 0, 0, AfxSig_thread, AFX_MSG_THUNK(AFX_CALL((t_->*(memberFxn))(c_.wParam, c_.lParam))) },
// Here nSig holds the variable's address, so this row does not carry AfxSig_thread as an
// ON_THREAD_MESSAGE row does.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
    { 0xC000, 0, 0, 0, (UINT_PTR)(UINT *)(&nMessageVariable), \
      AFX_MSG_THUNK(AFX_CALL((t_->*(memberFxn))(c_.wParam, c_.lParam))) },

// The window messages, each unpacked as its handler takes it.
#define AFX_POINT_LPARAM CPoint(GET_X_LPARAM(c_.lParam), GET_Y_LPARAM(c_.lParam))
// The handler's value becomes the message result, and -1 makes window creation fail.
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, AFX_RESULT(t_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c_.lParam)))),
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, AFX_CALL(t_->OnDestroy())),
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, AFX_CALL(t_->OnNcDestroy())),
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, AFX_CALL(t_->OnClose())),
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, AFX_CALL(t_->OnSize((UINT)c_.wParam, (short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam)))),
// The short cast restores negative positions, as on a screen left of the primary one: -8 arrives
// as 0xFFF8, which LOWORD alone would read as 65528.
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, AFX_CALL(t_->OnMove((short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam)))),
// The pointer leads to the drag rectangle itself, so the handler adjusts the size by changing it
// in place.
#define ON_WM_SIZING() AFX_MSG_ENTRY(WM_SIZING, AFX_CALL(t_->OnSizing((UINT)c_.wParam, reinterpret_cast<LPRECT>(c_.lParam)))),
#define ON_WM_MOVING() AFX_MSG_ENTRY(WM_MOVING, AFX_CALL(t_->OnMoving((UINT)c_.wParam, reinterpret_cast<LPRECT>(c_.lParam)))),
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, AFX_CALL(t_->OnShowWindow((BOOL)c_.wParam, (UINT)c_.lParam))),
#define ON_WM_ACTIVATE() \
    AFX_MSG_ENTRY(WM_ACTIVATE, AFX_CALL(t_->OnActivate(LOWORD(c_.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), (BOOL)HIWORD(c_.wParam)))),
#define ON_WM_ACTIVATEAPP() AFX_MSG_ENTRY(WM_ACTIVATEAPP, AFX_CALL(t_->OnActivateApp((BOOL)c_.wParam, (DWORD)c_.lParam))),
// The result counts: when the window is being deactivated, FALSE prevents the change.
#define ON_WM_NCACTIVATE() AFX_MSG_ENTRY(WM_NCACTIVATE, AFX_RESULT(t_->OnNcActivate((BOOL)c_.wParam))),
#define ON_WM_MOUSEACTIVATE() \
    AFX_MSG_ENTRY(WM_MOUSEACTIVATE, AFX_RESULT(t_->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam)), LOWORD(c_.lParam), HIWORD(c_.lParam)))),
#define ON_WM_CHILDACTIVATE() AFX_MSG_ENTRY(WM_CHILDACTIVATE, AFX_CALL(t_->OnChildActivate())),
// Sent to an MDI child with the window gaining activation in lParam and the one losing it in
// wParam. The first argument is TRUE when this child is the one gaining it, and the two windows
// follow in that order.
#define ON_WM_MDIACTIVATE() \
    AFX_MSG_ENTRY(WM_MDIACTIVATE, AFX_CALL(t_->OnMDIActivate(reinterpret_cast<HWND>(c_.lParam) == t_->m_hWnd, \
        CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam))))),
// The argument is the window that lost the focus; in ON_WM_KILLFOCUS it is the one that receives
// it.
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, AFX_CALL(t_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam))))),
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, AFX_CALL(t_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam))))),
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, AFX_CALL(t_->OnEnable((BOOL)c_.wParam))),
// The handler must validate the window, normally through BeginPaint and EndPaint, or the system
// keeps sending WM_PAINT.
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, AFX_CALL(t_->OnPaint())),
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, AFX_CALL(t_->OnNcPaint())),
// A nonzero result tells the system that the background is done; zero leaves it marked for
// erasing.
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, AFX_RESULT(t_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam))))),
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, AFX_CALL(t_->OnTimer((UINT_PTR)c_.wParam))),
// Coordinates are signed because a captured mouse can leave the window: lParam 0x0014FFFB gives x
// = -5 and y = 20. The expansion ends in a comma, so the macros built on it add none.
#define AFX_MOUSE_ENTRY(msg, fxn) AFX_MSG_ENTRY(msg, AFX_CALL(t_->fxn((UINT)c_.wParam, AFX_POINT_LPARAM))),
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
// The distance is signed, so 0xFF88 in the high word means -120, one notch toward the user. The
// point is in screen coordinates, unlike that of the button messages.
#define ON_WM_MOUSEWHEEL() \
    AFX_MSG_ENTRY(WM_MOUSEWHEEL, AFX_RESULT(t_->OnMouseWheel(LOWORD(c_.wParam), (short)HIWORD(c_.wParam), AFX_POINT_LPARAM))),
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, AFX_CALL(t_->OnMouseLeave())),
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, AFX_CALL(t_->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam))))),
// TRUE ends the processing of the message, so a handler that set its own cursor returns it to keep
// the default from replacing it.
#define ON_WM_SETCURSOR() \
    AFX_MSG_ENTRY(WM_SETCURSOR, AFX_RESULT(t_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam)), LOWORD(c_.lParam), HIWORD(c_.lParam)))),
// Splits lParam into the repeat count and the flags. Bits 30 and 31 of lParam, the previous key
// state and the release mark, are bits 14 and 15 of the last argument.
#define AFX_KEY_ENTRY(msg, fxn) \
    AFX_MSG_ENTRY(msg, AFX_CALL(t_->fxn((UINT)c_.wParam, LOWORD(c_.lParam), HIWORD(c_.lParam)))),
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
#define ON_WM_GETMINMAXINFO() AFX_MSG_ENTRY(WM_GETMINMAXINFO, AFX_CALL(t_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO *>(c_.lParam)))),
// Sent before the change, so the handler can still alter the structure; by WM_WINDOWPOSCHANGED the
// move is over.
#define ON_WM_WINDOWPOSCHANGING() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, AFX_CALL(t_->OnWindowPosChanging(reinterpret_cast<WINDOWPOS *>(c_.lParam)))),
#define ON_WM_WINDOWPOSCHANGED() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, AFX_CALL(t_->OnWindowPosChanged(reinterpret_cast<WINDOWPOS *>(c_.lParam)))),
// The point is in screen coordinates and is (-1, -1) when the menu was asked for from the
// keyboard.
#define ON_WM_CONTEXTMENU() \
    AFX_MSG_ENTRY(WM_CONTEXTMENU, AFX_CALL(t_->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam)), AFX_POINT_LPARAM))),
// The position has 16 bits, so a handler with a larger range has to read it through GetScrollInfo.
// The window handle is null when the window's own scroll bar was used.
#define ON_WM_HSCROLL() \
    AFX_MSG_ENTRY(WM_HSCROLL, AFX_CALL(t_->OnHScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam), reinterpret_cast<CScrollBar *>(CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)))))),
#define ON_WM_VSCROLL() \
    AFX_MSG_ENTRY(WM_VSCROLL, AFX_CALL(t_->OnVScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam), reinterpret_cast<CScrollBar *>(CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)))))),
#define ON_WM_INITMENU() AFX_MSG_ENTRY(WM_INITMENU, AFX_CALL(t_->OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(c_.wParam))))),
#define ON_WM_INITMENUPOPUP() \
    AFX_MSG_ENTRY(WM_INITMENUPOPUP, AFX_CALL(t_->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c_.wParam)), LOWORD(c_.lParam), (BOOL)HIWORD(c_.lParam)))),
// Flags of 0xFFFF together with a null menu mean that the menu was closed. For an item that opens
// a submenu, the first argument is its index and not a command id.
#define ON_WM_MENUSELECT() \
    AFX_MSG_ENTRY(WM_MENUSELECT, AFX_CALL(t_->OnMenuSelect(LOWORD(c_.wParam), HIWORD(c_.wParam), reinterpret_cast<HMENU>(c_.lParam)))),
#define ON_WM_ENTERMENULOOP() AFX_MSG_ENTRY(WM_ENTERMENULOOP, AFX_CALL(t_->OnEnterMenuLoop((BOOL)c_.wParam))),
#define ON_WM_EXITMENULOOP() AFX_MSG_ENTRY(WM_EXITMENULOOP, AFX_CALL(t_->OnExitMenuLoop((BOOL)c_.wParam))),
// The handler owns the drop handle and has to release it with DragFinish.
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, AFX_CALL(t_->OnDropFiles(reinterpret_cast<HDROP>(c_.wParam)))),
#define ON_WM_COPYDATA() \
    AFX_MSG_ENTRY(WM_COPYDATA, AFX_RESULT(t_->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam)), reinterpret_cast<COPYDATASTRUCT *>(c_.lParam)))),
#define ON_WM_QUERYENDSESSION() AFX_MSG_ENTRY(WM_QUERYENDSESSION, AFX_RESULT(t_->OnQueryEndSession())),
#define ON_WM_ENDSESSION() AFX_MSG_ENTRY(WM_ENDSESSION, AFX_CALL(t_->OnEndSession((BOOL)c_.wParam))),
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, AFX_RESULT(t_->OnNcHitTest(AFX_POINT_LPARAM))),
// When the first argument is FALSE, lParam points to a plain RECT. It lies where rgrc[0] would be,
// so the handler may then touch nothing else in the structure.
#define ON_WM_NCCALCSIZE() \
    AFX_MSG_ENTRY(WM_NCCALCSIZE, AFX_CALL(t_->OnNcCalcSize((BOOL)c_.wParam, reinterpret_cast<NCCALCSIZE_PARAMS *>(c_.lParam)))),
#define ON_WM_NCLBUTTONDOWN() AFX_MSG_ENTRY(WM_NCLBUTTONDOWN, AFX_CALL(t_->OnNcLButtonDown((UINT)c_.wParam, AFX_POINT_LPARAM))),
// The system uses the low four bits of the command for itself, so a handler compares nID & 0xFFF0
// with the SC_ values.
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, AFX_CALL(t_->OnSysCommand((UINT)c_.wParam, c_.lParam))),
#define ON_WM_CANCELMODE() AFX_MSG_ENTRY(WM_CANCELMODE, AFX_CALL(t_->OnCancelMode())),
#define ON_WM_SETTINGCHANGE() AFX_MSG_ENTRY(WM_SETTINGCHANGE, AFX_CALL(t_->OnSettingChange((UINT)c_.wParam, reinterpret_cast<LPCTSTR>(c_.lParam)))),
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY(WM_SYSCOLORCHANGE, AFX_CALL(t_->OnSysColorChange())),
#define ON_WM_PARENTNOTIFY() AFX_MSG_ENTRY(WM_PARENTNOTIFY, AFX_CALL(t_->OnParentNotify((UINT)c_.wParam, c_.lParam))),
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, AFX_RESULT(t_->OnGetDlgCode())),
#define ON_WM_ENTERSIZEMOVE() AFX_MSG_ENTRY(WM_ENTERSIZEMOVE, AFX_CALL(t_->OnEnterSizeMove())),
#define ON_WM_EXITSIZEMOVE() AFX_MSG_ENTRY(WM_EXITSIZEMOVE, AFX_CALL(t_->OnExitSizeMove())),
#define ON_WM_ENTERIDLE() \
    AFX_MSG_ENTRY(WM_ENTERIDLE, AFX_CALL(t_->OnEnterIdle((UINT)c_.wParam, CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam))))),
// Makes six rows that share one handler and differ in the type code they pass. The returned brush
// becomes the message result, which the control uses for its background.
#define ON_WM_CTLCOLOR() \
    AFX_MSG_ENTRY(WM_CTLCOLORBTN, AFX_RESULT(t_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), CTLCOLOR_BTN))), \
    AFX_MSG_ENTRY(WM_CTLCOLOREDIT, AFX_RESULT(t_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), CTLCOLOR_EDIT))), \
    AFX_MSG_ENTRY(WM_CTLCOLORLISTBOX, AFX_RESULT(t_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), CTLCOLOR_LISTBOX))), \
    AFX_MSG_ENTRY(WM_CTLCOLORDLG, AFX_RESULT(t_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), CTLCOLOR_DLG))), \
    AFX_MSG_ENTRY(WM_CTLCOLORSTATIC, AFX_RESULT(t_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), CTLCOLOR_STATIC))), \
    AFX_MSG_ENTRY(WM_CTLCOLORSCROLLBAR, AFX_RESULT(t_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), CTLCOLOR_SCROLLBAR))),

// The codes follow the order of the messages, so a code is the message minus WM_CTLCOLORMSGBOX:
// 0x0138 - 0x0132 = 6 for a static control.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
