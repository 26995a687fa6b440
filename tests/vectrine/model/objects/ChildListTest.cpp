// Child lists: walking nested groups, moving and copying children, finding
// and dropping them, and the containers' own rules.
#include "ObjectsTestSupport.h"

#include "model/objects/CombineDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/DoContainerIterator.h"
#include "model/objects/quickshapes/QsGroup1Do.h"

#include <Q2DPolyPolyCurve.h>

#include <gtest/gtest.h>

#include <vector>

using namespace ObjectsTest;

namespace {

// Lists the direct children in order, for comparing a whole list at once. A nested group is one
// entry and is not entered. The pointers are plain, so they are good only while the list or the
// test still holds the objects.
std::vector<CBaseDo*> Children(const CDoContainer& list)
{
    std::vector<CBaseDo*> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetAt(i));
    return out;
}

} // namespace

TEST(ChildList, TheIteratorWalksNestedGroupsDepthFirst)
{
    auto a = MakeRect(CRect(0, 0, 10, 10));
    auto b = MakeRect(CRect(20, 0, 30, 10));
    auto c = MakeRect(CRect(40, 0, 50, 10));
    auto d = MakeRect(CRect(60, 0, 70, 10));
    auto inner = MakeGroup({ b, c });
    auto outer = MakeGroup({ a, inner, d });

    CDoContainerIterator it(outer);
    std::vector<CBaseDo*> walked;
    while (CBaseDo* p = it.Next())
        walked.push_back(p);
    // A group comes just before its own children, and d follows once inner is used up. The group
    // that the iterator was started on is not returned.
    EXPECT_EQ(walked, (std::vector<CBaseDo*> { a, inner, b, c, d }));
}

TEST(ChildList, TakeAcceptedMovesOrCopiesOnlyWhatTheListAccepts)
{
    // Shapes and groups alternate, so the accepted ones have to be picked out from between the
    // refused ones with their order kept.
    auto a = MakeRect(CRect(0, 0, 10, 10));
    auto g = MakeGroup({ MakeRect(CRect(0, 0, 5, 5)) });
    auto b = MakeRect(CRect(20, 0, 30, 10));
    auto h = MakeGroup({ MakeRect(CRect(0, 0, 5, 5)) });
    auto source = MakeGroup({ a, g, b, h });

    Kernel::CPtr<CCombineDo> copied = new CCombineDo;
    // Copying comes first, while the source still has its four children for the move below.
    copied->TakeAccepted(*source, true);
    EXPECT_EQ(copied->GetCount(), 2);
    // The copy holds a new object, not a second reference to a.
    EXPECT_NE(copied->GetAt(0), a.Get());
    EXPECT_EQ(source->GetCount(), 4);

    Kernel::CPtr<CCombineDo> moved = new CCombineDo;
    moved->TakeAccepted(*source, false);
    EXPECT_EQ(Children(*moved), (std::vector<CBaseDo*> { a, b }));
    // Only what was accepted leaves the source; the refused groups stay there in their old order.
    EXPECT_EQ(Children(*source), (std::vector<CBaseDo*> { g, h }));
    // Moving also changes the parent. The cast gives both sides the same pointer type for the
    // comparison.
    EXPECT_EQ(a->GetParent(), static_cast<CDoContainer*>(moved.Get()));
}

TEST(ChildList, RemoveEmptyDropsDegenerateChildrenLastFirst)
{
    // A 1 x 1 rectangle already counts as empty, as does one without width. They sit at both ends
    // so that a removal must not disturb the child between them.
    auto tiny1 = MakeRect(CRect(0, 0, 1, 1));
    auto tiny2 = MakeRect(CRect(5, 5, 5, 6));
    auto big = MakeRect(CRect(0, 0, 100, 100));
    auto group = MakeGroup({ tiny1, big, tiny2 });
    group->RemoveEmpty();
    EXPECT_EQ(Children(*group), (std::vector<CBaseDo*> { big }));
    // The test still holds tiny1, so it outlives its removal and must not keep pointing at the
    // group.
    EXPECT_EQ(tiny1->GetParent(), nullptr);

    auto all = MakeGroup({ MakeRect(CRect(0, 0, 1, 1)), MakeRect(CRect(3, 3, 4, 4)) });
    all->RemoveEmpty();
    // Losing the last child leaves an empty group behind.
    EXPECT_EQ(all->GetCount(), 0);
}

