// CCmdQuickShapeParameterChange: records a change of one handle of a
// QuickShape that its maker has already made. It holds the value from
// before the change; undo and redo each swap the held value with the
// shape's, so the same swap walks the history both ways.
#pragma once

#include <Common/Cmd.h>
#include <Common/Unit.h>

#include <memory>

class CSelection;

class CCmdQuickShapeParameterChange : public QCCmd
{
    DECLARE_DYNAMIC(CCmdQuickShapeParameterChange)
public:
    // The shape is the first object of the selection, which is copied. An
    // empty description names the step "Edit" and the shape's type.
    CCmdQuickShapeParameterChange(int parameter, const QCUnit& before, const CSelection& selection,
                                  const CString& description = CString());
    ~CCmdQuickShapeParameterChange() override;

    CString GetDescription(int maxLength) const override;
    bool IsEdit() const override { return true; }
    bool CanUndo() const override { return true; }
    bool CanMerge(const QCCmd*) const override { return false; }
    bool CanClone() const override { return false; }
    QCCmd* Clone() const override { return nullptr; }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

    const QCUnit& GetHeldValue() const { return m_value; }

private:
    void Swap();

    int m_parameter;
    QCUnit m_value;
    std::unique_ptr<CSelection> m_pSelection;
    CString m_description;
};
