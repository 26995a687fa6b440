// A window's pixels as the drawing layer shares them between threads: the
// window layer keeps one per window, its DCs draw into it on any thread.
//
// The rule: the surface's mutex guards its pixels and its size. A DC made
// over a surface (CreateSurfaceDC) takes it for the length of each drawing
// call and looks at the pixels afresh each time, so a DC kept across a
// resize draws into the pixels the window has now. The window layer takes it
// to resize the surface, to copy it to the screen and to read it. The mutex
// is recursive (drawing calls call one another) and is the innermost lock of
// the window layer: nothing takes the window layer's own lock and then this
// one. A call that reads one DC and draws on another takes both surfaces'
// locks together.
#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <mutex>

namespace VnGdi {

class WindowSurface {
public:
    // Held while the pixels or the size are used.
    std::recursive_mutex &Mutex() { return m_mutex; }

    // The pixels at the surface's size (lock held). A resize asked for since
    // the last look is made here, once: what lay inside every size asked for
    // keeps its pixels, the rest is white. A surface of no area is a null image.
    QImage &Image();
    // The size the window's client area has now (lock held).
    QSize Size() const { return m_size; }
    // Asks for another size (lock held). Nothing is allocated or copied until
    // the pixels are next needed, so a window that grows step by step while it
    // opens pays for one image.
    void Resize(const QSize &size);

private:
    std::recursive_mutex m_mutex;
    QImage m_image;
    QSize m_size { 0, 0 };
    // The part of the image every size asked for since it was made covers.
    QRect m_kept;
};

}  // namespace VnGdi
