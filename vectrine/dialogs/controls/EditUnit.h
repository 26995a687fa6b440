// The edit through which dialogs show and take a measured value: the value
// is held in internal units and shown in a display unit; any text the units
// module parses is taken; the up-down control after it in the template steps
// the value within the range (wrapping whole turns of angles); the parent
// hears of changes through WM_COMMAND with the codes below.
#pragma once

#include <afxcmn.h>
#include <afxdialog.h>
#include <afxwin.h>

class CKSpinButton;

// Notification codes sent to the parent in WM_COMMAND.
enum : UINT {
    EUN_VALUECHANGED = 0xF00,
    EUN_EDITFINISHED = 0xF01,
};

class CEditUnit : public CEdit
{
    DECLARE_DYNAMIC(CEditUnit)
public:
    CEditUnit();
    ~CEditUnit() override;

    void DDX_UShort(CDataExchange* pDX, int nIDC, unsigned short& value, int unit, int precision = -1, int width = -1);
    void DDX_Int(CDataExchange* pDX, int nIDC, int& value, int unit, int precision = -1, int width = -1);
    void DDX_Float(CDataExchange* pDX, int nIDC, float& value, int unit, int precision = -1, int width = -1);
    void DDX_Double(CDataExchange* pDX, int nIDC, double& value, int unit, int precision = -1, int width = -1);
    void DDV_MinMax(CDataExchange* pDX, double value, double minimum, double maximum);
    void DDV_Range(CDataExchange* pDX, double value);
    void DDX_Step(CDataExchange* pDX, double step);

    bool GetValue(double& value);
    bool SetValue(double value);
    void SetStep(double step);
    void SetUnit(int unit, int precision, int width);
    void SetRange(CDataExchange* pDX, double minimum, double maximum);

    void SetWantSpin(bool want) { m_bWantSpin = want; }
    void SetReverse(bool reverse) { m_bReverse = reverse; }

    int GetUnit() const { return m_nUnit; }
    double GetStep() const { return m_dStep; }
    double GetMinimum() const { return m_dMin; }
    double GetMaximum() const { return m_dMax; }
    bool IsWrapping() const { return m_bWrap; }
    bool IsSpinning() const { return m_bSpinning; }
    double GetLastGoodValue() const { return m_dLastGood; }
    CKSpinButton* GetSpin() const { return m_pSpin; }

protected:
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()

private:
    void PrepareExchange(CDataExchange* pDX, int nIDC, double value, int unit, int precision, int width);
    void AttachSpin();
    // The text parsed in the unit when it parses and lies in the range,
    // else the last good value.
    double CurrentValue();
    void ShowValue(double value);
    void Reformat();
    void EndSpin();
    void Notify(UINT code);

    CString m_strEmpty;
    CKSpinButton* m_pSpin { nullptr };
    int m_nUnit { -1 };
    int m_nPrecision { -1 };
    int m_nWidth { -1 };
    double m_dMin { 0.0 };
    double m_dMax { 0.0 };
    double m_dStep { 1.0 };
    double m_dScale { 1.0 };
    double m_dLastGood { 0.0 };
    bool m_bWantSpin { true };
    bool m_bWrap { false };
    bool m_bSpinning { false };
    bool m_bReverse { false };
};
