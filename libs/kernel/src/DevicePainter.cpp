/*
 * Holds one process-wide painter pointer, swapped and read atomically; the setter returns the
 * previous one and deletes nothing.
 */
#include "Kernel/DevicePainter.h"

#include <atomic>

namespace Kernel {

namespace {
std::atomic<CDevicePainter*> g_painter { nullptr };
} // namespace

CDevicePainter* SetDevicePainter(CDevicePainter* painter)
{
    return g_painter.exchange(painter);
}

CDevicePainter* GetDevicePainter()
{
    return g_painter.load();
}

} // namespace Kernel
