// Configuration files that another program made: an archive laid out byte by
// byte as the ZIP format describes it (stored entries, names with
// backslashes, an entry with a trailing data descriptor, no Unix attributes)
// around a ConfigEdit.xml written in another hand (other line ends and
// quotes, no indentation, sections in another order, several records in one
// section, children in another order, optional elements left out). Such a
// file is typed and loads into the tree its records describe.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/files/factory.h"
#include "editor/files/viz_reader.h"
#include "editor/model/model.h"
#include "support/files/fake_config_document.h"
#include "support/files/viz_fixture.h"
#include "support/files/zip_fixture.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;

namespace viz_foreign_file_test {
namespace {

std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

struct Entry {
    std::string name;
    std::string data;
    bool descriptor = false; // sizes and CRC follow the data, not in the local header
};

// A ZIP archive of stored entries with `comment` as its global comment, as a
// program on another system writes one ("made by" MS-DOS, no attributes).
std::string HandMadeZip(const std::vector<Entry>& entries, const std::string& comment) {
    std::string out, central;
    for (const Entry& e : entries) {
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(e.data);
        const auto size = static_cast<std::uint32_t>(e.data.size());
        const unsigned flags = e.descriptor ? 0x0008 : 0;
        Put32(out, 0x04034B50);
        Put16(out, 10);    // version needed
        Put16(out, flags); // general purpose flags
        Put16(out, 0);     // stored
        Put16(out, 0x6000);
        Put16(out, 0x5993); // a DOS time and date
        Put32(out, e.descriptor ? 0 : crc);
        Put32(out, e.descriptor ? 0 : size);
        Put32(out, e.descriptor ? 0 : size);
        Put16(out, static_cast<unsigned>(e.name.size()));
        Put16(out, 0);
        out += e.name;
        out += e.data;
        if (e.descriptor) {
            Put32(out, 0x08074B50);
            Put32(out, crc);
            Put32(out, size);
            Put32(out, size);
        }
        Put32(central, 0x02014B50);
        Put16(central, 20); // made by MS-DOS, 2.0
        Put16(central, 10);
        Put16(central, flags);
        Put16(central, 0);
        Put16(central, 0x6000);
        Put16(central, 0x5993);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, static_cast<unsigned>(e.name.size()));
        Put16(central, 0); // extra
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        Put32(central, 0x20);
        Put32(central, offset);
        central += e.name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(entries.size()));
    Put16(out, static_cast<unsigned>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, static_cast<unsigned>(comment.size()));
    out += comment;
    return out;
}

// The records of a home device with one page (a button and a panel) and of
// a device on a network extender with a programmed hard key, as another
// program may write them. `prolog` stands before the root element.
std::string ForeignDocument(const std::string& prolog) {
    return prolog +
           "<ConfigurationFile>\r\n"
           "<Modules>\r\n"
           "<module id='1'><type>8004</type><firstpage id='1'/><name id='1'/></module>\r\n"
           "<module id='2'><name id='2'/><type>8008</type><Hidden>True</Hidden>"
           "<watchdevice>1</watchdevice><firstpage id='2'/><extdata id='4'/><key id='3'/>"
           "</module>\r\n"
           "</Modules>\r\n"
           "<Pages>\r\n"
           "<page id='1'><item id='1'/><item id='2'/><name id='3'/></page>\r\n"
           "<page id='2'><type>4101</type></page>\r\n"
           "</Pages>\r\n"
           "<Items>\r\n"
           "<item id='1'><type>3101</type><label id='4'/><actionlist id='1'/>"
           "<bitmap_normal id='1'/><dimension_width>99</dimension_width></item>\r\n"
           "<item id='2'><type>F000</type><color_txt_normal_RGB>1 2 3</color_txt_normal_RGB>"
           "</item>\r\n"
           "<item id='3'><type>3909</type><actionlist id='2'/></item>\r\n"
           "</Items>\r\n"
           "<ActionLists><actionlist id='1'><action id='1'/><action id='2'/></actionlist>"
           "<actionlist id='2'><action id='3'/></actionlist></ActionLists>\r\n"
           "<Actions>\r\n"
           "<action id='1'><type>0A07</type><duration>250</duration></action>\r\n"
           "<action id='2'><type>0D30</type><code>F</code><code>A0</code>"
           "<duration>1;20</duration></action>\r\n"
           "<action id='3'><type>0D0A</type><pageptr id='1'/><moduleptr id='1'/></action>\r\n"
           "</Actions>\r\n"
           "<ExtendedData><extdata id='4'><udp_trxbrandid>15B</udp_trxbrandid>"
           "<udp_trxdeviceid>D</udp_trxdeviceid><udp_trxcodesetid>2328</udp_trxcodesetid>"
           "<hubbo_hostname>hub-2</hubbo_hostname></extdata></ExtendedData>\r\n"
           "<Bitmaps><bitmap id='1'><data>.\\Bitmaps\\Bitmap_id1.bmp</data></bitmap></Bitmaps>\r\n"
           "<Labels>\r\n"
           "<label id='1'><chars>Home</chars></label>\r\n"
           "<label id='2'><chars>TV &amp; Radio</chars></label>\r\n"
           "<label id='3'><chars/></label>\r\n"
           "<label id='4'><extended_char>80</extended_char><extended_char>43</extended_char>"
           "</label>\r\n"
           "</Labels>\r\n"
           "<SegHeaders><segheader id='0'><toolsenable>1</toolsenable><version>A &amp; B"
           "</version></segheader></SegHeaders>\r\n"
           "<Settings><settings id='0'><lcdbacklighttimeout>5</lcdbacklighttimeout>"
           "<lcdtimeout>1E</lcdtimeout></settings></Settings>\r\n"
           "<CFRoots><cfroot id='0'><threshold_size>2</threshold_size>"
           "<Optimization_type>1</Optimization_type></cfroot></CFRoots>\r\n"
           "</ConfigurationFile>\r\n";
}

struct ForeignCase {
    const char* name;
    std::string prolog;
};
void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignViz : public ::testing::TestWithParam<ForeignCase> {
public:
    test::TempHome home;
    test::ScriptedNotifier notifier;
    test::FakeConfigDocument doc;
    std::atomic<float> progress{0.0f};
    std::atomic<bool> noCancel{false};

    CFolderDevice* Device(int i) {
        return dynamic_cast<CFolderDevice*>(doc.GetTopFolders()->GetFolder(i));
    }
};

} // namespace

