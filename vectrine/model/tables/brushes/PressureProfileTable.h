// The application's pressure profiles: curves of the relative pen pressure
// along a brush stroke (x from 0, the start, to the last node's x, the end; y
// the pressure). One table for the program, kept in the user's registry (key
// "PressureProfiles", value "ProfileTable"); a missing copy gives ten built-in
// profiles, written at once. The Pressure pane and its dialogs read and change
// it, and draw their list items through it.
#pragma once

#include "model/settings/ConfigurableFromRegistry.h"

#include <afx.h>

#include <QuarnGDI/lines/PressureProfile.h>

#include <memory>
#include <vector>

struct tagDRAWITEMSTRUCT;

class PressureProfileTable : public CObject, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(PressureProfileTable)
public:
    // Made and loaded on first use; never saved at exit.
    static PressureProfileTable& Instance();

    PressureProfileTable() = default;
    PressureProfileTable(const PressureProfileTable&) = delete;
    PressureProfileTable& operator=(const PressureProfileTable&) = delete;

    int GetCount() const { return static_cast<int>(m_profiles.size()); }
    // Borrowed; null outside the table.
    const QuarnGDI::CPressureProfile* GetAt(int index) const;
    // Appends a copy (a null profile is ignored); with save, the registry follows.
    void Add(const QuarnGDI::CPressureProfile* profile, bool save);
    // Deletes one (an index outside the table is ignored); with save, the
    // registry follows.
    void Remove(int index, bool save);

    // One profile as an owner-drawn list or combo item: the area under the
    // curve, pressure growing upwards, on the highlight colour when selected.
    // Only the background for a negative index, a missing profile or one of no
    // length.
    void DrawItem(const tagDRAWITEMSTRUCT& item) const;

    // Schema, the count, then each profile.
    void Serialize(CArchive& ar) override;

    // As a settings object.
    CString GetKeyName() const override { return L"PressureProfiles"; }
    CString GetValueName() const override { return L"ProfileTable"; }
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    // The ten built-in profiles.
    void SetDefaults() override;

private:
    std::vector<std::unique_ptr<QuarnGDI::CPressureProfile>> m_profiles;
};
