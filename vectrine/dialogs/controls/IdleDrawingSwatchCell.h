// CIdleDrawingSwatchCell: a swatch cell whose picture is slow to make (a
// chain line, say). The first paint only queues the work for the program's
// idle time and shows a placeholder (white); the idle pass makes the picture
// at the cell's size, keeps it and repaints the cell. A paint at another size
// drops the picture and queues it again.
//
// The idle queue belongs to the application, which installs it here
// (SetIdleQueue) at start-up; without one nothing is queued and cells keep
// their placeholder. A cell destroyed with its task queued clears the task,
// which then does nothing when the queue reaches it.
#pragma once

#include <QUI/SwatchWnd.h>

#include <functional>
#include <memory>

class CIdleDrawingSwatchCell : public QUISwatchCell
{
public:
    // Queues a call for the next idle pass. The call holds the task alive
    // until the queue runs or drops it.
    using IdleQueue = std::function<void(std::function<void()>)>;
    static void SetIdleQueue(IdleQueue queue);

    // The swatch that shows the cell (for its visibility and repaints).
    explicit CIdleDrawingSwatchCell(QUISwatchWnd* pSwatch);
    ~CIdleDrawingSwatchCell() override;
    CIdleDrawingSwatchCell(const CIdleDrawingSwatchCell&) = delete;
    CIdleDrawingSwatchCell& operator=(const CIdleDrawingSwatchCell&) = delete;

    void Paint(CDC& dc, const CRect& rect) override;
    // From the idle queue: makes the picture when it is still wanted.
    void DoIdleWork();

    bool HasPicture() const { return m_picture != nullptr; }
    bool IsQueued() const { return m_pending != nullptr; }

protected:
    // Draws the picture into the rectangle (0, 0, width, height) of a
    // memory DC; false when it cannot be made.
    virtual bool DrawPicture(CDC& dc, const CRect& rect) = 0;
    virtual void DrawPlaceholder(CDC& dc, const CRect& rect);

private:
    struct Task {
        CIdleDrawingSwatchCell* cell;
    };
    void Repaint();

    std::shared_ptr<Task> m_pending;
    std::shared_ptr<CBitmap> m_picture;
    int m_width { 0 };
    int m_height { 0 };
    QUISwatchWnd* m_pSwatch;
};
