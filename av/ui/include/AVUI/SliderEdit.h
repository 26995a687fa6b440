// A slider coupled with an edit: slider positions map to values through a
// list of ranges, each with its own step, so that one slider runs finely over
// part of its span and coarsely over the rest; and an edit that holds a time.
#pragma once

#include "engine/time/TPos.h"

#include <QUI/Buddy.h>

#include <afxcmn.h>
#include <afxcoll.h>
#include <afxctl.h>
#include <afxdialog.h>

#include <vector>

namespace QuarnAV::UI {

// A trackbar drawn here (a flat channel along the top, a five-sided thumb
// pointing at it, a focus rectangle), with mouse and keys of its own, that
// tells its parent of every move with WM_HSCROLL as the trackbar does. It
// makes the window it subclasses self-drawn.
class CSliderCtrlEx : public CSliderCtrl, public QUIBuddiableControl
{
public:
    void SetBuddyValue(const QCUnit& value) override;
    QCUnit GetBuddyMinimum() const override;
    QCUnit GetBuddyMaximum() const override;
    QCUnit GetBuddyValue() const override;

    bool IsDragging() const { return m_dragging; }
    // The position under a point of the client area (not held to the range).
    int PositionFromPoint(CPoint point) const;

protected:
    void PreSubclassWindow() override;
    void Draw(CDC& dc);
    void Notify(UINT code);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void HScroll(UINT code, UINT position);
    DECLARE_MESSAGE_MAP()

private:
    bool m_dragging { false };
};

class CSliderEdit
{
public:
    struct RANGE
    {
        double minimum;
        double maximum;
        double step;
        int first;
        int last;
    };

    void DoDataExchange(CDataExchange* pDX, UINT editId, UINT sliderId);
    void SetRange(double minimum, double maximum, double value, double step, int decimals, bool replace);
    void AddRange(double minimum, double maximum, double step);
    void SetLimits(double minimum, double maximum);
    void SetDecimals(int decimals) { m_decimals = decimals; }
    // Held to the ranges (or the limits); shown at the next exchange.
    void SetValue(double value);
    double GetValue() const { return m_value; }
    double GetValueFromText();
    double GetValueFromSlider();
    void Enable(bool enable);
    bool IsEnabled() const;

    double PosToValue(int position) const;
    int ValueToPos(double value) const;
    int GetLastPosition() const { return m_ranges.empty() ? -1 : m_ranges.back().last; }
    CSliderCtrlEx& GetSlider() { return m_slider; }
    const CString& GetText() const { return m_text; }
    int GetPosition() const { return m_position; }

private:
    CString FormatValue(double value) const;

    CSliderCtrlEx m_slider;
    UINT m_editId { 0 };
    CWnd* m_parent { nullptr };
    CString m_text;
    int m_position { -1 };
    int m_decimals { 0 };
    double m_value { -1.0 };
    double m_limitMinimum { 0.0 };
    double m_limitMaximum { 0.0 };
    bool m_limited { false };
    std::vector<RANGE> m_ranges;
};

// An edit that holds a time position: typed text that reads as a time
// becomes it when the edit loses the focus; any other text reverts.
class CTimeCtrl : public CEdit
{
public:
    void SetTime(const CTPos& time);
    bool GetTime(CTPos& time) const;
    const CTPos& GetStoredTime() const { return m_time; }
    void OnKillFocus();

private:
    CTPos m_time;
};

// A relative position (0 to 1) on a ruled track with a thumb; dragging with
// the mouse is the subclasses' (a drag begun and cancelled in DoDragBegin
// goes no further). Created disabled: then it shows no thumb.
class CTimeSlider : public CWnd
{
public:
    static const CSize s_imageSize;

    // In rect, or in place of the placeholder control id when rect is null.
    BOOL Create(UINT id, CWnd* parent, CRect* rect, bool bestSize);
    static CSize GetBestSize(CSize wanted);
    void SetPos(double position);
    double GetPos() const { return m_position; }
    double GetPosFromPoint(CPoint point) const;
    void GetThumbRect(CRect& rect) const;
    const CRect& GetTrackRect() const { return m_track; }

protected:
    virtual void DoDragBegin(UINT, CPoint) {}
    virtual void DoDrag(UINT, CPoint) {}
    virtual void DoDragEnd(UINT, CPoint) {}
    void DrawBackground(CDC& dc);
    void DrawThumb(CDC& dc);

    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    bool m_dragging { false };

private:
    double m_position { 0.0 };
    CImageList m_thumb;
    CRect m_track;
};

} // namespace QuarnAV::UI
