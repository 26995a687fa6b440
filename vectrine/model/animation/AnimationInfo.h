// The animation preview kept in an animation document's "Animation" stream:
// one small picture per frame, so that file dialogs and browsers can play it
// without loading the document, and two values that stay at their defaults.
#pragma once

#include <afx.h>

#include <vnimaging.h>

class CKStorage;
class CVectrineDoc;

class CAnimationInfo : public CObject
{
    DECLARE_SERIAL(CAnimationInfo)
public:
    static constexpr int kDefaultFirst = 100;
    static constexpr int kDefaultSecond = -1;
    // Stored frames larger than this on either side are damage: the preview
    // is made at most 100 x 100.
    static constexpr LONG kMaxFrameSide = 4096;

    CAnimationInfo();
    ~CAnimationInfo() override;
    CAnimationInfo(const CAnimationInfo&) = delete;
    CAnimationInfo& operator=(const CAnimationInfo&) = delete;

    // No frames, values back to their defaults.
    void Reset();
    // The document's first spread rendered frame by frame, at most 100 x 100
    // pixels at 96 dpi, laid over white. True.
    bool Capture(CVectrineDoc& doc);
    // Frames are stored as pictures with their delays; a picture that cannot
    // be made or read raises the archive's generic exception. Schemas before
    // 12 have no frames; newer ones are refused.
    void Serialize(CArchive& ar) override;
    // The preview of a document file's storage, without the document; false
    // when the stream is missing or cannot be read (this object is then reset).
    bool ReadFromStorage(CKStorage& storage);

    int GetFirstValue() const { return m_nFirst; }
    int GetSecondValue() const { return m_nSecond; }
    void SetValues(int first, int second);
    // The frames, owned by this object (null for none).
    HIMGBITMAPLIST GetFrames() const { return m_hFrames; }
    // Takes the list (null for none).
    void SetFrames(HIMGBITMAPLIST hFrames);
    UINT GetFrameCount() const;

private:
    int m_nFirst { kDefaultFirst };
    int m_nSecond { kDefaultSecond };
    HIMGBITMAPLIST m_hFrames { nullptr };
};
