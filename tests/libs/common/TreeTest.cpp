// The intrusive tree under the names the preset code uses: insertions that
// refuse the node itself and its descendants, rows of siblings with and
// without a parent, and subtrees destroyed whole.
#include <Common/Tree.h>

#include <gtest/gtest.h>

#include <string>

namespace TreeTests {

// A node whose short name lets a whole row be compared as one string. The optional counter goes up
// in the destructor, so a test can count how many nodes a delete took along; it must outlive the
// node.
class Node : public QCTree<Node>
{
public:
    explicit Node(std::string name, int* destroyed = nullptr) : m_name(std::move(name)), m_destroyed(destroyed) {}
    ~Node() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    int* m_destroyed;
};

// Walks to the right only: started in the middle of a row it leaves out what lies to the left, and
// null gives an empty string.
std::string Row(const Node* first)
{
    std::string names;
    for (const Node* at = first; at; at = at->GetRightSibling())
        names += at->Name();
    return names;
}

TEST(Tree, InsertionsRefuseTheNodeItselfAndWhatLiesBelowIt)
{
    Node root("r");
    auto* a = new Node("a");
    auto* b = new Node("b");
    auto* c = new Node("c");
    // Children come from the heap because a parent deletes them when it is destroyed; the root may
    // live on the stack.
    root.Add1stChild(a);
    root.AddChild(b);
    root.AddChild(c);
    EXPECT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(Row(root.GetChild()), "abc");

    auto* grandchild = new Node("g");
    a->AddChild(grandchild);
    // Taking itself as a child would close a ring that walks up or down could not leave.
    root.AddChild(&root);
    root.AddChild(a);           // already below: nothing at all
    root.AddChild(grandchild);  // likewise for a node further down
    EXPECT_EQ(Row(root.GetChild()), "abc");
    EXPECT_EQ(grandchild->GetParent(), a);
    EXPECT_TRUE(grandchild->IsChildOf(&root));
    EXPECT_TRUE(root.IsParentOf(grandchild));
    // IsParentOf reaches any depth, as the grandchild shows, but a node is not its own parent.
    EXPECT_FALSE(root.IsParentOf(&root));
    EXPECT_EQ(grandchild->Top(), &root);

    auto* first = new Node("f");
    // InsertLsibling places the node directly beside c, whereas AddLsibling and AddRsibling below
    // go to the far ends of the row, whichever sibling they are called on.
    c->InsertLsibling(first);
    EXPECT_EQ(Row(root.GetChild()), "abfc");
    auto* leftmost = new Node("l");
    c->AddLsibling(leftmost);
    EXPECT_EQ(root.GetChild(), leftmost);
    EXPECT_EQ(leftmost->GetParent(), &root);
    auto* last = new Node("z");
    leftmost->AddRsibling(last);
    EXPECT_EQ(Row(root.GetChild()), "labfcz");
    EXPECT_EQ(root.GetLastChild(), last);
}

TEST(Tree, RowsWithoutAParentAndWholeSubtreesDestroyed)
{
    int destroyed = 0;
    Node loose("x");
    auto* left = new Node("y", &destroyed);
    loose.AddLsibling(left);
    EXPECT_EQ(loose.Leftmost(), left);
    EXPECT_EQ(left->GetParent(), nullptr);
    EXPECT_EQ(Row(left), "yx");
    // Detach has to mend the neighbour's link too, or loose would point at a deleted node.
    left->Detach();
    EXPECT_EQ(loose.GetLeftSibling(), nullptr);
    delete left;
    EXPECT_EQ(destroyed, 1);

    Node root("r");
    auto* a = new Node("a", &destroyed);
    auto* b = new Node("b", &destroyed);
    auto* c = new Node("c", &destroyed);
    root.AddChild(a);
    root.AddChild(b);
    root.AddChild(c);
    b->AddChild(new Node("b1", &destroyed));
    b->AddChild(new Node("b2", &destroyed));
    delete b;
    // One from the detached node, plus b and its two children, makes 4; a and c bring it to 6
    // below.
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(Row(root.GetChild()), "ac");
    EXPECT_EQ(c->GetLeftSibling(), a);
    root.DeleteChildren();
    EXPECT_EQ(destroyed, 6);
    EXPECT_EQ(root.GetChildCount(), 0);
}

} // namespace TreeTests
