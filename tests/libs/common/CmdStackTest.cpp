// The command stack: groups as single steps, its size, the change counter that
// tells a saved document from a changed one, repeat, merge and abandon.
#include <Common/CmdStack.h>

#include <Kernel/Ptr.h>

#include <afx.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kernel::CPtr;

namespace {

// A document of one number and a log of what its commands did.
struct CDoc : public CObject {
    // The sum of all deltas in effect; a test that undoes everything expects it back at 0.
    int value { 0 };
    std::vector<std::string> log;
};

// Adds a number to the document and takes it away again on undo, logging each call under its name.
// The public flags let a test switch off undo or cloning, or allow merging, before it hands the
// command to a stack.
class CAddCmd : public QCCmd
{
public:
    // Keeps a reference to the document, which must outlive the command. The tests declare the
    // document before the stack, so the stack and the commands it holds go first.
    CAddCmd(CDoc& doc, int delta, std::string name = "add") : m_doc(doc), m_delta(delta), m_name(std::move(name)) {}

    CString GetDescription(int maxLength) const override { return Shorten(CString(m_name.c_str()), maxLength); }
    bool CanUndo() const override { return m_undoable; }
    bool CanClone() const override { return m_cloneable; }
    // Both commands must allow merging. The cast yields null for a command of another kind, which
    // then does not merge.
    bool CanMerge(const QCCmd* newer) const override
    {
        const auto* other = dynamic_cast<const CAddCmd*>(newer);
        return m_mergeable && other && other->m_mergeable;
    }
    // Only the delta grows and the document is not touched, so the newer command must have been
    // done already. The cast relies on CanMerge having checked the type.
    void Merge(QCCmd* newer) override { m_delta += static_cast<CAddCmd*>(newer)->m_delta; }
    void BaseDo(CObject*) override { Apply(m_delta, "do "); }
    void Undo() override { Apply(-m_delta, "undo "); }
    void Redo() override { Apply(m_delta, "redo "); }
    // The apostrophe marks the copy, so the log shows whether the original or its clone ran. The
    // flags are not copied; a clone starts with the defaults.
    QCCmd* Clone() const override { return new CAddCmd(m_doc, m_delta, m_name + "'"); }

    bool m_undoable { true };
    bool m_cloneable { true };
    bool m_mergeable { false };

private:
    void Apply(int delta, const char* what)
    {
        m_doc.value += delta;
        m_doc.log.push_back(what + m_name);
    }

    CDoc& m_doc;
    int m_delta;
    std::string m_name;
};

// Undoing it opens and closes groups and adds a command, as undo events do;
// none of that may reach the history.
class CNoisyCmd : public CAddCmd
{
public:
    CNoisyCmd(CDoc& doc, QCCmdStack& stack) : CAddCmd(doc, 1, "noisy"), m_stack(stack) {}
    void Undo() override
    {
        // The group is open while the real undo runs. The inner command is added without being
        // done and belongs to a document of its own, so it cannot disturb the value the test
        // checks.
        m_stack.Open(L"inner");
        m_stack.Add(new CAddCmd(m_doc2, 5));
        CAddCmd::Undo();
        m_stack.Close();
    }

private:
    QCCmdStack& m_stack;
    CDoc m_doc2;
};

// Returns the concrete type, so a test can still set the flags before it passes the command to
// AddDo.
CPtr<CAddCmd> Add(CDoc& doc, int delta, const char* name = "add")
{
    return CPtr<CAddCmd>(new CAddCmd(doc, delta, name));
}

} // namespace

TEST(CmdStack, GroupUndoesAndRedoesAsOneStep)
{
    CDoc doc;
    QCCmdStack stack;
    // The outer group has no name, so the finished step has to take its description from the group
    // within, "Inner".
    stack.Open(nullptr);
    stack.AddDo(Add(doc, 1, "a"), &doc);
    stack.Open(L"Inner");
    stack.AddDo(Add(doc, 10, "b"), &doc);
    stack.Close();
    stack.AddDo(Add(doc, 100, "c"), &doc);
    // Refused without any effect: the value is still 111 after the group closes.
    EXPECT_FALSE(stack.Undo()) << "no undo while a group is open";
    stack.Close();

    ASSERT_EQ(stack.UndoSize(), 1);
    EXPECT_EQ(doc.value, 111);
    EXPECT_STREQ(stack.GetUndo(0)->GetDescription(25), L"Inner");
    doc.log.clear();

    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(doc.value, 0);
    // Strictly backwards, also across the border of the inner group; the redo below runs forwards
    // again.
    EXPECT_EQ(doc.log, (std::vector<std::string> { "undo c", "undo b", "undo a" }));
    EXPECT_FALSE(stack.CanUndo(0));
    EXPECT_EQ(stack.RedoSize(), 1);

    doc.log.clear();
    ASSERT_TRUE(stack.Redo());
    EXPECT_EQ(doc.value, 111);
    EXPECT_EQ(doc.log, (std::vector<std::string> { "redo a", "redo b", "redo c" }));
}

