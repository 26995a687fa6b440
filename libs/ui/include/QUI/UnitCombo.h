// QUIUnitCombo: a drop-down combo of measures: preset sizes in its list
// (AddSize) and any measure typed in its edit box.
#pragma once

#include <QUI/UnitCtrl.h>

#include <afxctl.h>

#include <vector>

class QUIUnitCombo : public CComboBox, public QUIUnitCtrl
{
    DECLARE_DYNAMIC(QUIUnitCombo)
public:
    QUIUnitCombo() = default;

    // A preset, in the unit of the limits.
    void AddSize(double value);
    int GetSizeCount() const { return static_cast<int>(m_sizes.size()); }

protected:
    CString GetBoxText() const override;
    void SetBoxText(const CString& text) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    std::vector<double> m_sizes;
};