TEST(ChildList, FindFirstOfClassPrefersADirectChild)
{
    auto nestedCurve = MakeRect(CRect(0, 0, 10, 10));
    auto inner = MakeGroup({ nestedCurve });
    auto directCurve = MakeRect(CRect(20, 0, 30, 10));
    auto outer = MakeGroup({ inner, directCurve });
    // The nested curve comes earlier in walking order, but the search looks through the direct
    // children before it enters a group.
    EXPECT_EQ(outer->FindFirstOfClass(RUNTIME_CLASS(CPolyCurveDo)), directCurve.Get());
    auto deep = MakeRect(CRect(0, 0, 10, 10));
    auto onlyNested = MakeGroup({ MakeGroup({}), MakeGroup({ deep }) });
    // With no direct match the search goes down, and the empty group ahead of the right one does
    // not end it.
    EXPECT_EQ(onlyNested->FindFirstOfClass(RUNTIME_CLASS(CPolyCurveDo)), deep.Get());
    // Counting includes nested objects: one curve inside inner and one beside it.
    EXPECT_EQ(outer->CountOfClass(RUNTIME_CLASS(CPolyCurveDo)), 2);
    // Only inner is counted; the list that is asked does not count itself.
    EXPECT_EQ(outer->CountOfClass(RUNTIME_CLASS(CGroupDo)), 1);
}

TEST(ChildList, RemovingOrReplacingAStrangerChangesNothing)
{
    auto a = MakeRect(CRect(0, 0, 10, 10));
    auto b = MakeRect(CRect(20, 0, 30, 10));
    auto stranger = MakeRect(CRect(50, 0, 60, 10));
    auto other = MakeRect(CRect(70, 0, 80, 10));
    auto group = MakeGroup({ a, b });
    // None of these three calls finds its first argument in the group, so each must do nothing.
    group->Remove(stranger);
    group->Replace(stranger, other);
    group->ReplaceWithList(stranger, { CBaseDoPtr(other) });
    EXPECT_EQ(Children(*group), (std::vector<CBaseDo*> { a, b }));
    // The replacement must not be given a parent when there was nothing to replace.
    EXPECT_EQ(other->GetParent(), nullptr);

    // A real replacement takes over the position of the old child and releases it from its parent.
    group->Replace(a, other);
    EXPECT_EQ(Children(*group), (std::vector<CBaseDo*> { other, b }));
    EXPECT_EQ(a->GetParent(), nullptr);
    // A group cannot be put inside itself, directly or through a child.
    auto inner = MakeGroup({});
    group->Add(inner);
    // Accepting this would close a loop, and a depth-first walk over the group would then never
    // end.
    inner->Add(group);
    group->Add(group);
    EXPECT_EQ(inner->GetCount(), 0);
    // The three are other, b and inner; the attempts to add the group to itself left no entry.
    EXPECT_EQ(group->GetCount(), 3);
}

TEST(Groups, LockingSingleChildAndWireBoxes)
{
    auto locked = MakeRect(CRect(0, 0, 10, 10));
    locked->SetFlag(CBaseDo::FlagLocked, true);
    auto group = MakeGroup({ locked, MakeRect(CRect(20, 0, 30, 10)) });
    // One locked child is enough for the group to count as locked, although the flag was never set
    // on the group.
    EXPECT_TRUE(group->HasFlag(CBaseDo::FlagLocked));
    // Clearing the flag on the group passes it down to the children.
    group->SetFlag(CBaseDo::FlagLocked, false);
    EXPECT_FALSE(locked->HasFlag(CBaseDo::FlagLocked));

    auto only = MakeRect(CRect(0, 0, 10, 10));
    auto single = MakeGroup({ only });
    // The only child is handed over and leaves the group, so a second call has nothing to give and
    // returns null. A group with two children returns itself instead.
    EXPECT_EQ(single->TakeSingleChild().Get(), only.Get());
    EXPECT_EQ(single->GetCount(), 0);
    EXPECT_EQ(single->TakeSingleChild().Get(), nullptr);
    EXPECT_EQ(group->TakeSingleChild().Get(), group.Get());

    // Seven children give one wire box under the default limit of six; a
    // blend group always does.
    auto seven = MakeGroup({});
    for (int i = 0; i < 7; ++i)
        seven->Add(MakeRect(CRect(i * 20, 0, i * 20 + 10, 10)));
    Q2DPolyPolyCurve outline;
    seven->AddOutline(outline);
    EXPECT_EQ(outline.GetSize(), 1);
    auto six = MakeGroup({}, CContainerDo::KindGroup);
    for (int i = 0; i < 6; ++i)
        six->Add(MakeRect(CRect(i * 20, 0, i * 20 + 10, 10)));
    Q2DPolyPolyCurve sixOutline;
    six->AddOutline(sixOutline);
    // At the limit each child still adds its own outline, so six children give six entries.
    EXPECT_EQ(sixOutline.GetSize(), 6);
    auto blend = MakeGroup({ MakeRect(CRect(0, 0, 10, 10)), MakeRect(CRect(20, 0, 30, 10)) }, CContainerDo::KindBlend);
    Q2DPolyPolyCurve blendOutline;
    blend->AddOutline(blendOutline);
    EXPECT_EQ(blendOutline.GetSize(), 1);
}