TEST(CmdStack, GroupsOpenedWhileUndoingRecordNothing)
{
    CDoc doc;
    QCCmdStack stack;
    // The noisy command goes in first and is therefore undone last, when a redo step already
    // exists. Had its inner group been recorded, the redo list would not hold exactly two steps
    // afterwards.
    stack.AddDo(CPtr<QCCmd>(new CNoisyCmd(doc, stack)), &doc);
    stack.AddDo(Add(doc, 2), &doc);
    const long count = stack.ChangeCount();

    ASSERT_TRUE(stack.Undo());
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(doc.value, 0);
    EXPECT_EQ(stack.UndoSize(), 0);
    EXPECT_EQ(stack.RedoSize(), 2);
    ASSERT_TRUE(stack.Redo());
    ASSERT_TRUE(stack.Redo());
    // Redoing everything brings back the very same counter value, so the document counts as it did
    // before the undos.
    EXPECT_EQ(stack.ChangeCount(), count);
    EXPECT_FALSE(stack.IsOpen());
}

TEST(CmdStack, EmptyGroupsLeaveTheHistoryAlone)
{
    CDoc doc;
    QCCmdStack stack;
    stack.AddDo(Add(doc, 1), &doc);
    stack.AddDo(Add(doc, 2), &doc);
    // Leaves one step on either side, so both a recorded empty group and a dropped redo list would
    // show.
    stack.Undo();
    const long count = stack.ChangeCount();

    stack.Open(L"Nothing");
    stack.Open(nullptr);
    stack.Close();
    stack.Close();
    stack.Close();  // unmatched: ignored

    EXPECT_EQ(stack.ChangeCount(), count);
    EXPECT_EQ(stack.UndoSize(), 1);
    EXPECT_EQ(stack.RedoSize(), 1) << "an empty group must not drop the redo list";
}

TEST(CmdStack, HonoursItsSize)
{
    CDoc doc;
    // The argument is the capacity, the upper bound for any size set later.
    QCCmdStack stack(10);
    stack.SetStackSize(3);
    for (int i = 1; i <= 5; ++i)
        stack.AddDo(Add(doc, i), &doc);
    EXPECT_EQ(stack.UndoSize(), 3);
    while (stack.Undo()) {
    }
    // The commands add 1 to 5, 15 in all. With a size of 3 only 3, 4 and 5 can be undone, which
    // leaves 3.
    EXPECT_EQ(doc.value, 1 + 2) << "the two oldest steps are no longer undoable";

    // Shrinking trims the redo list too; the capacity bounds the size.
    stack.SetStackSize(1);
    EXPECT_EQ(stack.RedoSize(), 1);
    stack.SetStackSize(5000);
    EXPECT_EQ(stack.GetStackSize(), 10);

    QCCmdStack none(1000);
    none.SetStackSize(0);
    none.AddDo(Add(doc, 1), &doc);
    EXPECT_EQ(none.UndoSize(), 0);
    EXPECT_NE(none.ChangeCount(), 0) << "an unrecorded change is still a change";
}

