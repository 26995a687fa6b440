// The database and label commands in the running program: the database goes
// through its dialog as text and comes back as fields and a record; a label
// is one undo step, and an unchanged one none.
#include "RunningProgram.h"

#include "Vectrine/DatabaseRes.h"
#include "dialogs/AnsweredDialog.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <Common/CmdStack.h>

namespace {

// Nothing here sends a database or label command before giving its dialog an answer. The answer
// runs inside the command, which is why the dialog's text can be checked as soon as Command
// returns.
class DatabaseCommands : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_EDIT_DATABASE, IDD_EDIT_LABEL }; }
};

} // namespace

TEST_F(DatabaseCommands, TheDatabaseIsEditedAsTextWithoutAnUndoStep)
{
    CField field;
    field.SetName(L"Name");
    field.SetDescriptor(L"Text,Name,");
    // Emptied first, so that the field and the record added next have index 0, which the checks
    // below rely on.
    doc->GetDatabase().Clear();
    doc->GetDatabase().AddField(field);
    CRecord record(1);
    record.SetAt(0, L"Ann");
    doc->GetDatabase().AddRecord(record);
    // Cleared after the setup, so that the modified flag checked below comes from the command and
    // not from filling the database here.
    doc->SetModifiedFlag(FALSE);
    EXPECT_TRUE(Enabled(ID_FILE_DATABASE));

    CString shown;
    // The text is read before it is replaced, since the same edit box shows the old database and
    // takes the new one.
    CAnsweredDialog::SetAnswer(IDD_EDIT_DATABASE, [&](CDialog& dialog) {
        dialog.GetDlgItemTextW(IDC_EDIT_DATABASE_TEXT, shown);
        // One record comes back with Ann changed to Bo and a second field added. Age has no
        // bracketed descriptor, and the blank after its equals sign belongs to the value, so it
        // reads back as " 7".
        dialog.SetDlgItemTextW(IDC_EDIT_DATABASE_TEXT, L"[Text,Name,] Name=Bo\r\nAge= 7\r\n");
        return IDOK;
    });
    Command(ID_FILE_DATABASE);
    EXPECT_EQ(shown, CString(L"[Text,Name,] Name=Ann\r\n"));
    CDatabase& database = doc->GetDatabase();
    // An ASSERT, because GetField(1) below needs the second field to exist.
    ASSERT_EQ(database.GetFieldCount(), 2);
    EXPECT_EQ(database.GetField(1).GetName(), CString(L"Age"));
    ASSERT_EQ(database.GetRecordCount(), 1);
    EXPECT_EQ(database.GetRecord(0).GetStringCopyAt(0), CString(L"Bo"));
    EXPECT_EQ(database.GetRecord(0).GetStringCopyAt(1), CString(L" 7"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->GetCmdStack().CanUndo());

    // Cancel changes nothing.
    const BOOL modified = doc->IsModified();
    // The box is emptied before cancelling, so a command that took the text in spite of IDCANCEL
    // would not keep the two fields.
    CAnsweredDialog::SetAnswer(IDD_EDIT_DATABASE, [](CDialog& dialog) {
        dialog.SetDlgItemTextW(IDC_EDIT_DATABASE_TEXT, L"");
        return IDCANCEL;
    });
    Command(ID_FILE_DATABASE);
    EXPECT_EQ(doc->GetDatabase().GetFieldCount(), 2);
    EXPECT_EQ(doc->IsModified(), modified);
}

TEST_F(DatabaseCommands, ALabelIsOneUndoStepAndAnUnchangedOneNone)
{
    CPolyCurveDo* a = Place(CRect(0, 0, 36000, 36000));
    CPolyCurveDo* b = Place(CRect(72000, 0, 108000, 36000));
    EXPECT_FALSE(Enabled(ID_EDIT_LABEL)) << "nothing selected";
    // The label command needs exactly one selected object: it is off for none and for two, and on
    // for a alone.
    Select({ a, b });
    EXPECT_FALSE(Enabled(ID_EDIT_LABEL)) << "two selected";
    Select({ a });
    ASSERT_TRUE(Enabled(ID_EDIT_LABEL));

    // Starts as something other than a label, so the comparison with the empty string below also
    // proves that the dialog came up and was read.
    CString shown = L"unset";
    const auto answer = [&](const wchar_t* label) {
        // The label is captured by value because the stored answer outlives the call that sets it;
        // shown lives to the end of the test and can be a reference.
        CAnsweredDialog::SetAnswer(IDD_EDIT_LABEL, [&, label](CDialog& dialog) {
            dialog.GetDlgItemTextW(IDC_EDIT_LABEL_TEXT, shown);
            dialog.SetDlgItemTextW(IDC_EDIT_LABEL_TEXT, label);
            return IDOK;
        });
    };
    answer(L"Door");
    Command(ID_EDIT_LABEL);
    EXPECT_EQ(shown, CString());
    EXPECT_EQ(a->GetName(), CString(L"Door"));
    EXPECT_EQ(UndoText(), CString(L"Label Object"));

    answer(L"Door");
    Command(ID_EDIT_LABEL);
    EXPECT_EQ(shown, CString(L"Door"));
    // A single undo must reach the empty name. Had the second, equal label recorded a step, this
    // undo would leave "Door" and another step would remain.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(a->GetName(), CString()) << "the same label added no step of its own";
    EXPECT_FALSE(doc->GetCmdStack().CanUndo());
    Command(ID_EDIT_REDO);
    EXPECT_EQ(a->GetName(), CString(L"Door"));
    EXPECT_EQ(b->GetName(), CString());
}
