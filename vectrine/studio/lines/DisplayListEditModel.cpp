/*
 * Keeps a working list of elements, a window of four cells onto it and a linear undo history. Do
 * turns the selected cell into a list index and hands it to Apply, which changes the list and
 * returns the opposite step; Undo and Redo feed stored steps back through the same Apply.
 * m_position names the last step done, -1 when there is none, and the entries above it are the
 * steps that can be redone.
 */
#include "studio/lines/DisplayListEditModel.h"

#include "model/tables/gallery/DisplayList.h"

#include <algorithm>

CDisplayListEditModel::CDisplayListEditModel(const CDisplayList& list) : m_working(new CDisplayList(list)) {}

// Defined here, where CDisplayList is a complete type, because the header just declares it and
// unique_ptr must be able to delete it.
CDisplayListEditModel::~CDisplayListEditModel() = default;

int CDisplayListEditModel::GetCount() const
{
    return m_working->GetCount();
}

int CDisplayListEditModel::GetScrollLimit() const
{
    return std::max(0, GetCount() - kCells);
}

void CDisplayListEditModel::ScrollTo(int first)
{
    m_first = std::clamp(first, 0, GetScrollLimit());
    KeepSelectionShown();
}

void CDisplayListEditModel::KeepSelectionShown()
{
    // A selected cell left empty gives way to the first.
    if (GetCellObject(m_selected) == nullptr)
        m_selected = 0;
}

void CDisplayListEditModel::SelectCell(int cell)
{
    if (GetCellObject(cell) != nullptr)
        m_selected = cell;
}

CBaseDo* CDisplayListEditModel::GetCellObject(int cell) const
{
    if (cell < 0 || cell >= kCells)
        return nullptr;
    const int index = m_first + cell;
    return index < GetCount() ? m_working->GetAt(index) : nullptr;
}

bool CDisplayListEditModel::CanShiftLeft() const
{
    return m_first + m_selected > 0;
}

bool CDisplayListEditModel::CanShiftRight() const
{
    return m_first + m_selected < GetCount() - 1;
}

bool CDisplayListEditModel::CanDelete() const
{
    return GetCount() > 1;
}

bool CDisplayListEditModel::CanUndo() const
{
    return !m_undo.empty() && m_position >= 0;
}

bool CDisplayListEditModel::CanRedo() const
{
    return !m_undo.empty() && m_position < static_cast<int>(m_undo.size()) - 1;
}

CDisplayListEditModel::UndoEvent CDisplayListEditModel::Apply(const UndoEvent& event)
{
    const int count = GetCount();
    if (event.kind == Delete && count == 1)
        return {};
    // An Insert index may equal the count, as when a deleted last element comes back, so its check
    // is left to CDisplayList::Insert.
    if (event.kind != Insert && (event.index < 0 || event.index >= count))
        return {};
    Kernel::CPtr<CBaseDo> object(event.kind == Insert ? event.object.Get() : m_working->GetAt(event.index));
    if (!object)
        return {};
    int index = event.index;
    switch (event.kind) {
    case Delete:
        m_held.push_back(object);
        m_working->RemoveAt(index);
        break;
    case Insert: {
        if (!m_working->Insert(index, object.Get()))
            return {};
        const auto held = std::find(m_held.begin(), m_held.end(), object);
        if (held != m_held.end())
            m_held.erase(held);
        break;
    }
    case ShiftLeft:
    case ShiftRight: {
        const int to = event.kind == ShiftLeft ? index - 1 : index + 1;
        if (to < 0 || to >= count)
            return {};
        // Taking A out of A, B, C and inserting it at 1 gives B, A, C, so the target index needs
        // no correction for the removal.
        m_working->RemoveAt(index);
        m_working->Insert(to, object.Get());
        index = to;
        break;
    }
    default: return {};
    }
    if (event.kind == Delete && m_selected == 0 && index == GetCount()) {
        // The only element shown went: the view pages back.
        const int back = std::min(kCells, GetCount());
        m_first = std::max(0, m_first - back);
    }
    if (event.kind == ShiftLeft || event.kind == ShiftRight) {
        // Moving index 3 to 4 with m_first at 0 gives cell 4; the view scrolls to 1 and the
        // selection stays in cell 3.
        m_selected = index - m_first;
        if (m_selected < 0) {
            m_first += m_selected;
            m_selected = 0;
        } else if (m_selected >= kCells) {
            m_first += m_selected - (kCells - 1);
            m_selected = kCells - 1;
        }
    }
    m_first = std::clamp(m_first, 0, GetScrollLimit());
    KeepSelectionShown();
    // Opposite kinds add up to 5: ShiftLeft 1 with ShiftRight 4, Delete 2 with Insert 3. The sum
    // is written as kCells + 1, so neither kCells nor the enum values can change alone.
    return { kCells + 1 - event.kind, index, object };
}

void CDisplayListEditModel::Do(Kind kind)
{
    const UndoEvent inverse = Apply({ kind, m_first + m_selected, nullptr });
    if (inverse.kind == None)
        return;
    ++m_position;
    // After three steps and one undo, m_position goes from 1 to 2 here and resize(2) drops the
    // undone entry.
    m_undo.resize(static_cast<size_t>(m_position));
    m_undo.push_back(inverse);
}

void CDisplayListEditModel::Undo()
{
    if (!CanUndo())
        return;
    // The slot then holds the step that Redo needs.
    m_undo[static_cast<size_t>(m_position)] = Apply(m_undo[static_cast<size_t>(m_position)]);
    --m_position;
}

void CDisplayListEditModel::Redo()
{
    if (!CanRedo())
        return;
    ++m_position;
    m_undo[static_cast<size_t>(m_position)] = Apply(m_undo[static_cast<size_t>(m_position)]);
}

void CDisplayListEditModel::CommitTo(CDisplayList& target) const
{
    target.RemoveAll();
    for (int i = 0; i < GetCount(); ++i) {
        // Cloning keeps the target from sharing elements with the working list.
        Kernel::CPtr<CBaseDo> copy(m_working->GetAt(i)->Clone());
        target.Add(copy.Get());
    }
}
