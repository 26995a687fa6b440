// CStrokeRepeatArea: one section of a brush's texture as it is laid along a
// stroke: where it starts (a fraction 0..1 of the texture's width), how it
// repeats (0 stretched, 1 simple, 2..10 that many parts) and whether it does.
#pragma once

namespace QuarnGDI {

struct CStrokeRepeatArea {
    double start { 0 };
    int method { 0 };
    bool repeat { false };

    bool operator==(const CStrokeRepeatArea &o) const
    {
        return start == o.start && method == o.method && repeat == o.repeat;
    }
    bool operator!=(const CStrokeRepeatArea &o) const { return !(*this == o); }
};

}  // namespace QuarnGDI
