// Option sets: options by GUID, what reaches observers, the change count, and
// the export and capture sets' registered options.
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <Kernel/Ptr.h>

#include <gtest/gtest.h>
#include <winerror.h>

#include <vector>

using namespace QuarnAV;

namespace GraphOptionsTests {

DEFINE_GUID(kFlag, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
DEFINE_GUID(kCount, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
DEFINE_GUID(kName, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
DEFINE_GUID(kNever, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

class Recorder : public CGraphOptionsEvents
{
public:
    Recorder(int priority, long answer, std::vector<int>* order) : m_priority(priority), m_answer(answer), m_order(order)
    {
    }
    int GetObserverPriority() override { return m_priority; }
    long OnOptionChanged(bool send, bool rebuild) override
    {
        m_order->push_back(m_priority);
        m_calls.push_back({ send, rebuild });
        return m_answer;
    }
    std::vector<std::pair<bool, bool>> m_calls;

private:
    int m_priority;
    long m_answer;
    std::vector<int>* m_order;
};

Kernel::CPtr<CGraphOptions> MakeSet()
{
    Kernel::CPtr<CGraphOptions> set(new CGraphOptions);
    CGraphOption* flag = new CGraphOptionBool(true, false);
    CGraphOption* count = new CGraphOptionLong(true, true);
    CGraphOption* name = new CGraphOptionString;
    EXPECT_EQ(set->RegisterOption(kFlag, false, &flag), S_OK);
    EXPECT_EQ(flag, nullptr);
    set->RegisterOption(kCount, true, &count);
    set->RegisterOption(kName, true, &name);
    return set;
}

TEST(GraphOptions, OnlyRealChangesAreCountedAndToldInPriorityOrder)
{
    Kernel::CPtr<CGraphOptions> set = MakeSet();
    std::vector<int> order;
    Recorder low(0, 0, &order), high(5, 0, &order), alsoLow(0, 7, &order);
    set->AddObserver(&low);
    set->AddObserver(&high);
    set->AddObserver(&alsoLow);

    EXPECT_EQ(set->Set(kCount, 3L), 7);  // the last non-zero answer
    EXPECT_EQ(order, (std::vector<int>{ 5, 0, 0 }));
    EXPECT_EQ(low.m_calls.back(), std::make_pair(true, true));
    EXPECT_EQ(set->GetChangeCount(), 1u);
    // The same value changes nothing and tells nobody.
    EXPECT_EQ(set->Set(kCount, 3L), S_OK);
    EXPECT_EQ(set->GetChangeCount(), 1u);
    EXPECT_EQ(order.size(), 3u);
    // A null text equals the empty one.
    EXPECT_EQ(set->Set(kName, static_cast<const wchar_t*>(nullptr)), S_OK);
    EXPECT_EQ(set->GetChangeCount(), 1u);
    EXPECT_EQ(set->RemoveObserver(&alsoLow), S_OK);
    EXPECT_EQ(set->RemoveObserver(&alsoLow), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(set->Set(kFlag, true), S_OK);
    EXPECT_EQ(high.m_calls.back(), std::make_pair(true, false));
}

TEST(GraphOptions, LookupsTypesAndDeletedOptions)
{
    Kernel::CPtr<CGraphOptions> set = MakeSet();
    long number = -1;
    bool flag = true;
    CString text;
    struct Case
    {
        const char* what;
        long result;
        long expected;
    };
    const Case cases[] = {
        { "unknown GUID", set->Get(kNever, number), E_NOTIMPL },
        { "long read as bool", set->Get(kCount, flag), DISP_E_TYPEMISMATCH },
        { "bool set as text", set->Set(kFlag, L"x"), DISP_E_TYPEMISMATCH },
        { "plain long has no range", [&] { long a = 1, b = 2, c = 3, d = 4; return set->GetRange(kCount, a, b, c, d); }(),
          E_NOTIMPL },
        { "bool read", set->Get(kFlag, flag), S_OK },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_FALSE(flag);
    GraphOptionType type {};
    EXPECT_EQ(set->GetOptionType(kName, type), S_OK);
    EXPECT_EQ(type, GraphOption_String);
    // Removable options go; the rest stay.
    set->DeleteOptions(true);
    EXPECT_EQ(set->Get(kCount, number), E_NOTIMPL);
    EXPECT_EQ(set->Get(kName, text), E_NOTIMPL);
    EXPECT_EQ(set->Get(kFlag, flag), S_OK);
    EXPECT_EQ(set->RegisterOption(kFlag, false, nullptr), E_INVALIDARG);
}

TEST(GraphOptions, ExportAndCaptureSetsRegisterTheirOptions)
{
    struct Case
    {
        const char* what;
        Kernel::CPtr<CExportOptions> set;
        CExportOptions::FileType type;
        ULONG changes;
    };
    const Case cases[] = {
        { "AVI", new CAviExportOptions, CExportOptions::FileType_Avi, 3 },
        { "MPEG", new CMpgExportOptions, CExportOptions::FileType_Mpeg, 3 },
        { "WAV", new CWavExportOptions, CExportOptions::FileType_Wav, 3 },
        { "Windows Media", new CWmvExportOptions, CExportOptions::FileType_WindowsMedia, 3 },
        { "QuickTime", new CQuickTimeExportOptions, CExportOptions::FileType_QuickTime, 3 },
        { "AVI capture", new CAviCaptureOptions, CExportOptions::FileType_Avi, 5 },
        { "DV capture", new CDvCaptureOptions, CExportOptions::FileType_Avi, 4 },
        { "WAV capture", new CWavCaptureOptions, CExportOptions::FileType_Wav, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.set->GetFileType(), c.type);
        EXPECT_EQ(c.set->GetChangeCount(), c.changes);
        long spare = 0;
        bool flag = true, include = true;
        EXPECT_EQ(c.set->Get(GO_SpareLong, spare), S_OK);
        EXPECT_EQ(spare, 32);
        EXPECT_EQ(c.set->Get(GO_SpareFlag, flag), S_OK);
        EXPECT_FALSE(flag);
        EXPECT_EQ(c.set->Get(GO_IncludeVideo, include), S_OK);
        EXPECT_FALSE(include);
        CString name;
        EXPECT_EQ(c.set->Get(GO_FileName, name), S_OK);
    }
}

TEST(GraphOptions, GuidsCompareAsFourWordsAndNullOnlyEqualsNull)
{
    // The first word decides before any later byte.
    const GUID high { 1, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
    const GUID low { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 1 } };
    EXPECT_EQ(CompareGUID(&low, &high), -1);
    EXPECT_EQ(CompareGUID(&high, &low), 1);
    EXPECT_EQ(CompareGUID(&low, &low), 0);
    // The second word holds the second and third fields little-endian: the
    // third field is its high half.
    const GUID second { 0, 1, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
    const GUID third { 0, 0, 1, { 0, 0, 0, 0, 0, 0, 0, 0 } };
    EXPECT_EQ(CompareGUID(&second, &third), -1);
    EXPECT_TRUE(SafeIsEqualGUID(nullptr, nullptr));
    EXPECT_FALSE(SafeIsEqualGUID(&low, nullptr));
    const _guidinfo table[] = { { &low, 1 }, { &high, 2 }, { nullptr, 0 } };
    EXPECT_EQ(FindGUIDInfo(table, &high), 1);
    EXPECT_EQ(FindGUIDInfo(table, &kNever), -1);
}

} // namespace GraphOptionsTests
