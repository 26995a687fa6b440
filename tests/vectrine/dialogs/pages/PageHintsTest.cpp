// PageHints editing a spread's hints: the note starts read-only and the
// View/Edit button switches it, Next wraps from the last hint to the first,
// and Delete Hint and Delete All end the dialog having removed the hint
// shown or the spread's every hint.
#include "../../commands/RunningProgram.h"

#include "dialogs/document/PageHintsDlg.h"
#include "model/document/PageHint.h"

#include <Vectrine/ShapeToolsRes.h>

#include <filesystem>

// Runs the page hints dialog modally on a list of hints held by the document's first spread, with
// a callback standing in for the user. Hints refills that list and returns it by reference, so the
// dialog works on the same object the test inspects afterwards. The static helpers read control
// state from inside the callback, which must be set before DoModal runs.
class PageHints : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_PAGE_HINTS }; }

    // The first spread's hints, with the notes.
    CPageHints& Hints(std::initializer_list<const wchar_t*> notes) const
    {
        CPageHints& hints = doc->GetSpread(0)->GetPageHints();
        // Emptying the list first lets one test call this repeatedly: each case starts from
        // exactly the notes given, whatever the last dialog deleted.
        hints.RemoveAll();
        for (const wchar_t* note : notes) {
            Kernel::CPtr<CPageHint> hint(new CPageHint);
            hint->SetText(note);
            hints.Add(hint.Get());
        }
        return hints;
    }

    static CString Text(CDialog& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return text;
    }

    // Shown once the dialog is (the answer runs before it is).
    static bool Shown(CDialog& dialog, int id) { return (dialog.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

    static bool ReadOnly(CDialog& dialog)
    {
        // The edit control keeps its read-only state as a style bit, so the current mode can be
        // read without typing into it.
        return (dialog.GetDlgItem(IDC_PAGE_HINT_NOTE)->GetStyle() & ES_READONLY) != 0;
    }
};

TEST_F(PageHints, EditingViewsFirstAndNextWrapsToTheFirstHint)
{
    CPageHints& hints = Hints({ L"one", L"two", L"three" });
    std::vector<CString> shown;
    CAnsweredDialog::SetAnswer(IDD_PAGE_HINTS, [&](CDialog& dialog) {
        EXPECT_EQ(Text(dialog, IDOK), CString(L"&Close"));
        EXPECT_FALSE(Shown(dialog, IDCANCEL));
        EXPECT_TRUE(Shown(dialog, IDC_PAGE_HINT_DELETE_ALL));
        EXPECT_TRUE(ReadOnly(dialog));
        EXPECT_EQ(Text(dialog, IDC_PAGE_HINT_VIEW), CString(L"&Edit Hint"));
        // BM_CLICK is sent, not posted, so the button's handler has finished before the next line
        // looks at the note.
        dialog.SendDlgItemMessage(IDC_PAGE_HINT_VIEW, BM_CLICK);
        EXPECT_FALSE(ReadOnly(dialog));
        EXPECT_EQ(Text(dialog, IDC_PAGE_HINT_VIEW), CString(L"&View Hint"));
        // Each note is recorded before the click that leaves it. Starting at index 1, the loop
        // records two, three, one, and the read after it catches the second "two".
        for (int i = 0; i < 3; ++i) {
            shown.push_back(Text(dialog, IDC_PAGE_HINT_NOTE));
            dialog.SendDlgItemMessage(IDC_PAGE_HINT_NEXT, BM_CLICK);
        }
        shown.push_back(Text(dialog, IDC_PAGE_HINT_NOTE));
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        dialog.ShowWindow(SW_SHOW);
        // Paints at once, without waiting for the message loop, so the saved picture has the drawn
        // controls.
        dialog.UpdateWindow();
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/page-hints.png")));
        return IDOK;
    });
    CPageHintsDlg dialog(view, 0, &hints, 1);
    dialog.DoModal();
    EXPECT_EQ(shown, (std::vector<CString> { L"two", L"three", L"one", L"two" }));

    // Making a new hint: no stepping or deleting, the note editable.
    CAnsweredDialog::SetAnswer(IDD_PAGE_HINTS, [&](CDialog& dialog) {
        EXPECT_FALSE(Shown(dialog, IDC_PAGE_HINT_NEXT));
        EXPECT_FALSE(Shown(dialog, IDC_PAGE_HINT_DELETE));
        EXPECT_FALSE(Shown(dialog, IDC_PAGE_HINT_DELETE_ALL));
        EXPECT_TRUE(Shown(dialog, IDCANCEL));
        EXPECT_FALSE(ReadOnly(dialog));
        return IDCANCEL;
    });
    // Index -1 with no hint list opens the dialog for a new hint.
    CPageHintsDlg creating(view, -1, nullptr, 0);
    creating.DoModal();
}

TEST_F(PageHints, DeleteHintAndDeleteAllEndTheDialogCancelled)
{
    struct Case {
        UINT button;
        int index;
        std::vector<CString> left;
    };
    // Index 1 removes a middle hint and index 2 the last one, where no later hint can take its
    // place.
    const Case cases[] = {
        { IDC_PAGE_HINT_DELETE, 1, { L"one", L"three" } },
        { IDC_PAGE_HINT_DELETE, 2, { L"one", L"two" } },
        { IDC_PAGE_HINT_DELETE_ALL, 0, {} },
    };
    for (const Case& c : cases) {
        CPageHints& hints = Hints({ L"one", L"two", L"three" });
        CAnsweredDialog::SetAnswer(IDD_PAGE_HINTS, [&](CDialog& dialog) {
            dialog.SendDlgItemMessage(c.button, BM_CLICK);
            return IDCANCEL;
        });
        CPageHintsDlg dialog(view, 0, &hints, c.index);
        dialog.DoModal();
        // The list has been altered even though the dialog was cancelled, and IsChanged reports
        // that.
        EXPECT_TRUE(dialog.IsChanged());
        std::vector<CString> left;
        for (int i = 0; i < hints.GetCount(); ++i)
            left.push_back(hints.GetAt(i)->GetText());
        EXPECT_EQ(left, c.left) << c.button << " at " << c.index;
    }
}