TEST_P(ForeignViz, IsTypedAndLoadsTheTreeItsRecordsDescribe) {
    const fs::path file = home.Root() / "other.viz";
    test::WriteFileBytes(
        file, HandMadeZip({{"ConfigEdit.xml", ForeignDocument(GetParam().prolog)},
                           {"Bitmaps\\Bitmap_id1.bmp", test::viz::TinyBmp(4, 3, 9), true}},
                          "Type:004\r\nVersion:003.100\r\n"));
    const CFactory::DocumentKind kind = CFactory().GetDocumentKind(file);
    EXPECT_EQ(kind.type, CONFIG_DOC_RIV4100);
    EXPECT_EQ(kind.major, 3);
    EXPECT_EQ(kind.minor, 100);

    doc.SetFileName(file);
    ASSERT_TRUE(LoadVizArchitecture(&doc, {&progress, &noCancel, nullptr}));
    ASSERT_EQ(doc.GetTopFolders()->GetNrOfFolders(), 3);

    CFolderDevice* homeDevice = Device(1);
    ASSERT_NE(homeDevice, nullptr);
    EXPECT_EQ(homeDevice->GetFolderType(), FOLDER_HOME_DEVICE);
    EXPECT_EQ(homeDevice->GetFolderName(), "Home");
    ASSERT_EQ(homeDevice->GetNrOfFolders(), 1);
    auto* page = dynamic_cast<CFolderPage*>(homeDevice->GetFolder(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetFolderName(), ""); // its name label is empty
    EXPECT_EQ(page->GetFolderType(), FOLDER_HOME_PAGE);
    ASSERT_EQ(page->GetNrOfWidgets(), 2);

    auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "P+");
    // The released-state bitmap gives the button its size.
    EXPECT_EQ(button->GetDimension(false).GetWidth(), 4);
    EXPECT_EQ(button->GetDimension(false).GetHeight(), 3);
    ASSERT_EQ(button->GetActionSet().GetNrOfActions(), 2);
    const auto* delay = dynamic_cast<const CActionDelay*>(button->GetActionSet().GetAction(0));
    ASSERT_NE(delay, nullptr);
    EXPECT_FLOAT_EQ(delay->GetDelay(), 0.25f);
    const auto* learned = dynamic_cast<const CActionIRCode*>(button->GetActionSet().GetAction(1));
    ASSERT_NE(learned, nullptr);
    EXPECT_EQ(learned->GetIRCodeType(), IRCODE_LEARNED);
    EXPECT_EQ(learned->GetDurationType(), 1);
    EXPECT_EQ(learned->GetDuration(), 20);
    EXPECT_EQ(learned->GetCode().Bytes(), (std::vector<std::uint8_t>{0x0f, 0xa0}));
    auto* panel = dynamic_cast<CWidgetPanel*>(page->GetWidget(1));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetColorText(), 0x00030201u);

    CFolderDevice* tv = Device(2);
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(tv->GetFolderType(), FOLDER_DEVICE);
    EXPECT_EQ(tv->GetFolderName(), "TV & Radio");
    EXPECT_TRUE(tv->IsHidden());
    EXPECT_TRUE(tv->GetWatchDevice());
    const CExtendedData ext = tv->GetExtendedData();
    EXPECT_EQ(ext.GetCodeSetId().GetCodeSetId(), 9000);
    EXPECT_EQ(ext.GetDeviceId().GetDeviceId(), 13);
    EXPECT_EQ(ext.GetBrandId().GetBrandId(), 347);
    EXPECT_EQ(ext.GetSignalType(), 1);
    EXPECT_EQ(ext.GetHostName(), "hub-2");
    ASSERT_EQ(tv->GetNrOfFolders(), 1);
    EXPECT_EQ(tv->GetFolder(0)->GetFolderName(), "TV & Radio 1");
    // Item 3 (type 3909) programs the second default key with a jump home.
    ASSERT_EQ(tv->GetNrOfHardkeys(), 5);
    ASSERT_EQ(tv->GetHardkey(1)->GetActionSet().GetNrOfActions(), 1);
    const auto* jump =
        dynamic_cast<const CActionAlias*>(tv->GetHardkey(1)->GetActionSet().GetAction(0));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->GetAliasType(), ALIAS_JUMP);
    EXPECT_EQ(jump->GetFolderDevice(), homeDevice);
    EXPECT_EQ(jump->GetFolderPage(), page);

    CSysPropsZOR120& props = doc.GetSystemProperties();
    EXPECT_EQ(props.GetZODSegHeader().GetVersionString(), "A & B");
    EXPECT_EQ(props.GetZODSegHeader().GetToolsRadioStatus(), 1);
    EXPECT_EQ(props.GetZODSegHeader().GetSliderPos(), 1);
    EXPECT_EQ(props.GetZODSegHeader().GetSliderPosn(), 2);
    EXPECT_EQ(props.GetZODSettings().GetLCDTimeOut(), 30);
    EXPECT_EQ(props.GetZODSettings().GetBackLightTimeOut(), 5);
    EXPECT_FLOAT_EQ(progress.load(), 90.0f);
    EXPECT_TRUE(notifier.Texts().empty());
}

// The first prolog is read a slice at a time, the second (a document type)
// by the whole-document parse.
INSTANTIATE_TEST_SUITE_P(
    Prologs, ForeignViz,
    ::testing::Values(
        ForeignCase{"byteOrderMark",
                    "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"},
        ForeignCase{"documentType", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE ConfigurationFile>\n<!-- made elsewhere -->\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace viz_foreign_file_test
