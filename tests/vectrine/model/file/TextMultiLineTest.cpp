// A multi-line edit shows carriage return and line feed between lines and
// saves the text back with line feeds alone.
#include "model/file/TextMultiLine.h"

#include <TestSupport/PrintCString.h>

#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

// A window whose data exchange ties the member to the child control with id 10. UpdateData calls
// DoDataExchange in both directions.
class CCommentsForm : public CWnd
{
public:
    CString m_strComments { L"first\nsecond" };
    void DoDataExchange(CDataExchange* pDX) override { DDX_TextMultiLine(pDX, 10, m_strComments); }
};

} // namespace

TEST(TextMultiLine, ControlShowsLineBreaksAndTextKeepsLineFeeds)
{
    CCommentsForm form;
    // The exchange finds its control by id, so a real parent window and a real edit control are
    // needed. The form is not made visible.
    ASSERT_TRUE(form.CreateEx(0, AfxRegisterWndClass(0), L"Form", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 150, 60, form.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(10)), nullptr, nullptr));
    ASSERT_TRUE(form.UpdateData(FALSE));
    CString text;
    form.GetDlgItemText(10, text);
    EXPECT_EQ(text, L"first\r\nsecond");

    // The way back: each of the two line breaks must lose its carriage return.
    form.SetDlgItemText(10, L"one\r\ntwo\r\nthree");
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_strComments, L"one\ntwo\nthree");
    form.DestroyWindow();
}
