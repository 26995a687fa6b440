// The progress object of long operations: the common progress model, shown
// in the main window's status bar once it has a caption.
#pragma once

#include <Common/Progress.h>

class CWnd;

// What the main window shows: the caption, its colours and the range.
class ProgressHint : public CObject
{
public:
    explicit ProgressHint(const CString& caption) : m_caption(caption) {}

    CString m_caption;
    COLORREF m_firstColour { 0 };
    COLORREF m_secondColour { 0 };
    COLORREF m_thirdColour { 0 };
    int m_start { 0 };
    int m_end { 0 };
    int m_pos { 0 };
    int m_step { 0 };
    int m_reserved { 0 };
};

class VNProgress : public QCProgress
{
public:
    VNProgress();
    VNProgress(int start, int end, int step);
    ~VNProgress() override;

    // Names the window whose status bar shows the progress (the main frame)
    // and the caption; nothing shows until Restart starts the display.
    void ShowCaption(CWnd* mainFrame, const CString& caption);
    void ShowCaption(CWnd* mainFrame, UINT captionId);

    void Reset() override;
    void SetRange(int start, int end, int step) override;
    void Extend(int n) override;
    void Restart() override;
    void Complete() override;
    void Step() override;
    void Advance(int n) override;
    void SetEnd(int value) override;
    void SetPos(int value) override;

    bool IsRunning() const { return m_running; }

private:
    enum class Change { Start, End, Update, Release, NewStep, NewRange };
    void OnChange(Change kind);

    bool m_shown { false };
    CWnd* m_owner { nullptr };
    ProgressHint* m_hint { nullptr };
    bool m_ownsHint { false };
    bool m_running { false };
};
