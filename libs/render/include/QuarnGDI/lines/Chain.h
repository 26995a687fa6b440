// CChain: the settings of a chain line: elements placed along a path every
// spacing (document units), the first half a spacing from the start.
//
// - dabs: copies placed at each position, spread across the line (1 or more);
// - order type: 0 the elements in turn, 1 at random, 2 forth and back;
// - rotation and rotation increment (hundredths of a degree): the first
//   element's turn, and what each next one adds;
// - follow path: elements also turn with the path's direction;
// - offset and offset type: distance off the path to the left (negative: to
//   the right); type 0 always that side, 1 alternating sides, 2 a random
//   distance up to the offset;
// - scale and scale increment: the first element's scale, and the factor
//   each next one is scaled by (1 keeps them alike);
// - seed: the random choices come from it alone (the 15-bit generator).
//
// The base chain has no elements; the program's display lists supply them
// (GetCount, GetItemBounds, RenderItem).
#pragma once
#include <afxobject.h>
#include <atltypes.h>
#include <functional>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CChain : public CObject {
    DECLARE_SERIAL(CChain)
public:
    explicit CChain(double spacing = 36000);
    CChain(const CChain &other);
    CChain &operator=(const CChain &other);
    ~CChain() override;

    double GetSpacing() const { return m_spacing; }
    // At least 1 unit.
    void SetSpacing(double spacing);
    int GetDabs() const { return m_dabs; }
    void SetDabs(int dabs);
    int GetOrderType() const { return m_orderType; }
    void SetOrderType(int type) { m_orderType = type; }
    int GetRotation() const { return m_rotation; }
    void SetRotation(int rotation) { m_rotation = rotation; }
    int GetRotationIncrement() const { return m_rotationIncrement; }
    void SetRotationIncrement(int increment) { m_rotationIncrement = increment; }
    bool IsFollowPath() const { return m_followPath; }
    void SetIsFollowPath(bool follow) { m_followPath = follow; }
    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    int GetOffsetType() const { return m_offsetType; }
    void SetOffsetType(int type) { m_offsetType = type; }
    double GetScale() const { return m_scale; }
    void SetScale(double scale);
    double GetScaleIncrement() const { return m_scaleIncrement; }
    void SetScaleIncrement(double increment);
    int GetSeed() const { return m_seed; }
    void SetSeed(int seed) { m_seed = seed; }

    // The elements (none in the base chain).
    virtual int GetCount() const { return 0; }
    // Element n's bounds through the transform (empty in the base chain).
    virtual void GetItemBounds(CRect &bounds, const Q2DLtGeneral &transform, int n) const;
    // Draws element n placed by the transform (nothing in the base chain).
    virtual void RenderItem(CRenderContextStack *pStack, const Q2DLtGeneral &transform, int n) const {}
    virtual CChain *Clone() const { return new CChain(*this); }
    // Spacing as the widest element's width (when there are elements).
    void SetSpacingFromVisibleBoxes();

    // Lengths (spacing, offset) scale by the transform's mean scale.
    virtual void Transform(const Q2DLtBase &t);

    // The placements along a flattened path (document units): for each one
    // the element index and the map from element space into the document.
    void Place(const double *xy, int n, bool closed,
               const std::function<void(int index, const Q2DLtGeneral &placement)> &place) const;

    // Same settings (the elements are the subclass's to compare).
    virtual bool operator==(const CChain &other) const;
    bool operator!=(const CChain &other) const { return !(*this == other); }
    virtual UINT GetHash() const;

    // Own schema, then the settings.
    void Serialize(CArchive &ar) override;

    // As CColour::AdoptFromArchive: true the first time an owner takes it.
    bool AdoptFromArchive()
    {
        const bool first = !m_adopted;
        m_adopted = true;
        return first;
    }

private:
    bool m_adopted { false };
    double m_spacing { 36000 };
    int m_dabs { 1 };
    int m_orderType { 0 };
    int m_rotation { 0 };
    int m_rotationIncrement { 0 };
    bool m_followPath { true };
    double m_offset { 0 };
    int m_offsetType { 0 };
    double m_scale { 1 };
    double m_scaleIncrement { 1 };
    int m_seed { 0 };
};

}  // namespace QuarnGDI
