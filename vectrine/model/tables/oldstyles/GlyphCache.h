// The process-wide cache of TrueType glyph outlines and font metrics, kept
// per font at one large size so that outlines and metrics scale to any text
// size without being fetched again. Older character attributes take their
// metrics from it and imported CAD text its outlines. Sets nobody uses are
// trimmed to the "FontCacheSize" oldest before a new set is made.
#pragma once

#include "model/base/Curve.h"

#include <afx.h>
#include <windows.h>

#include <memory>
#include <vector>

struct CGlyph
{
    WORD code { 0 };
    CRect box;
    int a { 0 }, b { 0 }, c { 0 };  // ABC widths; b is the advance callers use
    // Font units at the key's height, y growing downward; null when the
    // outline could not be had, empty for a blank.
    std::unique_ptr<CCurveList> outline;
};

class CGlyphSet : public CObject
{
public:
    explicit CGlyphSet(const LOGFONTW& key);
    ~CGlyphSet() override;

    // The key's numeric fields and face name are equal.
    bool HasKey(const LOGFONTW& key) const;
    const LOGFONTW& GetKey() const { return m_key; }
    // Made on first request, the same glyph afterwards.
    CGlyph* GetGlyph(WORD code);
    void AddUse() { ++m_uses; }
    void ReleaseUse() { --m_uses; }
    int GetUseCount() const { return m_uses; }

    int GetAscent() const { return m_ascent; }
    int GetDescent() const { return m_descent; }
    int GetAverageWidth() const { return m_averageWidth; }
    int GetDefaultWidth() const { return m_defaultWidth; }
    int GetInternalLeading() const { return m_internalLeading; }
    int GetExternalLeading() const { return m_externalLeading; }
    WCHAR GetBreakChar() const { return m_breakChar; }

    // A memory context with the set's font, made on the first lock and
    // deleted on the last unlock.
    HDC LockDC();
    void UnlockDC();

protected:
    virtual CGlyph* CreateGlyph(WORD) { return nullptr; }

    LOGFONTW m_key {};
    HFONT m_hFont { nullptr };
    int m_averageWidth { 0 }, m_defaultWidth { 0 }, m_ascent { 0 }, m_descent { 0 };
    int m_internalLeading { 0 }, m_externalLeading { 0 };
    WCHAR m_breakChar { 0 };

private:
    std::vector<std::unique_ptr<CGlyph>> m_glyphs;
    int m_uses { 0 };
    HDC m_hDC { nullptr };
    HGDIOBJ m_hOldFont { nullptr };
    int m_locks { 0 };
};

class CGlyphSetTt : public CGlyphSet
{
public:
    explicit CGlyphSetTt(const LOGFONTW& key);

protected:
    CGlyph* CreateGlyph(WORD code) override;

private:
    void BuildOutline(HDC hDC, CGlyph& glyph) const;
};

class CGlyphCache
{
public:
    static CGlyphCache& Instance();

    // The set of that font, made (after a trim) when there is none.
    CGlyphSet* FindOrCreateSet(const LOGFONTW& key);
    // Idle sets past the oldest "FontCacheSize" of them are deleted.
    void Trim();
    int GetSetCount() const { return static_cast<int>(m_sets.size()); }
    CGlyphSet* GetSet(int index) const { return m_sets.at(static_cast<size_t>(index)).get(); }
    int GetSizeLimit() const { return m_sizeLimit; }

private:
    CGlyphCache();

    std::vector<std::unique_ptr<CGlyphSet>> m_sets;
    int m_sizeLimit;
};

// A 16.16 fixed-point value to the nearest integer, halves away from zero.
int RoundFixed(LONG value);