// The document keeps the counter when it is opened or saved and is modified
// while the counter differs.
TEST(CmdStack, ChangeCounterTellsSavedFromChanged)
{
    // modified is the expected answer after the actions have run on a fresh document that counts
    // as saved.
    struct Case {
        const char* name;
        std::vector<std::string> actions;  // do, undo, redo, save, clear, mergeable, oneway, abandon
        bool modified;
    };
    // The counter cannot simply be the number of undoable steps. In "do, save, undo, do" that
    // number is 1 both at the save and at the end, yet the document has changed. Once a new
    // command drops the saved step, undoing does not reach the save again.
    const Case cases[] = {
        { "fresh", {}, false },
        { "one command", { "do" }, true },
        { "undone back to saved", { "do", "undo" }, false },
        { "redone again", { "do", "undo", "redo" }, true },
        { "saved after the command", { "do", "save" }, false },
        { "undone past the save", { "do", "do", "save", "undo" }, true },
        { "redone back to the save", { "do", "do", "save", "undo", "redo" }, false },
        { "undone twice, redone to the save", { "do", "do", "save", "undo", "undo", "redo", "redo" }, false },
        { "redone past the save", { "do", "save", "do", "undo", "undo", "redo", "redo" }, true },
        { "new command after undoing to the save", { "do", "save", "undo", "do" }, true },
        { "undone to the save, new command, undone", { "do", "do", "save", "undo", "do", "undo" }, true },
        { "different branch undone to the save", { "do", "save", "do", "undo" }, false },
        { "cleared while saved", { "do", "save", "clear" }, false },
        { "cleared while changed", { "save", "do", "clear" }, true },
        { "saved step trimmed away", { "do", "save", "do", "do", "do", "do", "undo", "undo", "undo", "undo" }, false },
        { "merged into the saved step", { "mergeable", "save", "mergeable" }, true },
        { "merged, then saved", { "mergeable", "mergeable", "save" }, false },
        { "command that cannot be undone", { "save", "oneway" }, true },
        { "abandoned group", { "save", "abandon" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDoc doc;
        QCCmdStack stack(1000);
        // Small enough for "saved step trimmed away": of five commands the first is lost, and
        // undoing the other four ends exactly at the save.
        stack.SetStackSize(4);
        // The starting value counts as saved, as for a document just opened.
        long saved = stack.ChangeCount();
        for (const std::string& action : c.actions) {
            if (action == "do") {
                stack.AddDo(Add(doc, 1), &doc);
            } else if (action == "undo") {
                stack.Undo();
            } else if (action == "redo") {
                stack.Redo();
            } else if (action == "save") {
                saved = stack.ChangeCount();
            } else if (action == "clear") {
                stack.Clear();
            } else if (action == "mergeable") {
                CPtr<CAddCmd> cmd = Add(doc, 1);
                // Set before AddDo, since merging with the previous step is settled there.
                cmd->m_mergeable = true;
                stack.AddDo(cmd, &doc);
            } else if (action == "oneway") {
                CPtr<CAddCmd> cmd = Add(doc, 1);
                cmd->m_undoable = false;
                stack.AddDo(cmd, &doc);
                // A command that cannot be undone leaves no undo steps behind.
                EXPECT_EQ(stack.UndoSize(), 0);
            } else if (action == "abandon") {
                stack.Open(nullptr);
                stack.AddDo(Add(doc, 5), &doc);
                stack.Abandon();
                // Abandon undoes what the open group did. The value is 0 only because no earlier
                // action of this case changed it. The group still has to be closed afterwards.
                EXPECT_EQ(doc.value, 0);
                stack.Close();
            }
        }
        EXPECT_EQ(stack.ChangeCount() != saved, c.modified);
    }
}

TEST(CmdStack, MergesAgreeingCommandsIntoOneStep)
{
    CDoc doc;
    QCCmdStack stack;
    for (int delta : { 1, 2, 3 }) {
        CPtr<CAddCmd> cmd = Add(doc, delta);
        cmd->m_mergeable = true;
        stack.AddDo(cmd, &doc);
    }
    // The three commands become one step with a delta of 6, so a single undo returns to 0.
    EXPECT_EQ(stack.UndoSize(), 1);
    stack.Undo();
    EXPECT_EQ(doc.value, 0);
}

TEST(CmdStack, RepeatsTheLastCommandAsANewStep)
{
    CDoc doc;
    QCCmdStack stack;
    // A new stack has no command to repeat.
    EXPECT_FALSE(stack.CanRepeat(&doc));
    stack.AddDo(Add(doc, 5, "five"), &doc);
    ASSERT_TRUE(stack.CanRepeat(&doc));
    EXPECT_STREQ(stack.GetRepeat()->GetDescription(25), L"five");

    // Repeat does a clone of the last command, which adds another 5 and becomes a step of its own;
    // the name with the apostrophe in the log proves it was the clone.
    ASSERT_TRUE(stack.Repeat(&doc));
    EXPECT_EQ(doc.value, 10);
    EXPECT_EQ(stack.UndoSize(), 2);
    EXPECT_EQ(doc.log.back(), "do five'");

    // After an undo, Redo is what the user gets.
    stack.Undo();
    EXPECT_FALSE(stack.CanRepeat(&doc));

    QCCmdStack other;
    CPtr<CAddCmd> fixed = Add(doc, 1);
    fixed->m_cloneable = false;
    other.AddDo(fixed, &doc);
    // The stack has a last command, but it refuses to be cloned.
    EXPECT_FALSE(other.Repeat(&doc));

    // A group of several commands is not repeated.
    other.Open(nullptr);
    other.AddDo(Add(doc, 1), &doc);
    other.AddDo(Add(doc, 1), &doc);
    other.Close();
    EXPECT_EQ(other.GetRepeat(), nullptr);
}

TEST(CmdStack, DescriptionsAreCutToTheAskedLength)
{
    CDoc doc;
    QCCmdStack stack;
    stack.AddDo(Add(doc, 1, "A rather long description of a step"), &doc);
    // The dots count towards the length: nine characters and three dots make twelve. A length of 0
    // means no limit.
    EXPECT_STREQ(stack.GetUndo(0)->GetDescription(12), L"A rather ...");
    EXPECT_STREQ(stack.GetUndo(0)->GetDescription(0), L"A rather long description of a step");
    // An index past the end gives null, as does an empty redo list.
    EXPECT_EQ(stack.GetUndo(1), nullptr);
    EXPECT_EQ(stack.GetRedo(0), nullptr);
}
