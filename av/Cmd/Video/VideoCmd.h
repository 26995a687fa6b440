// The base of the commands that make pictures. Every pin carries CVideoData;
// configurations travel upstream as CVideoConfig (area and pixel format), and
// output bitmaps come from the engine's bitmap allocator.
#pragma once

#include "Cmd/core/AVCmd.h"

#include "engine/bitmaps/BitmapAllocator.h"

#include <atltypes.h>

class Q2DLtPlanar;

namespace QuarnAV {
class CVideoFrame;
}

namespace QuarnAV::Cmd::Video {

class CVideoData;

class CVideoCmd : public Cmd::CAVCmd
{
    DECLARE_DYNAMIC(CVideoCmd)

public:
    CVideoCmd(int inputCount, int outputCount);

    // The CAVCmd part and the allocator, from another video command only.
    void CopyFrom(const CCmd& other) override;
    // Asks the inputs for what the outputs' configurations need.
    void UpdateInputConfigs(int index) override;
    // Twice the output area.
    double GetOwnCost() const override;

    // The input and output field codes of a command that changes the field
    // structure; false for one that does not.
    virtual bool GetFieldCodes(int codes[2]) const { return false; }
    // Whether the command commutes with a weighted sum of pictures.
    virtual bool IsLinear() const { return false; }
    // Re-expresses the command's own transform for the other field structure.
    virtual bool ChangeBasis(int from, int to) { return false; }
    // Moves a frame-space transform to the other side of the command: out is
    // what follows the command, vertical what must stay before it.
    virtual bool TakeTransform(const Q2DLtPlanar& in, Q2DLtPlanar& out, Q2DLtPlanar& vertical) { return false; }
    // Extension points that no command takes up yet.
    virtual bool Hook3(int, int, int) { return false; }
    virtual bool Hook1(int) { return false; }
    // The input areas needed for the output areas: by default output 0's.
    virtual void GetRequiredInputRects(CRect inputs[], const CRect outputs[]);
    // The input pixel formats wanted: plain 32 bits by default.
    virtual void GetRequiredInputFormats(LONG inputs[], const LONG outputs[]);
    // Pixels asked for over the inputs' and the outputs' configurations.
    virtual LONGLONG GetInputArea() const;
    virtual LONGLONG GetOutputArea() const;

    CBitmapAllocator* GetAllocator() const { return m_allocator; }
    void SetAllocator(CBitmapAllocator* allocator) { m_allocator = allocator; }

    // Empty when the pin has no video configuration.
    CRect GetOutputRect(int i) const;
    CRect GetInputRect(int i) const;
    // Plain 32 bits when the pin has no video configuration.
    LONG GetInputFormat(int i) const;
    CRect ClipToOutput(int i, const CRect& rect) const;

    // The frame on an input, or null when the item there is not video data.
    CVideoFrame* GetInputFrame(int i) const;
    CVideoData* GetInputData(int i) const;
    // Places a new item holding the frame on an output; false when the pin refuses it.
    bool PlaceOutput(int i, CVideoFrame* frame);

    // A fresh frame at rect with a zero-filled forced bitmap of its size (without
    // zero, only what a forced size adds beyond rect is cleared: the caller
    // fills the frame); null when the bitmap cannot be had.
    CVideoFrame* MakeFrame(const CRect& rect, PixelFormat format, OriginType origin = OriginType_Any,
                           bool zero = true) const;

    // A frame that only this command holds may be changed in place.
    static bool IsWritable(const CVideoFrame* frame);

    // Where a command writes its picture: the input frame itself at its point
    // inPlaceAt when the command may write in place, else a new frame of rect
    // (format of the input's bitmap, not zero-filled) from (0, 0).
    struct WriteTarget {
        Kernel::CPtr<CVideoFrame> frame;
        CBitmap* bitmap = nullptr;
        CPoint at;
    };
    // False when the new frame cannot be had.
    bool ChooseTarget(CVideoFrame* in, bool inPlace, const CPoint& inPlaceAt, const CRect& rect,
                      WriteTarget& target) const;

protected:
    // Hands a made or reused frame out of a shape's Execute with one reference.
    static CmdResult Produce(CVideoFrame*& out, CVideoFrame* frame);
    // Hands out a picture of nothing: a 0 x 0 bitmap of the format (made
    // exactly, not under a forced format) and empty rectangles.
    CmdResult ProduceEmpty(CVideoFrame*& out, PixelFormat format) const;
    // The command's allocator, or the engine's when none was given (tests,
    // copies without one).
    CBitmapAllocator& Allocator() const;

private:
    CBitmapAllocator* m_allocator { nullptr };
};

} // namespace QuarnAV::Cmd::Video
