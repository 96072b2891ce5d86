/*
 * Checks the helpers that read fields and numbers from the remote's info text, pick items from a
 * comma list and reduce a received file name to a bare one. Tables of literal texts drive them
 * without any connection, and a PrintTo beside each case type gives the test framework readable
 * text for it.
 */
#include <gtest/gtest.h>

#include "devicelink/device_info.h"
#include "devicelink/vevarud_session.h"
#include "support/case_names.h"

using namespace riv4100;

struct InfoCase {
    const char* text;
    const char* key;
    const char* value;
};
// Going through std::string prints the text quoted with its control characters escaped, so a case
// holding line ends stays on one line.
void PrintTo(const InfoCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.text)) << " " << c.key;
}
class InfoValue : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoValue, IsTheFieldOfTheKey) {
    const auto c = GetParam();
    EXPECT_EQ(GetInfoValue(c.text, c.key), c.value);
}
// A key matches a whole field name: in "hostname:battery_level:5;battery_level:80" the first hit
// lies inside hostname's value, so 80 is expected. The value starts after the first colon, so
// "a:b" keeps its own. An absent key and an empty value both give "".
INSTANTIATE_TEST_SUITE_P(
    Texts, InfoValue,
    ::testing::Values(InfoCase{"hostname:a;battery_level:80", "battery_level", "80"},
                      InfoCase{"hostname:a;battery_level:80", "version", ""},
                      InfoCase{"hostname:a;version:1.6", "version", "1.6"},
                      InfoCase{"hostname:a;version:1.6\r\n", "version", "1.6"},
                      InfoCase{"hostname:battery_level:5;battery_level:80", "battery_level", "80"},
                      InfoCase{"protocol_version_major:2;version:1.7", "version", "1.7"},
                      InfoCase{"hostname:;x:1", "hostname", ""},
                      InfoCase{"hostname:a:b;x:1", "hostname", "a:b"},
                      InfoCase{" hostname :h", "hostname", "h"},
                      InfoCase{"hostname:a;\r\nbattery_level:80;\r\nversion:1.6\r\n",
                               "battery_level", "80"},
                      InfoCase{"hostname:a;\nversion:1.6\n", "version", "1.6"}),
    izav::test::CaseName);

// Zero is ambiguous here: it stands for a missing key and for text such as "abc" alike. Only a
// number out of range gives nullopt; 99999999999 does not fit in 32 bits.
TEST(InfoNumber, MissingOrNotANumberIsZeroAndOverflowIsRefused) {
    EXPECT_EQ(GetInfoNumber("a:1;battery_level:42", "battery_level"), 42);
    EXPECT_EQ(GetInfoNumber("a:1", "battery_level"), 0);
    EXPECT_EQ(GetInfoNumber("battery_level:abc", "battery_level"), 0);
    EXPECT_EQ(GetInfoNumber("battery_level:-3", "battery_level"), -3);
    EXPECT_EQ(GetInfoNumber("battery_level:99999999999", "battery_level"), std::nullopt);
}

struct ListCase {
    int n;
    const char* item;
};
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.n;
}
class ListItem : public ::testing::TestWithParam<ListCase> {};
TEST_P(ListItem, IsTheNthCommaSeparatedItem) {
    EXPECT_EQ(GetListItem("a,b,c", GetParam().n), GetParam().item);
}
// Items count from 0, and index 3 of three items gives an empty text instead of an error.
INSTANTIATE_TEST_SUITE_P(Items, ListItem,
                         ::testing::Values(ListCase{0, "a"}, ListCase{1, "b"}, ListCase{2, "c"},
                                           ListCase{3, ""}),
                         izav::test::CaseName);

struct RemoteNameCase {
    const char* received;
    const char* kept;
};
void PrintTo(const RemoteNameCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.received));
}
class RemoteName : public ::testing::TestWithParam<RemoteNameCase> {};
TEST_P(RemoteName, KeepsOnlyABareName) {
    EXPECT_EQ(SanitizeRemoteName(GetParam().received), GetParam().kept);
}
// Both separators cut, so "..\..\boot.ini" leaves "boot.ini". Control characters vanish in place,
// ".." and "dir/" leave nothing, and the code-page byte E9 stays.
INSTANTIATE_TEST_SUITE_P(Hostile, RemoteName,
                         ::testing::Values(RemoteNameCase{"remote.viz", "remote.viz"},
                                           RemoteNameCase{"../x", "x"},
                                           RemoteNameCase{"/etc/passwd", "passwd"},
                                           RemoteNameCase{"..\\..\\boot.ini", "boot.ini"},
                                           RemoteNameCase{"a\r\nb\x01.viz", "ab.viz"},
                                           RemoteNameCase{"..", ""}, RemoteNameCase{"dir/", ""},
                                           RemoteNameCase{"Caf\xe9.viz", "Caf\xe9.viz"}),
                         izav::test::CaseName);
