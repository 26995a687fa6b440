// Pictures for the picture tests, a filter the tests hold open until they
// let it finish, and a window that receives the adjustment threads' message
// with a pump that waits for it.
#pragma once

#include "model/objects/pictures/AdjustImageMessage.h"
#include "model/objects/pictures/AdjustImageThreadManager.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/EffectFilter.h>
#include <Raster/EffectFilterProgress.h>
#include <Raster/FilterParams.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace PicturesTest {

// A picture of one colour, or with four coloured quarters when asked.
inline Kernel::CPtr<QuarnGDI::CLtBitmap> MakeBitmap(LONG width, LONG height, DWORD argb, LONG bpp = 24, bool quarters = false)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
    // Widening one factor first makes the product a size_t, so it is not computed in LONG.
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height, argb);
    // Quarters replace the given colour completely. Halves use integer division, so an odd width
    // or height gives its extra column or row to the right or bottom: a width of 5 splits into 2
    // and 3.
    if (quarters)
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = y < height / 2 ? (x < width / 2 ? 0xFFD03030 : 0xFF30A030)
                                                                            : (x < width / 2 ? 0xFF3050D0 : 0xFFE0C020);
    bitmap->SetARGB(width, height, pixels.data(), bpp == 32);
    return bitmap;
}

inline Kernel::CPtr<QuarnGDI::BitmapResource> MakeResource(LONG width, LONG height, DWORD argb, bool quarters = false)
{
    return new QuarnGDI::BitmapResource(MakeBitmap(width, height, argb, 24, quarters).Get());
}

// A filter that runs until the gate opens or it is cancelled.
inline std::atomic<bool>& Gate()
{
    // A static in an inline function is one object for the whole program. It is atomic because the
    // test thread sets it while worker threads poll it.
    static std::atomic<bool> gate { false };
    return gate;
}

class CGatedParams : public CFilterParams
{
public:
    int GetType() const override { return 90; }
    CGatedParams* Clone() const override { return new CGatedParams; }
    // The class has no state, so the type number alone decides equality and Clone can return a new
    // object.
    bool IsEqual(const CFilterParams& other) const override { return other.GetType() == 90; }
    CEffectFilter* CreateFilter() const override
    {
        class CGated : public CEffectFilter
        {
        public:
            int Apply(Kernel::CBaseBitmap&) override
            {
                // Checks once a millisecond for an open gate or a cancel. Progress may be null, in
                // which case just the gate can end the loop. Without the cancel check, stopping a
                // thread would not release a filter whose gate stays closed.
                while (!Gate()) {
                    if (GetProgress() != nullptr && GetProgress()->IsCancelled())
                        return Cancelled;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return Success;
            }
        };
        return new CGated;
    }
};

inline LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Other messages must reach the default procedure, including those sent during creation, or
    // CreateWindowExW would fail.
    if (message == AdjustImageFinishedMessage)
        return DeliverAdjustedImage(wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Stands in for the main window while it lives.
class CReceiver
{
public:
    CReceiver()
    {
        // The class is registered once per process, because a second registration under the same
        // name would fail when the next receiver is made.
        static const ATOM atom = [] {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &ReceiverProc;
            wc.lpszClassName = L"AdjustmentReceiver";
            return RegisterClassExW(&wc);
        }();
        (void)atom;
        m_hwnd = CreateWindowExW(0, L"AdjustmentReceiver", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        AdjustImageThreadManager::Instance().SetMessageWindow(m_hwnd);
    }
    // The order matters: threads are stopped while the window still exists, Pump dispatches what
    // they posted, and then the manager forgets the handle before it becomes invalid. Closing the
    // gate last makes the next test's gated filters block again.
    ~CReceiver()
    {
        // Nothing may stay listed for the next test.
        AdjustImageThreadManager::Instance().StopAll();
        Pump();
        AdjustImageThreadManager::Instance().SetMessageWindow(nullptr);
        DestroyWindow(m_hwnd);
        Gate() = false;
    }
    HWND Handle() const { return m_hwnd; }

    static void Pump()
    {
        MSG msg;
        // A null window handle takes messages for any window of this thread. The loop ends once
        // the queue is empty and does not wait for more.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The condition is tested before the clock, so one that already holds succeeds without
    // pumping. On timeout it returns false for the caller to assert on, instead of hanging the
    // test run.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    HWND m_hwnd { nullptr };
};

}  // namespace PicturesTest
