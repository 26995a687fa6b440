// CStroke_Brush: a brush that a stroke line style draws along a line: a
// shared object of the brush tables (identity and label), a texture (a picture and
// the part of it used) laid along the stroke in sections (repeat areas: a
// head, a body that repeats by its method, a tail; none: stretched whole),
// and a "max opacity blend" flag; or, for a vector brush, a vector
// description laid along the stroke by the same sections. Brushes are shared
// by reference count.
// Each brush may live in a file of its own (SerializeFile).
#pragma once
#include <Common/CryptoObject.h>
#include <Kernel/Ptr.h>
#include <afxobject.h>
#include <afxstr.h>
#include <atltypes.h>
#include <memory>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>
#include "StrokeRepeatArea.h"
#include "StrokeVectorDesc.h"

namespace QuarnGDI {

class CStroke_Brush : public QCCryptoObject {
    DECLARE_SERIAL(CStroke_Brush)
public:
    // A new identity.
    CStroke_Brush();
    // The same brush: identity included.
    CStroke_Brush(const CStroke_Brush &other);
    // Takes the other's settings and file names; keeps its own identity.
    CStroke_Brush &operator=(const CStroke_Brush &other);
    ~CStroke_Brush() override;

    // The picture laid along strokes (null: none) and the part of it used
    // (the whole picture when empty).
    void SetTexture(CLtBitmap *pTexture, const CRect *pClip = nullptr);
    CLtBitmap *GetTexture() const { return m_texture.Get(); }
    bool HasTexture() const;
    CRect GetTextureClip() const;

    // A vector brush's description (null: none); it is kept whole, as the
    // brush's copies share it.
    const CStrokeVectorDesc *GetVectorDesc() const { return m_vector.get(); }
    bool HasVectorDesc() const { return m_vector && !m_vector->IsEmpty(); }
    void SetVectorDesc(const CStrokeVectorDesc *pDesc);

    const std::vector<CStrokeRepeatArea> &GetRepeatAreas() const { return m_areas; }
    // At most 64 are kept, starts clamped to 0..1.
    void SetRepeatAreas(const std::vector<CStrokeRepeatArea> &areas);
    bool IsMaxOpacityBlend() const { return m_maxOpacityBlend; }
    void SetMaxOpacityBlend(bool on) { m_maxOpacityBlend = on; }

    // The brush's file (second false) and a second name (second true).
    void SetFileName(LPCTSTR name, bool second = false);
    const CString &GetFileName(bool second = false) const { return second ? m_secondFileName : m_fileName; }
    // Reads (load true) the brush from its file, or writes it there (a new
    // file replaces the old one only once it is complete). False when there
    // is no file name or the file cannot be read or written; a failed read
    // leaves the brush as it was.
    bool SerializeFile(BOOL load);
    // Stores a copy of the brush file of the name in the source folder into
    // the destination folder under the same name. The name must be a plain
    // file name (no folders); false otherwise or when copying fails.
    static bool StoreProxy(LPCTSTR sourceFolder, LPCTSTR destFolder, LPCTSTR fileName);

    // Same label, texture, vector description, areas and flag (identity and
    // file names aside).
    bool operator==(const CStroke_Brush &other) const;
    bool operator!=(const CStroke_Brush &other) const { return !(*this == other); }
    UINT GetHash() const;

    // Own schema, identity, label, texture (an archive object or null), its
    // clip, the flag and the areas; a brush with a vector description writes
    // schema 2 and the description after the areas.
    void Serialize(CArchive &ar) override;

private:
    Kernel::CPtr<CLtBitmap> m_texture;
    CRect m_clip;
    std::vector<CStrokeRepeatArea> m_areas;
    std::shared_ptr<const CStrokeVectorDesc> m_vector;
    bool m_maxOpacityBlend { false };
    CString m_fileName;
    CString m_secondFileName;
};

}  // namespace QuarnGDI
