// A source of test pictures, a window for the renderer to draw into, and
// the COM set-up the streaming tests share.
#pragma once
#include <streams.h>
#include <functional>

namespace dshowtest {

// Colour of a test frame's pixel (x, y counted from the top) as 0xRRGGBB:
// red left half, blue right half, white top four rows, a green bar that
// moves with the frame.
unsigned PatternColour(int frame, int x, int y, int width);

// A source of `frames` uncompressed frames of 24 or 32 bits (RGB), 16 (YUY2)
// or 12 (I420), 25 per second.
class PatternSource : public CSource {
public:
    PatternSource(int width, int height, int bits, int frames, HRESULT *phr);
    int Delivered() const;

private:
    class Stream;
    Stream *m_stream;
};

// An offscreen top-level window whose painting asks repaint (if set).
HWND MakeVideoWindow(int width, int height);
void SetRepaint(HWND hwnd, std::function<void(HDC)> repaint);
void Pump();
bool PumpUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// Every test thread is in the multithreaded apartment.
void EnsureCom();

template <class T> T *Query(IUnknown *unknown, REFIID riid)
{
    T *p = nullptr;
    return SUCCEEDED(unknown->QueryInterface(riid, reinterpret_cast<void **>(&p))) ? p : nullptr;
}

} // namespace dshowtest
