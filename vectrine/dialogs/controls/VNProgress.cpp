/*
 * Mirrors each change of the progress model into the main frame's display. The overrides let the
 * base class change its numbers first, then call OnChange, which copies them into the hint and
 * passes that to the frame. Without a caption just the running flag is kept. Restart begins the
 * display and Complete ends it.
 */
#include "dialogs/controls/VNProgress.h"

#include "app/MainFrame.h"

#include <Common/ResString.h>

VNProgress::VNProgress() = default;

VNProgress::VNProgress(int start, int end, int step) : QCProgress(start, end, step) {}

// Completing comes before the hint is freed. The owner pointer is used here once a caption was
// set, so that window must outlive this object.
VNProgress::~VNProgress()
{
    // An operation that returns early never leaves its bar behind.
    if (m_running)
        Complete();
    if (m_shown)
        OnChange(Change::Release);
    // Release has already cleared the pointer if it freed the hint, and deleting null does
    // nothing.
    delete m_hint;
    m_hint = nullptr;
}

void VNProgress::ShowCaption(CWnd* mainFrame, const CString& caption)
{
    m_owner = mainFrame;
    m_shown = true;
    // A second caption replaces the first hint, which this object owns.
    delete m_hint;
    m_hint = new ProgressHint(caption);
    const COLORREF caption_colour = ::GetSysColor(COLOR_ACTIVECAPTION);
    // Without visual themes the caption is drawn in the default colour.
    m_hint->m_firstColour = 0;
    m_hint->m_secondColour = caption_colour;
    m_hint->m_thirdColour = caption_colour;
    // The range is copied as it stands now; later changes reach the hint through OnChange.
    m_hint->m_start = GetStart();
    m_hint->m_end = GetEnd();
    m_hint->m_step = GetStep();
    m_hint->m_pos = GetPos();
    m_hint->m_reserved = 0;
    m_ownsHint = true;
}

void VNProgress::ShowCaption(CWnd* mainFrame, UINT captionId) { ShowCaption(mainFrame, QCResString(captionId)); }

void VNProgress::Reset()
{
    QCProgress::Reset();
    OnChange(Change::Update);
}

void VNProgress::SetRange(int start, int end, int step)
{
    QCProgress::SetRange(start, end, step);
    OnChange(Change::NewStep);
}

void VNProgress::Extend(int n)
{
    QCProgress::Extend(n);
    OnChange(Change::NewRange);
}

void VNProgress::Restart()
{
    // Reset sends its own Update ahead of the Start.
    Reset();
    OnChange(Change::Start);
}

void VNProgress::Complete()
{
    QCProgress::Complete();
    OnChange(Change::End);
}

void VNProgress::Step()
{
    QCProgress::Step();
    OnChange(Change::Update);
}

void VNProgress::Advance(int n)
{
    QCProgress::Advance(n);
    OnChange(Change::Update);
}

void VNProgress::SetEnd(int value)
{
    QCProgress::SetEnd(value);
    OnChange(Change::NewRange);
}

void VNProgress::SetPos(int value)
{
    QCProgress::SetPos(value);
    OnChange(Change::Update);
}

void VNProgress::OnChange(Change kind)
{
    if (m_shown) {
        // Null when the owner is another kind of window; the hint is still kept current, but
        // nothing is displayed.
        auto* frame = dynamic_cast<CMainFrame*>(m_owner);
        switch (kind) {
        case Change::Start:
            if (m_hint != nullptr) {
                m_hint->m_pos = GetPos();
                if (frame != nullptr)
                    frame->StartProgress(m_hint);
            }
            break;
        case Change::End:
            if (frame != nullptr)
                frame->EndProgress();
            break;
        case Change::Update:
            if (m_hint != nullptr) {
                m_hint->m_pos = GetPos();
                if (frame != nullptr)
                    frame->SetProgress(m_hint);
            }
            break;
        case Change::Release:
            if (m_ownsHint) {
                delete m_hint;
                m_hint = nullptr;
            }
            break;
        case Change::NewStep:
        case Change::NewRange:
            if (m_hint != nullptr) {
                // The step is copied for SetRange alone; Extend and SetEnd leave the hint's step
                // as it was.
                if (kind == Change::NewStep)
                    m_hint->m_step = GetStep();
                m_hint->m_start = GetStart();
                m_hint->m_end = GetEnd();
                m_hint->m_pos = GetPos();
                // Before Start the new range waits in the hint, which StartProgress then receives
                // whole.
                if (m_running && frame != nullptr)
                    frame->SetProgressRange(m_hint);
            }
            break;
        }
    }
    // Set even without a caption, so IsRunning and the destructor work for an undisplayed
    // operation too.
    if (kind == Change::Start)
        m_running = true;
    else if (kind == Change::End)
        m_running = false;
}
