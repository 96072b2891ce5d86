// The committed fixture of each version word (described in zev_builder.h).
#include "support/translator/zev_builder.h"

namespace izav::test::zev {

// Records are added before those that refer to them wherever possible, because an Add call needs
// the positions of its targets. The order of these calls thus fixes both the file order and the
// links. What cannot be ordered this way is patched at the end.
Fixture BuildFixture(uint32_t version) {
    ZevBuilder b(version);
    const Layout& l = b.Of();
    Fixture f;
    auto& at = f.at;

    at["name"] = b.AddString("Fixture config");
    const uint32_t sHome = b.AddString("Home"), sTv = b.AddString("TV"), sOff = b.AddString("Off"),
                   sSystem = b.AddString("System"), sHomePage = b.AddString("home"),
                   sSecond = b.AddString("second"), sTvPage = b.AddString("tv"),
                   sPlay = b.AddString("Play"), sStop = b.AddString("Stop"),
                   sGroup = b.AddString("Group"), sPower = b.AddString("Power"),
                   sMore = b.AddString("more");
    // All four strings are written in every version, though the module keeps just the labels its
    // layout has slots for.
    const uint32_t sKeys[] = {b.AddString("K0"), b.AddString("K1"), b.AddString("K7"),
                              b.AddString("K8")};
    at["empty string"] = b.AddRawString(0x80);

    at["solid bitmap"] = b.AddSolidBitmap(40, 20, 1);
    // One bit a pixel, 10 x 2: 0-bits black, 1-bits white.
    at["bit bitmap"] =
        b.AddBitmap({0x00, 0x0C, 0x00, 0x0A, 0x00, 0x02, 0x18, 0x00, 0xFF, 0xC0, 0x55, 0x40});

    at["code"] = b.AddIRCode({sPower, 0x0102, 0x0304, 5, 6, {0x5000, 0x0072, 1, 0, 0, 1}});
    at["timer"] =
        b.AddTimer({0x80, 480, 0x1F, 1020, BeepEntry(0x0A0FA064), IRCodeEntry(at["code"])});
    at["list A"] = b.AddActionList({IRCodeEntry(at["code"]), DelayEntry(1000),
                                    BeepEntry(0x0A03E880), JumpEntry(9, kNextPage)});

    // Grey records keep two bits of each entry; colour records a byte.
    const std::array<Colours, 4> playColours =
        l.colourRecords ? std::array<Colours, 4>{Colours{10, 20, 30, 40}, Colours{215, 0, 86, 172},
                                                 Colours{1, 2, 3, 4}, Colours{200, 201, 202, 203}}
                        : std::array<Colours, 4>{Colours{3, 2, 1, 0}, Colours{0, 1, 2, 3},
                                                 Colours{1, 1, 2, 2}, Colours{3, 3, 0, 0}};
    // The colours were chosen by layout because grey packing keeps two bits: a 10 would be stored
    // as 2.
    at["Play"] = b.AddButton({60,
                              30,
                              at["list A"],
                              sPlay,
                              sMore,
                              2,
                              {0, 0, at["solid bitmap"], at["bit bitmap"]},
                              playColours});
    // Entries 2 and 3 get 0 for the module and entry 5 gets 0 for the page, since neither exists
    // yet. TV's key 1 in turn needs this list's position, so one side of that circle has to be
    // patched. Changing the order of entries means changing the indices used below.
    at["list B"] =
        b.AddActionList({IRCodeEntry(at["code"]), ButtonAliasEntry(at["Play"]), KeyAliasEntry(0, 3),
                         DeviceAliasEntry(0), TimerEntry(at["timer"]), JumpEntry(3, 0)});
    at["Stop"] = b.AddButton(
        {50,
         25,
         at["list B"],
         sStop,
         0,
         9,
         {at["solid bitmap"], 0, 0, 0},
         {Colours{3, 3, 3, 3}, Colours{2, 2, 2, 2}, Colours{1, 1, 1, 1}, Colours{0, 0, 0, 0}}});
    // The count byte is 3: the child at position 0 and the skipped one are counted too. 0x81 is
    // the button kind with bit 7 set.
    at["Group"] = b.AddFrame(
        {100,
         50,
         sGroup,
         0,
         200,
         Colours{0, 1, 2, 3},
         {Child{5, 6, at["Stop"], 1}, Child{7, 7, 0, 1}, Child{1, 1, at["Play"], 0x81}}});

    // Added before "page home", which links to it as its next page.
    at["page second"] = b.AddPanel({0, sSecond, true, {Child{0, 0, at["Play"], 1}}});
    at["page home"] = b.AddPanel({at["page second"],
                                  sHomePage,
                                  false,
                                  {Child{10, 20, at["Play"], 1}, Child{0, 100, at["Group"], 2}}});
    at["page tv"] = b.AddPanel({0, sTvPage, false, {Child{30, 40, at["Stop"], 1}}});

    at["key list"] = b.AddActionList({BeepEntry(0x0A03E880)});
    at["empty list"] = b.AddActionList({});
    ModuleRecord home;
    home.name = sHome;
    home.bitmaps = {at["solid bitmap"], 0};
    home.actionList = at["empty list"];
    // The last key is 7, 9 or 15, depending on the version, so the end of the key table is covered
    // in each layout.
    home.keyLists = {{0, at["key list"]}, {l.keys - 1, at["list A"]}};
    home.keyLabels = {{0, sKeys[0]}, {1, sKeys[1]}, {7, sKeys[2]}, {8, sKeys[3]}};
    home.firstPanel = at["page home"];
    at["Home"] = b.AddModule(home);

    ModuleRecord tv;
    tv.name = sTv;
    tv.keyLists = {{1, at["list B"]}};
    tv.firstPanel = at["page tv"];
    tv.flags = 0x22;
    tv.extender = 3;
    at["TV"] = b.AddModule(tv);

    // "System" is written before "Off" so that "Off" can link to it. The chain therefore runs
    // against the file order.
    ModuleRecord system;
    system.name = sSystem;
    system.flags = 0x11;
    at["System"] = b.AddModule(system);
    ModuleRecord off;
    off.next = at["System"];
    off.name = sOff;
    off.flags = 0x80;
    at["Off"] = b.AddModule(off);

    at["header"] = b.AddHeaderRecord(5, 3);

    // List B names TV, which comes later in the file, and page "second".
    const auto entryWord = [&](uint32_t list, int entry, int word) {
        // Skips the list's two leading bytes, the 9-byte entries before this one and the type
        // byte. Entry 2, word 0 is at list + 21; entry 5, word 1 is at list + 52.
        return list + 2 + 9 * static_cast<uint32_t>(entry) + 1 + 4 * static_cast<uint32_t>(word);
    };
    b.Patch32(entryWord(at["list B"], 2, 0), at["TV"]);
    b.Patch32(entryWord(at["list B"], 3, 0), at["TV"]);
    // A jump keeps its target in the second word, unlike the two aliases above, which name their
    // module in the first.
    b.Patch32(entryWord(at["list B"], 5, 1), at["page second"]);

    b.SetName(at["name"]);
    b.SetHeaderRecord(at["header"]);
    b.SetChain(0, at["Home"]);
    b.SetChain(1, at["TV"]);
    b.SetChain(2, at["Off"]);
    // Taken after the last patch, because Bytes() returns a copy that later patches would not
    // reach.
    f.bytes = b.Bytes();
    f.recordStarts = b.RecordStarts();
    return f;
}

std::vector<uint8_t> ZevFixture(uint32_t version) {
    return BuildFixture(version).bytes;
}

} // namespace izav::test::zev