TEST(Groups, CopyingWithoutCopyChildrenKeepsThisGroupsObjects)
{
    auto a = MakeRect(CRect(0, 0, 10, 10));
    auto target = MakeGroup({ a });
    auto source = MakeGroup({ MakeRect(CRect(100, 100, 150, 150)) });
    source->GetAt(0)->SetName(_T("moved"));
    // Turns off the replacing of children, so the copy below writes into the existing ones.
    target->SetCopyChildren(false);
    target->CopyFrom(*source);
    ASSERT_EQ(target->GetCount(), 1);
    // The child is still the same object, but its name and bounds now come from the source's
    // child.
    EXPECT_EQ(target->GetAt(0), a.Get());
    EXPECT_EQ(a->GetName(), CString(_T("moved")));
    EXPECT_EQ(a->GetBoundsRect(0), CRect(100, 100, 150, 150));

    Kernel::CPtr<CBaseDo> clone = source->Clone();
    ASSERT_NE(clone->GetContainer(), nullptr);
    EXPECT_EQ(clone->GetContainer()->GetCount(), 1);
    // A clone is deep: it has a child of its own with the same bounds, and shares none with the
    // source.
    EXPECT_NE(clone->GetContainer()->GetAt(0), source->GetAt(0));
    EXPECT_EQ(clone->GetBoundsRect(0), source->GetBoundsRect(0));
}

TEST(Combinations, OneShapeGetsAFrameAndTwoShapesMakeOnePath)
{
    Kernel::CPtr<CCombineDo> one = new CCombineDo;
    // A combination without children has nothing to draw.
    EXPECT_TRUE(one->IsDegenerate());
    one->Add(MakeRect(CRect(0, 0, 100, 50)));
    // Adding a child does not finish the job: this call follows the changes and comes before frame
    // mode and children are checked.
    one->OnChildrenChanged();
    EXPECT_FALSE(one->IsDegenerate());
    EXPECT_EQ(one->GetCount(), 1);
    EXPECT_TRUE(one->IsFrameMode());
    // The frame is seen by GetChildren but not by GetCount, which stays at 1.
    ASSERT_EQ(one->GetChildren().size(), 2u);
    // The frame goes a tenth of the size beyond the shape on each side: 10 for the width of 100
    // and 5 for the height of 50, giving 120 x 60.
    EXPECT_EQ(one->GetChildren()[1]->GetBoundsRect(0), CRect(-10, -5, 110, 55));
    // The frame is a rectangle QuickShape.
    const auto* frame = dynamic_cast<const CQsGroup1Do*>(one->GetChildren()[1].Get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetKind(), 0);
    EXPECT_EQ(one->GetBoundsRect(0).Width(), 120);
    EXPECT_EQ(one->GetBoundsRect(0).Height(), 60);

    Kernel::CPtr<CCombineDo> two = new CCombineDo;
    two->Add(MakeRect(CRect(0, 0, 100, 100)));
    // An open line placed between two closed shapes, to show that the paths are sorted by
    // closedness and not by child order.
    two->Add(MakeLine(CPoint(0, 200), CPoint(100, 200)));
    two->Add(MakeRect(CRect(50, 50, 150, 150)));
    two->OnChildrenChanged();
    EXPECT_FALSE(two->IsFrameMode());
    Q2DPolyPolyCurve curves;
    two->GetCurves(&curves);
    // The open line forms the first path alone, and both rectangles share the second.
    ASSERT_EQ(curves.GetSize(), 2);
    EXPECT_FALSE(curves.GetAt(0)->GetAt(0)->IsClosed());
    EXPECT_EQ(curves.GetAt(1)->GetSize(), 2);
    EXPECT_TRUE(curves.GetAt(1)->GetAt(0)->IsClosed());
    EXPECT_EQ(two->GetTypeName(), CString(_T("Combination")));
    EXPECT_EQ(two->GetContextId(), 32970);
    // Only filled objects combine.
    two->Add(MakeGroup({ MakeRect(CRect(0, 0, 5, 5)) }));
    EXPECT_EQ(two->GetCount(), 3);

    // A child that outlives its combination no longer points at it.
    CBaseDoPtr survivor = two->GetAt(0);
    two.Reset();
    EXPECT_EQ(survivor->GetParent(), nullptr);
}
