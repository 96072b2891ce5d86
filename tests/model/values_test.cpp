/*
 * Checks the small value types used for codes, ids, sizes and host names. The id tests start from
 * a default CExtendedData, which is valid, and spoil one field at a time to see which ones decide
 * validity. The code tests cover the byte list's bounds and its assignment, and the host name
 * table lists what is accepted or refused before a name is used.
 */
#include <gtest/gtest.h>

#include "editor/model/values.h"
#include "support/case_names.h"

// Validity does not require a channel or an extender: both start at -1 and the record still
// passes. The device, brand and code set start at real numbers because a -1 in one of them would
// make it invalid.
TEST(ExtendedData, DefaultsAreValidAndNotRouted) {
    const CExtendedData data;
    EXPECT_TRUE(data.IsValid());
    EXPECT_EQ(data.GetDeviceId().GetDeviceId(), 13);
    EXPECT_EQ(data.GetBrandId().GetBrandId(), 347);
    EXPECT_EQ(data.GetCodeSetId().GetCodeSetId(), 9000);
    EXPECT_EQ(data.GetChannelId().GetChannelID(), -1);
    EXPECT_EQ(data.GetExtenderId().GetExtenderID(), -1);
    EXPECT_EQ(data.GetSignalType(), 0);
    EXPECT_EQ(data.GetHostName(), "");
}

enum class IdField { Device, Brand, CodeSet, Channel, Extender };
struct ValidityCase {
    IdField field;
    bool validAfterMinusOne;
};
class ExtendedDataValidity : public ::testing::TestWithParam<ValidityCase> {};

// The other fields keep their valid defaults, so the result depends on the one id set to -1.
// Device, brand and code set turn the record invalid; channel and extender do not.
TEST_P(ExtendedDataValidity, OnlyDatabaseIdsDecide) {
    const auto c = GetParam();
    CExtendedData data;
    switch (c.field) {
    case IdField::Device: {
        CDeviceID id;
        id.SetDeviceId(-1);
        data.SetDeviceId(id);
        break;
    }
    case IdField::Brand: {
        CBrandID id;
        id.SetBrandId(-1);
        data.SetBrandId(id);
        break;
    }
    case IdField::CodeSet: {
        CCodeSetID id;
        id.SetCodeSetId(-1);
        data.SetCodeSetId(id);
        break;
    }
    case IdField::Channel: {
        CChannelID id;
        id.SetChannelID(-1);
        data.SetChannelId(id);
        break;
    }
    case IdField::Extender: {
        CExtenderID id;
        id.SetExtenderID(-1);
        data.SetExtenderId(id);
        break;
    }
    }
    EXPECT_EQ(data.IsValid(), c.validAfterMinusOne);
}
INSTANTIATE_TEST_SUITE_P(Fields, ExtendedDataValidity,
                         ::testing::Values(ValidityCase{IdField::Device, false},
                                           ValidityCase{IdField::Brand, false},
                                           ValidityCase{IdField::CodeSet, false},
                                           ValidityCase{IdField::Channel, true},
                                           ValidityCase{IdField::Extender, true}),
                         izav::test::CaseName);

// The unset values differ: -1 for a function id, but 0 for a CGID.
TEST(Ids, DefaultsOfTheIdClasses) {
    EXPECT_EQ(CFunctionID().GetFunctionId(), -1);
    EXPECT_EQ(CGID().GetGID(), 0);
    EXPECT_EQ(CGID().GetName(), "");
}

// AddCodeElement returns the index of the new element. A read outside the list gives 0 and not an
// error, so a caller has to compare with GetNrOfCodeElements to tell a missing element from a
// stored zero.
TEST(Code, OutOfRangeElementsReadZero) {
    CCode code;
    EXPECT_EQ(code.GetCodeElement(0), 0);
    EXPECT_EQ(code.AddCodeElement(0x5A), 0);
    EXPECT_EQ(code.AddCodeElement(0x11), 1);
    EXPECT_EQ(code.GetCodeElement(-1), 0);
    EXPECT_EQ(code.GetCodeElement(2), 0);
    EXPECT_EQ(code.GetCodeElement(1), 0x11);
}

// Both ways of copying are run on the object itself. Either would leave no bytes if it emptied the
// target before reading the source.
TEST(Code, SelfAssignmentKeepsTheBytes) {
    CCode code;
    code.AddCodeElement(1);
    code.AddCodeElement(2);
    CCode& same = code;
    code = same;
    code.CopyFolders(same);
    ASSERT_EQ(code.GetNrOfCodeElements(), 2);
    EXPECT_EQ(code.GetCodeElement(1), 2);
}

// The old 9 must be gone, not kept in front of the four new bytes.
TEST(Code, AssigningALongerCodeReplacesAllBytes) {
    CCode shorter, longer;
    shorter.AddCodeElement(9);
    for (int i = 0; i < 4; ++i)
        longer.AddCodeElement(static_cast<std::uint8_t>(i));
    shorter = longer;
    EXPECT_EQ(shorter, longer);
    EXPECT_EQ(shorter.GetNrOfCodeElements(), 4);
}

// The constructor takes the height first, then the width, the reverse of SetDimension(width,
// height) on widgets. Swapping them compiles without complaint.
TEST(Dimension, DefaultIsMinusOneByMinusOne) {
    const CDimension d;
    EXPECT_EQ(d.GetHeight(), -1);
    EXPECT_EQ(d.GetWidth(), -1);
    const CDimension hw(10, 20);
    EXPECT_EQ(hw.GetHeight(), 10);
    EXPECT_EQ(hw.GetWidth(), 20);
}

struct HostCase {
    const char* name;
    bool valid;
};
class HostNames : public ::testing::TestWithParam<HostCase> {};
TEST_P(HostNames, AreCheckedBeforeUse) {
    EXPECT_EQ(izav::IsValidHostName(GetParam().name), GetParam().valid) << GetParam().name;
}
// A label may not start or end with a hyphen, and an empty label between two dots is refused. The
// last name is six times ten letters plus four digits, 64 characters, one more than a DNS label
// may have.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostNames,
    ::testing::Values(HostCase{"extender-1", true}, HostCase{"ext.local", true},
                      HostCase{"", false}, HostCase{"-bad", false}, HostCase{"bad-", false},
                      HostCase{"a..b", false}, HostCase{"a b", false}, HostCase{"x;rm -rf", false},
                      HostCase{"../etc", false},
                      HostCase{"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij1234",
                               false}),
    izav::test::CaseName);
