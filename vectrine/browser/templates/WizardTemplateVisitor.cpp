/*
 * Walks template trees and carries out the searches, merges and flag copies built on that walk.
 * Accept on a node leads to the visitor's hook for its class, and the hook's answer steers
 * Traverse, while results are kept in the visitor's own members. Searches stop at the first hit.
 * Merging moves nodes out of the source lists and calls itself through MergeChildren for deeper
 * levels. Copying flags takes two passes over matching paths, the first reading and the second
 * writing, told apart by whether the nodes are const.
 */
#include "browser/templates/WizardTemplateVisitor.h"

#include <algorithm>

namespace Wizard {

// Goes depth first: the node, then its children from first to last. Depth 0 visits the node alone
// and depth 1 adds its direct children, which are called with 0.
int CWizardTemplateVisitor::Traverse(const CWizardTemplateObject* node, int depth)
{
    if (node == nullptr)
        return 0;
    const int result = node->Accept(*this);
    if (result == Stop)
        return Stop;
    // Skipping is turned into 0, so the caller goes on with the next sibling; Stop is the one
    // answer passed up through the levels.
    if (result == SkipChildren || depth == 0)
        return 0;
    for (const CWizardTemplateObject* child = node->GetFirstChild(); child;) {
        const CWizardTemplateObject* next = child->GetNextSibling();
        // A negative depth is handed on as -1 rather than counted down, so the walk stays
        // unlimited.
        if (Traverse(child, depth < 0 ? -1 : depth - 1) == Stop)
            return Stop;
        child = next;
    }
    return 0;
}

int CWizardTemplateVisitor::Traverse(CWizardTemplateObject* node, int depth)
{
    if (node == nullptr)
        return 0;
    // The hook may move this very node, as merging does. It then answers SkipChildren, so the
    // children below are not walked from the new place.
    const int result = node->Accept(*this);
    if (result == Stop)
        return Stop;
    if (result == SkipChildren || depth == 0)
        return 0;
    // The next sibling is taken first: a hook may move the child elsewhere.
    for (CWizardTemplateObject* child = node->GetFirstChild(); child;) {
        CWizardTemplateObject* next = child->GetNextSibling();
        if (Traverse(child, depth < 0 ? -1 : depth - 1) == Stop)
            return Stop;
        child = next;
    }
    return 0;
}

// Stays on one level: Continue and SkipChildren have the same effect here. As the result is 0 even
// after a Stop, a caller learns of a hit from the visitor's members. A null node has no children
// to visit.
int CWizardTemplateVisitor::VisitChildren(const CWizardTemplateObject* node)
{
    for (const CWizardTemplateObject* child = node ? node->GetFirstChild() : nullptr; child;) {
        const CWizardTemplateObject* next = child->GetNextSibling();
        if (child->Accept(*this) == Stop)
            break;
        child = next;
    }
    return 0;
}

int CWizardTemplateVisitor::VisitChildren(CWizardTemplateObject* node)
{
    for (CWizardTemplateObject* child = node ? node->GetFirstChild() : nullptr; child;) {
        CWizardTemplateObject* next = child->GetNextSibling();
        if (child->Accept(*this) == Stop)
            break;
        child = next;
    }
    return 0;
}

// ---------------------------------------------------------------------------

int CWizardTemplateVisitorCatExists::VisitWizardCategory(CWizardCategory& category)
{
    if (category.GetName() != m_name)
        return 0;
    // Stopping here makes the first of several equally named categories the one found.
    m_pFound = &category;
    return Stop;
}

CWizardCategory* FindCategory(CWizardTemplateObject* parent, const CString& name)
{
    CWizardTemplateVisitorCatExists visitor(name);
    // Direct children alone are visited, so a category nested deeper is not found. With no parent
    // the answer is null.
    visitor.VisitChildren(parent);
    return visitor.GetFound();
}

// ---------------------------------------------------------------------------

bool CWizardTemplateVisitorTemplateByCategory::CategoryMatch(const CString& filter, const CString& categories)
{
    if (filter.IsEmpty())
        return true;
    // Tokenize passes over empty pieces: in "Web;;Print" the filter "print" is met on the second
    // piece. Blanks are not trimmed, so "Web; Print" does not hold "Print".
    int at = 0;
    for (CString piece = categories.Tokenize(L";", at); at >= 0; piece = categories.Tokenize(L";", at))
        if (!piece.IsEmpty() && piece.CompareNoCase(filter) == 0)
            return true;
    return false;
}

int CWizardTemplateVisitorTemplateByCategory::VisitWizardTemplate(const CWizardTemplate& source)
{
    // A template outside the category closes off whatever lies below it too, not just itself.
    return CategoryMatch(m_category, source.GetCategory()) ? Continue : SkipChildren;
}

int CWizardTemplateVisitorTemplateByCategory::VisitWizardTemplate(CWizardTemplate& source)
{
    return CategoryMatch(m_category, source.GetCategory()) ? Continue : SkipChildren;
}

int CWizardTemplateVisitorGetTemplateFromName::VisitWizardTemplate(const CWizardTemplate& source)
{
    // The category comes first: outside it the name is not compared and nothing below is searched.
    if (CWizardTemplateVisitorTemplateByCategory::VisitWizardTemplate(source) != Continue)
        return SkipChildren;
    // A different name still lets the walk go on below this template.
    if (source.GetName().CompareNoCase(m_name) != 0)
        return Continue;
    m_pFoundConst = &source;
    return Stop;
}

int CWizardTemplateVisitorGetTemplateFromName::VisitWizardTemplate(CWizardTemplate& source)
{
    if (CWizardTemplateVisitorTemplateByCategory::VisitWizardTemplate(source) != Continue)
        return SkipChildren;
    if (source.GetName().CompareNoCase(m_name) != 0)
        return Continue;
    m_pFound = &source;
    return Stop;
}

CWizardTemplate* CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(CWizardTemplateObject* root,
                                                                              const CString& name,
                                                                              const CString* category)
{
    if (root == nullptr)
        return nullptr;
    CWizardTemplateVisitorGetTemplateFromName visitor;
    visitor.m_name = name;
    // No category becomes an empty filter, which CategoryMatch accepts for any template.
    visitor.SetCategory(category != nullptr ? *category : CString());
    // The root is not const, so the changeable hooks run and the hit lands in m_pFound. The root
    // itself is visited as well.
    visitor.Traverse(root, -1);
    return visitor.m_pFound;
}

// ---------------------------------------------------------------------------

namespace {

// S's children merged into T (both categories of one name).
void MergeChildren(CWizardTemplateObject* source, CWizardTemplateObject* target)
{
    // Both sides have a list to compare, so the merge repeats one level down.
    if (target->HasChildren()) {
        MergeTemplateLists(source->GetFirstChild(), target->GetFirstChild());
        return;
    }
    CWizardTemplateObject* first = source->GetFirstChild();
    if (first == nullptr)
        return;
    // Read before the move, because adding the first child to the target changes its links.
    CWizardTemplateObject* rest = first->GetNextSibling();
    target->AddChild(first);
    // The child just moved gives the empty target a list to merge into, so the remaining source
    // children go through the same name checks as usual.
    MergeTemplateLists(rest, target->GetFirstChild());
}

// A merged category keeps its place in the target but takes visibility and label from the source.
void TakeLook(CWizardTemplateObject* target, const CWizardTemplateObject* source)
{
    target->SetVisible(source->IsVisible());
    target->SetLabel(source->GetLabel());
}

} // namespace

int CWizardTemplateVisitorMergeTemplate::VisitWizardTemplate(CWizardTemplate& source)
{
    // Names are looked up from the target's parent, which covers the target's siblings and
    // everything below them.
    CWizardTemplateObject* parent = m_pTarget != nullptr ? m_pTarget->GetParent() : nullptr;
    for (CWizardTemplateObject* node = &source; node;) {
        // Read first, since the node's links change once it joins the target list.
        CWizardTemplateObject* next = node->GetNextSibling();
        if (CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(parent, node->GetName()) == nullptr
            && m_pTarget != nullptr)
            m_pTarget->AddRsibling(node);
        node = next;
    }
    // The loop has dealt with the whole source list, and moved nodes must not be walked again as
    // source.
    return SkipChildren;
}

// Merges a whole list of categories in one call, comparing names with regard to case, unlike
// templates. With target A, B and source A, B, C, the first loop merges A and holds back B and C;
// the second merges B into B; C, still pending, is added beside A. With target A and source X, A,
// the waiting X is placed in front of A when the source's A is met.
int CWizardTemplateVisitorMergeTemplate::VisitWizardCategory(CWizardCategory& source)
{
    if (m_pTarget == nullptr)
        return Stop;
    CWizardTemplateObject* first = m_pTarget;
    const CString firstName = first->GetName();
    for (CWizardTemplateObject* node = &source; node;) {
        CWizardTemplateObject* next = node->GetNextSibling();
        if (node->GetName() != firstName) {
            // Held back until it is known whether the target list has a category of that name.
            m_pending.push_back(node);
        } else {
            TakeLook(first, node);
            // The nodes before it go in front of the target's first, in order.
            for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
                first->AddLsibling(*it);
            }
            m_pending.clear();
            MergeChildren(node, first);
        }
        node = next;
    }
    for (CWizardTemplateObject* target = first; target; target = target->GetNextSibling()) {
        // Counted from the back, so erasing an entry does not shift those still to be looked at.
        for (size_t i = m_pending.size(); i-- > 0;) {
            CWizardTemplateObject* pending = m_pending[i];
            if (pending->GetName() != target->GetName())
                continue;
            TakeLook(target, pending);
            MergeChildren(pending, target);
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // What is left matched no category from the first target onward and joins the list as a whole,
    // children included.
    for (CWizardTemplateObject* pending : m_pending)
        first->AddRsibling(pending);
    m_pending.clear();
    return SkipChildren;
}

bool MergeTemplateLists(CWizardTemplateObject* source, CWizardTemplateObject* target)
{
    if (source == nullptr || target == nullptr)
        return false;
    CWizardTemplateVisitorMergeTemplate visitor(target);
    // Visits the first source node alone; its class chooses the template or the category hook, and
    // that hook runs through the siblings itself. Nodes not moved stay in the source list.
    visitor.Traverse(source, -1);
    return true;
}

// ---------------------------------------------------------------------------

void CCopyWizardTemplateReadOnlyFlags::Enter(const CString& part) { m_prefix += L"\\" + part; }

// Cuts the last part off again: "\Stream\Rate" becomes "\Stream", then empty. This relies on names
// without a backslash and on one Leave for each Enter.
void CCopyWizardTemplateReadOnlyFlags::Leave()
{
    const int at = m_prefix.ReverseFind(L'\\');
    m_prefix = at < 0 ? CString() : m_prefix.Left(at);
}

int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateAttribute(const CWizardTemplateAttribute& node)
{
    Enter(node.GetName());
    // emplace keeps an existing entry, so with two nodes of one path the first recorded flag
    // counts.
    m_flags.emplace(m_prefix.GetString(), node.IsReadOnly());
    Leave();
    return SkipChildren;
}

int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateAttribute(CWizardTemplateAttribute& node)
{
    Enter(node.GetName());
    // A path the source did not have leaves the target's flag untouched.
    if (const auto it = m_flags.find(m_prefix.GetString()); it != m_flags.end())
        node.SetReadOnly(it->second);
    Leave();
    return SkipChildren;
}

int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateEmbeddedXml(const CWizardTemplateEmbeddedXml& node)
{
    Enter(node.GetName());
    // Goes into the same map as the attributes, so an element and an attribute of one path share a
    // single entry.
    m_flags.emplace(m_prefix.GetString(), node.IsReadOnly());
    Leave();
    return SkipChildren;
}

int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateEmbeddedXml(CWizardTemplateEmbeddedXml& node)
{
    Enter(node.GetName());
    // Looks up the path exactly as the reading pass built it, with regard to case.
    if (const auto it = m_flags.find(m_prefix.GetString()); it != m_flags.end())
        node.SetReadOnly(it->second);
    Leave();
    return SkipChildren;
}

// The path gets a fixed word instead of the node's name, so sections match by kind even if their
// names differ. Sections inside this one reach here again through their own hooks, which lengthens
// the path level by level.
int CCopyWizardTemplateReadOnlyFlags::Section(const CWizardTemplateObject& node, const wchar_t* word)
{
    Enter(word);
    VisitChildren(&node);
    Leave();
    return SkipChildren;
}

// The writing counterpart: here VisitChildren picks the hooks that set flags instead of recording
// them.
int CCopyWizardTemplateReadOnlyFlags::Section(CWizardTemplateObject& node, const wchar_t* word)
{
    Enter(word);
    VisitChildren(&node);
    Leave();
    return SkipChildren;
}

// Both variants of a section must pass the same word; otherwise the writing pass looks up paths
// that were not recorded.
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateStream(const CWizardTemplateStream& node) { return Section(node, L"Stream"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateStream(CWizardTemplateStream& node) { return Section(node, L"Stream"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateVideoStream(const CWizardTemplateVideoStream& node) { return Section(node, L"VideoStream"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateVideoStream(CWizardTemplateVideoStream& node) { return Section(node, L"VideoStream"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateVideoCompression(const CWizardTemplateVideoCompression& node) { return Section(node, L"VideoCompression"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateVideoCompression(CWizardTemplateVideoCompression& node) { return Section(node, L"VideoCompression"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateAudioStream(const CWizardTemplateAudioStream& node) { return Section(node, L"AudioStream"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateAudioStream(CWizardTemplateAudioStream& node) { return Section(node, L"AudioStream"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateAudioCompression(const CWizardTemplateAudioCompression& node) { return Section(node, L"AudioCompression"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateAudioCompression(CWizardTemplateAudioCompression& node) { return Section(node, L"AudioCompression"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateMux(const CWizardTemplateMux& node) { return Section(node, L"Mux"); }
int CCopyWizardTemplateReadOnlyFlags::VisitWizardTemplateMux(CWizardTemplateMux& node) { return Section(node, L"Mux"); }

// Starts at the children, so the names of the two roots play no part. A flag recorded under
// "\VideoStream\Width" in the source is set on the target's node of that path. Pass the templates
// themselves: nodes of classes without a hook in this visitor are not descended into.
void CCopyWizardTemplateReadOnlyFlags::Copy(const CWizardTemplateObject* source, CWizardTemplateObject* target)
{
    m_prefix.Empty();
    // Emptied so that flags from an earlier copy with the same object cannot reach this target.
    m_flags.clear();
    VisitChildren(source);
    m_prefix.Empty();
    VisitChildren(target);
}

void CCopyWizardTemplateReadOnlyFlags::StaticCopy(const CWizardTemplateObject* source, CWizardTemplateObject* target)
{
    if (source == nullptr || target == nullptr)
        return;
    CCopyWizardTemplateReadOnlyFlags copier;
    copier.Copy(source, target);
}

} // namespace Wizard
