// The oldest documents: a compound file whose picture is one stream of
// tagged 8-bit text, "CONTENTS", with its page settings, the guides of the
// first spread and its drawing objects. Read into a document of the current
// model; combinations and placed pictures come out as their older objects,
// which the old-object conversion turns into current ones afterwards.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <afx.h>

#include <optional>
#include <vector>

class CKStorage;
class CVectrineDoc;
namespace Story {
class CRoot;
}

struct CLegacyPicture
{
    double version { -1 };
    // As the last "m" and "r" tags gave them.
    std::optional<CRect> margins;
    std::optional<CSize> sheet;
    // The first spread's guides by direction (0, then 1).
    std::vector<LONG> guides[2];
    CBaseDoVector objects;
};

// The picture of the bytes: its version (1 to 4), or -1 when they do not
// start with the header of such a picture. Damage raises the generic file
// exception. Without a picture only the header is read. Text objects take
// their stories from the root (none: they stay empty).
double ParseLegacyPicture(const BYTE* pBytes, size_t nBytes, CLegacyPicture* pPicture, Story::CRoot* pRoot);

// The picture of the storage's "CONTENTS" stream: its version, or -1 when
// there is no such stream or it holds no such picture. With a document, the
// document starts afresh and takes the page settings, guides and objects;
// without one only the header is read.
double ReadLegacyContents(CVectrineDoc* pDoc, CKStorage& storage);
double ReadLegacyContents(CVectrineDoc* pDoc, const BYTE* pBytes, size_t nBytes);

// The version of the last header read, -1 before any.
float GetLegacyVersion();
