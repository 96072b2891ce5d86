// The V_2_0 writers of items, pages, hard keys and modules.
#include <algorithm>
#include <unordered_set>

#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/krf_xml_v2.h"
#include "translator/config/translate_app.h"

namespace {

// Writes modules with their pages, items and keys into the separate sections of the XML job, in
// the V_2_0 or V_3_0 form that the job's V3() tells. WriteModuleV2 leads: extended data first,
// then pages, keys, name and action list, and last the module record that refers to them by id. A
// page works the same way: its widgets are written first, their ids come back as a tree of
// KRFPlacedItem, and the page record then lists them. The writers share m_xmlJob, which holds the
// sections, the item ids in use, the bitmap references and the key records. A key list needs its
// entry in keyRecords before WriteKeyV2 is called, or its key is left out.
constexpr int kActive = 1, kInactive = 0, kReleased = 0, kPressed = 1;
// Entry numbers handed to Colour16 and ColourIndex: the background and the text colour of a
// widget.
constexpr int kBackground = 0, kText = 3;
constexpr uint32_t kExtraKeyGid = 0x401;
constexpr int kExtraKeySlot = 25;

// One colour element: V_2_0 nests an RGB element holding the 16-level grey
// x 17; V_3_0 writes the three numbers in the element, the palette colour
// on colour models.
void AppendColour(KRFText& out, bool v3, const char* name, int grey16, int paletteIndex) {
    // The factor 17 spreads 16 levels evenly over a byte: level 0 gives 0, level 8 gives 136 and
    // level 15 gives 255. All three parts get the same number, so the result is a grey.
    if (!v3) {
        const int v = grey16 * 17;
        KRFAppend<"<%s>\n<RGB>%d %d %d</RGB>\n</%s>\n">(out, name, v, v, v, name);
        return;
    }
    KRFAppend<"<%s>">(out, name);
    if (TranslateApp().IsColourModel()) {
        // The index is held to 0..255 before the table is read: -1 takes entry 0 and 300 takes
        // entry 255.
        const ZEVRgb c = ZEVPaletteRgb[static_cast<size_t>(std::clamp(paletteIndex, 0, 255))];
        KRFAppend<"%d %d %d">(out, c.red, c.green, c.blue);
    } else {
        const int v = grey16 * 17;
        KRFAppend<"%d %d %d">(out, v, v, v);
    }
    KRFAppend<"</%s>\n">(out, name);
}

// Code 0 means no font and gives NONE 0; other codes go through FontSizeOf. The V_2_0 forms end
// without a line feed, so the element that follows stands on the same line as </Font>.
void AppendFont(KRFText& out, bool v3, int code) {
    if (v3) {
        if (code == 0)
            KRFPut<"\t\t\t\t<Font>NONE 0</Font>\n">(out);
        else
            KRFAppend<"\t\t\t\t<Font>STANDARD %d</Font>\n">(out, CKRFDoc::FontSizeOf(code));
    } else if (code == 0) {
        KRFPut<"\t\t\t\t<Font>\t\t\t\t\t<NameSize>NONE 0</NameSize>\n\t\t\t\t</Font>">(out);
    } else {
        KRFAppend<"\t\t\t\t<Font>\t\t\t\t\t<NameSize>STANDARD %d</NameSize>\n\t\t\t\t</Font>">(
            out, CKRFDoc::FontSizeOf(code));
    }
}

const char* TrueFalse(bool value) {
    return value ? "true" : "false";
}

} // namespace

// Gives the id to write for a bitmap, or 0 when there is nothing to refer to: no bitmap, no job,
// no mapped bitmap, no id, or a bitmap the job has not written. Callers leave the element out on
// 0, so no reference points to a missing record.
uint32_t CKRFDoc::BitmapRef(CKRFBitmap* bitmap) const {
    if (!bitmap || !m_xmlJob)
        return 0;
    KRFXmlV2Job& job = *m_xmlJob;
    // Answers are remembered only once the bitmaps are complete. Before that a bitmap not yet
    // written gives 0, and a remembered 0 would hide it after it was written.
    if (job.bitmapsComplete)
        if (const uint32_t* known = job.bitmapRefs.Find(bitmap))
            return *known;
    // The id is that of the mapped bitmap, while the answer is remembered under the pointer the
    // caller gave, so a later lookup skips the mapping.
    CKRFBitmap* kept = TranslateApp().MappedBitmap(bitmap);
    const uint32_t ref = !kept || !kept->Id() || !job.BitmapWritten(kept) ? 0 : kept->Id();
    // A 0 is remembered too: Find returns a pointer, so a known 0 differs from a bitmap not asked
    // for yet.
    if (job.bitmapsComplete)
        job.bitmapRefs.Add(bitmap, ref);
    return ref;
}

// The widget keeps its own id when a second placing draws a new one, so callers must use the id
// returned here and not widget->Id(). With id 12 placed twice, the first call gives 12 and the
// second a fresh number. Widget and job must not be null.
uint32_t CKRFDoc::ItemId(CKRFWidget* widget) {
    // The reader places an item once, so a widget placed a second time is a
    // second item with an id of its own.
    uint32_t id = widget->Id();
    if (!m_xmlJob->writtenItems.insert(id)) {
        id = TranslateApp().NextId();
        m_xmlJob->writtenItems.insert(id);
    }
    return id;
}

// Opens an item and leaves it open: the caller adds colours, font and references to the text
// returned, then calls EndItemV2 with the same kind. The label's string is written first so that
// its id is known; label is -1 when the text is empty. Pointers are not tested here, the callers
// do that.
KRFText& CKRFDoc::BeginItemV2(KRFXmlFile* file, CKRFWidget* w, const std::string& text,
                              const char* kind, bool breakAfterTag, int x, int y, uint32_t& id,
                              int64_t& label) {
    label = text.empty() ? -1 : WriteStringV2(file, text);
    id = ItemId(w);
    // The item goes straight into its section: nothing the item's writers
    // call in between (strings, actions, lists) writes items.
    KRFText& out = (*m_xmlJob)[KRFXmlV2Job::kItems];
    if (breakAfterTag)
        KRFAppend<"\t\t\t<ITEM id=\"%d\">\n">(out, id);
    else
        KRFAppend<"\t\t\t<ITEM id=\"%d\">">(out, id);
    if (m_xmlJob->V3())
        KRFAppend<"<%s>\n<Position>%d %d</Position>\n<Dimension>%d %d</Dimension>\n">(
            out, kind, x, y, w->Width(), w->Height());
    else
        KRFAppend<"<%s>\n<Position>\n\t<PosXPosY>%d %d</PosXPosY>\n</Position>\n"
                  "<Dimension>\n\t<WidthHeight>%d %d</WidthHeight>\n</Dimension>\n">(
            out, kind, x, y, w->Width(), w->Height());
    return out;
}

// Closes what BeginItemV2 opened, so kind must be the same name. The large sections are flushed
// after the closing tag, when the item is whole. The text object itself outlives the flush and may
// still be appended to.
void CKRFDoc::EndItemV2(KRFText& out, const char* kind) {
    if (m_xmlJob->V3())
        KRFAppend<"</%s>\n<ReadOnly>false</ReadOnly><Hidden>false</Hidden>"
                  "<TextAlignment>CENTER CENTER</TextAlignment>\t\t\t</ITEM>">(out, kind);
    else
        KRFAppend<"</%s>\n<ReadOnly>false</ReadOnly><Hidden>false</Hidden>"
                  "<TextAlignment><HorizontalVerticalAlignment>CENTER CENTER"
                  "</HorizontalVerticalAlignment></TextAlignment>\n\t\t\t</ITEM>">(out, kind);
    m_xmlJob->FlushLargeSections();
}

// Picks the writer by kind. A null widget, a kind that is neither frame nor button, or a job
// already marked too large gives an empty result, which AddItemRefs passes over.
KRFPlacedItem CKRFDoc::WriteWidgetV2(KRFXmlFile* file, CKRFWidget* widget, int x, int y) {
    if (!file || !widget || !m_xmlJob || m_xmlJob->tooLarge)
        return {};
    if (widget->Kind() == CB_FRAME)
        return WriteFrameTreeV2(file, static_cast<CKRFFrame*>(widget), x, y);
    if (widget->Kind() != CB_BUTTON)
        return {};
    auto* button = static_cast<CKRFButton*>(widget);
    // A button with a status id becomes a STATUSFIELD item instead of a BUTTON.
    if (button->StatusId() != 0)
        return {WriteStatusFieldV2(file, button, x, y + TopMargin()), {}};
    return {WriteButtonV2(file, button, x, y + TopMargin()), {}};
}

// Writes the panel, then its children as items of their own, and keeps their ids by slot for
// AddItemRefs. Child positions are made absolute by adding the frame's.
KRFPlacedItem CKRFDoc::WriteFrameTreeV2(KRFXmlFile* file, CKRFFrame* frame, int x, int y) {
    if (!file || !frame || !m_xmlJob)
        return {};
    // The top margin is added to the written position only, while the children get the plain y;
    // each then adds the margin once for itself. With a margin of 10, a frame at y 20 is written
    // at 30 and its child at offset 5 at 35, not 45.
    KRFPlacedItem placed{WritePanelV2(file, frame, x, y + TopMargin()), {}};
    // Room up to the last slot used only: a file of many small frames must
    // not cost the room of 255 children for each.
    int last = -1;
    for (int slot = 0; slot < CKRFFrame::kMaxChildren; ++slot)
        if (frame->ChildInSlot(slot, nullptr, nullptr))
            last = slot;
    // With slots 0 and 4 used, last is 4 and five entries are made, 1 to 3 staying empty. A frame
    // without children leaves last at -1 and gets no entries.
    placed.slots.resize(static_cast<size_t>(last + 1));
    for (int slot = 0; slot <= last; ++slot) {
        int32_t cx = 0, cy = 0;
        if (CKRFWidget* child = frame->ChildInSlot(slot, &cx, &cy))
            placed.slots[static_cast<size_t>(slot)] = WriteWidgetV2(file, child, x + cx, y + cy);
    }
    return placed;
}

uint32_t CKRFDoc::WriteButtonV2(KRFXmlFile* file, CKRFButton* b, int x, int y) {
    if (!file || !b || !m_xmlJob)
        return 0;
    uint32_t id = 0;
    int64_t label = -1;
    KRFText& out = BeginItemV2(file, b, b->Label(), "BUTTON", false, x, y, id, label);
    const bool v3 = m_xmlJob->V3();
    // Buttons give the colours of the active state alone, released and pressed; the inactive ones
    // are not written.
    const auto colour = [&](const char* name, int pressed, int entry) {
        AppendColour(out, v3, name, b->Colour16(kActive, pressed, entry),
                     b->ColourIndex(kActive, pressed, entry));
    };
    colour("TextColor", kReleased, kText);
    colour("BGColor", kReleased, kBackground);
    colour("TextColorPressed", kPressed, kText);
    colour("BGColorPressed", kPressed, kBackground);
    AppendFont(out, v3, b->FontSizeCode());
    if (const uint32_t normal = BitmapRef(b->Bitmap(kActive, kReleased)))
        KRFAppend<"\t\t\t\t<BitmapNormal id=\"%d\"/>\n">(out, normal);
    if (const uint32_t pressed = BitmapRef(b->Bitmap(kActive, kPressed)))
        KRFAppend<"\t\t\t\t<BitmapPressed id=\"%d\"/>\n">(out, pressed);
    // The test is against -1, the mark for no label, so an id of 0 would still be written.
    if (label >= 0)
        KRFAppend<"\t\t\t\t<Label id=\"%d\"/>\n">(out, label);
    uint16_t brand = 0, codeSet = 0;
    uint8_t device = 0, function = 0;
    // The function id goes with buttons that have no GID and whose action list yields a code. The
    // four variables are filled by FirstCodeIds; just the function is used here.
    if (b->Gid() == 0 && FirstCodeIds(b->ActionList(), brand, codeSet, device, function))
        KRFAppend<"\t\t\t\t<UDP_FunctionID>%X</UDP_FunctionID>\n">(out, unsigned{function});
    // A GID stands in place of the action list, but not when the firm key is 0 or 5: such a button
    // falls through to its list even though its GID is set. It then has no UDP_FunctionID, as the
    // test above looks at the GID alone.
    if (b->Gid() != 0 && b->FirmKey() != 0 && b->FirmKey() != 5) {
        KRFAppend<"\t\t\t\t<GID>%X</GID>\n">(out, b->Gid());
    } else if (b->ActionList() && b->ActionList()->IsUsed()) {
        // The list is written while the item is still open, which works because it goes to another
        // section. A returned 0 means there is no list to name.
        if (const uint32_t list = WriteActionListV2(file, b->ActionList(), false))
            KRFAppend<"\t\t\t\t<ActionList id=\"%d\"/>\n">(out, list);
    }
    EndItemV2(out, "BUTTON");
    return id;
}

// Writes the frame itself. Its children are not nested in the PANEL element; they are items of
// their own, which the page lists after it.
uint32_t CKRFDoc::WritePanelV2(KRFXmlFile* file, CKRFFrame* f, int x, int y) {
    if (!file || !f || !m_xmlJob)
        return 0;
    uint32_t id = 0;
    int64_t label = -1;
    KRFText& out = BeginItemV2(file, f, f->FrameText(), "PANEL", false, x, y, id, label);
    const bool v3 = m_xmlJob->V3();
    AppendColour(out, v3, "TextColor", f->Colour16(kText), f->ColourIndex(kText));
    AppendColour(out, v3, "BGColor", f->Colour16(kBackground), f->ColourIndex(kBackground));
    AppendFont(out, v3, f->FontSizeCode());
    if (const uint32_t bitmap = BitmapRef(f->Bitmap()))
        KRFAppend<"\t\t\t\t<Bitmap id=\"%d\"/>\n">(out, bitmap);
    if (label >= 0)
        KRFAppend<"\t\t\t\t<Label id=\"%d\"/>\n">(out, label);
    if (f->Gid() != 0)
        KRFAppend<"\t\t\t\t<GID>%X</GID>\n">(out, f->Gid());
    EndItemV2(out, "PANEL");
    return id;
}

uint32_t CKRFDoc::WriteStatusFieldV2(KRFXmlFile* file, CKRFButton* b, int x, int y) {
    if (!file || !b || !m_xmlJob)
        return 0;
    uint32_t id = 0;
    int64_t label = -1;
    KRFText& out = BeginItemV2(file, b, b->Label(), "STATUSFIELD", true, x, y, id, label);
    const bool v3 = m_xmlJob->V3();
    AppendColour(out, v3, "TextColor", b->Colour16(kActive, kReleased, kText),
                 b->ColourIndex(kActive, kReleased, kText));
    AppendColour(out, v3, "BGColor", b->Colour16(kActive, kReleased, kBackground),
                 b->ColourIndex(kActive, kReleased, kBackground));
    AppendFont(out, v3, b->FontSizeCode());
    // The order in which the bitmaps are written. A state without a bitmap leaves no gap: if just
    // the first and third have one, two Bitmap elements follow each other, and nothing in them
    // tells the state.
    static constexpr int kStates[4][2] = {
        {kActive, kReleased}, {kActive, kPressed}, {kInactive, kReleased}, {kInactive, kPressed}};
    for (const auto& s : kStates)
        if (const uint32_t bitmap = BitmapRef(b->Bitmap(s[0], s[1])))
            KRFAppend<"\t\t\t\t<Bitmap id=\"%d\"/>\n">(out, bitmap);
    if (label >= 0)
        KRFAppend<"\t\t\t\t<Label id=\"%d\"/>\n">(out, label);
    // Unlike in buttons and panels, the GID is written here even when it is 0.
    KRFAppend<"\t\t\t\t<GID>%X</GID>\n">(out, b->Gid());
    EndItemV2(out, "STATUSFIELD");
    // EndItemV2 ends without a line feed, so this item adds its own.
    KRFPut<"\n">(out);
    return id;
}

// Lists an item and then, for a frame, its children, going down the tree. An item with id 0 was
// not written, so it is passed over with everything below it.
void CKRFDoc::AddItemRefs(const CKRFWidget* item, const KRFPlacedItem& placed) {
    if (!item || !m_xmlJob || placed.id == 0)
        return;
    KRFAppend<"\t\t\t\t<Item id=\"%d\"/>\n">((*m_xmlJob)[KRFXmlV2Job::kPages], placed.id);
    if (item->Kind() != CB_FRAME)
        return;
    const auto* frame = static_cast<const CKRFFrame*>(item);
    for (int i = 0; i < frame->ChildCount(); ++i) {
        // Items were written in slot order but are listed in child order, so the slot finds the
        // right entry: children in slots 2 and 0 are listed in that order. A negative slot becomes
        // a huge number here and fails the size test below.
        const auto slot = static_cast<size_t>(frame->SlotOfChildAt(i));
        if (slot < placed.slots.size())
            AddItemRefs(frame->ChildAt(i), placed.slots[slot]);
    }
}

// Writes the page's items, then its record, and returns the page that follows it in the module, or
// nullptr at the end; WriteModuleV2 walks the pages by this result.
CKRFPanel* CKRFDoc::WritePageV2(KRFXmlFile* file, CKRFPanel* page, const CKRFModule* module) {
    if (!file || !page || !m_xmlJob || !module)
        return nullptr;
    std::vector<KRFPlacedItem> placed;
    placed.reserve(static_cast<size_t>(page->ChildCount()));
    for (int i = 0; i < page->ChildCount(); ++i) {
        int32_t x = 0, y = 0;
        CKRFWidget* child = page->ChildAt(i, &x, &y);
        // One entry is added per child, also for a child that writes nothing, so that entry i
        // still belongs to child i when the references are written below.
        placed.push_back(WriteWidgetV2(file, child, x, y));
    }
    int64_t name = -1;
    if (!page->PageName().empty())
        name = WriteStringV2(file, page->PageName());

    const auto& pages = module->Pages();
    const auto at = std::find(pages.begin(), pages.end(), page);
    // A page that is last, or not in the module's list at all, has no next page, which ends the
    // caller's walk.
    CKRFPanel* next = at == pages.end() || at + 1 == pages.end() ? nullptr : *(at + 1);

    KRFText& out = (*m_xmlJob)[KRFXmlV2Job::kPages];
    KRFAppend<"\t\t\t<%s id=\"%d\">">(out, "PAGE", page->Id());
    KRFPut<"\n">(out);
    const bool v3 = m_xmlJob->V3();
    // The dialects differ in order: V_3_0 has the name before Hidden, V_2_0 after it.
    if (v3 && name >= 0)
        KRFAppend<"\t\t\t\t<Name id=\"%d\"/>\n">(out, name);
    KRFAppend<"\t\t\t\t<Hidden>%s</Hidden>\n">(out, TrueFalse(page->IsHidden()));
    if (!v3 && name >= 0)
        KRFAppend<"\t\t\t\t<Name id=\"%d\"/>\n">(out, name);
    for (int i = 0; i < page->ChildCount(); ++i)
        AddItemRefs(page->ChildAt(i), placed[static_cast<size_t>(i)]);
    if (next)
        KRFAppend<"\t\t\t\t<Next id=\"%d\"/>\n">(out, next->Id());
    KRFAppend<"\t\t\t</%s>">(out, "PAGE");
    KRFPut<"\n">(out);
    m_xmlJob->FlushLargeSections();
    return next;
}

// Builds the whole key record in a string of its own and appends it to the section in one piece. A
// gid of 0 means the key runs its action list; any other value is written in place of the list.
void CKRFDoc::WriteKeyV2(KRFXmlFile* file, CKRFActionList* list, uint32_t gid, int slot,
                         const std::string& label) {
    if (!file || !list || !m_xmlJob)
        return;
    const int keyId = KeyIdOf(slot);
    // A slot without a key id, or a list without a record id, gives no key. WriteModuleV2 makes
    // the same tests before it refers to a key, and the two must stay in step.
    const auto record = m_xmlJob->keyRecords.find(list);
    if (keyId == 0 || record == m_xmlJob->keyRecords.end())
        return;
    std::string out = KRFFormatText("\t\t\t<%s id=\"%d\">", "KEY", record->second);
    out += "\n";
    uint32_t listId = 0;
    if (gid == 0)
        listId = WriteActionListV2(file, list, false);
    const std::string action = gid == 0
                                   ? KRFFormatText("\t\t\t\t<KeyActionList id=\"%d\"/>", listId)
                                   : KRFFormatText("\t\t\t\t<GID>%X</GID>", gid);
    // Key ids 4 to 7 are firm keys and may carry a label. Other keys are hard keys, and a label
    // given for them is ignored.
    if (keyId >= 4 && keyId <= 7) {
        out += "<FIRMKEY>\n";
        if (!label.empty()) {
            const int64_t labelId = WriteStringV2(file, label);
            if (labelId != -1)
                KRFAppend<"\t\t\t\t<Label id=\"%d\"/>">(out, labelId);
        }
        out += action;
        out += "</FIRMKEY>\n";
    } else {
        out += "<HARDKEY>\n";
        out += action;
        out += "</HARDKEY>\n";
    }
    KRFAppend<"\t\t\t\t<KeyID>%d</KeyID>\n">(out, keyId);
    KRFAppend<"\t\t\t\t<ReadOnly>%s</ReadOnly>\n">(out, "false");
    uint16_t brand = 0, codeSet = 0;
    uint8_t device = 0, function = 0;
    if (FirstCodeIds(list, brand, codeSet, device, function))
        KRFAppend<"\t\t\t\t<UDP_FunctionID>%X</UDP_FunctionID>\n">(out, unsigned{function});
    KRFAppend<"\t\t\t</%s>">(out, "KEY");
    out += "\n";
    (*m_xmlJob)[KRFXmlV2Job::kKeys].Append(out);
}

// Finds the next module in the same chain with the same template flag, since templates and other
// modules are walked in separate passes. In a chain A, T, B where T alone is a template, the
// module after A is B, and T has none after it.
CKRFModule* CKRFDoc::NextOfPass(const CKRFModule* module, int list, bool templates) const {
    if (list < 0 || list >= kChains)
        return nullptr;
    const auto& chain = m_modules.Chain(list);
    const auto at = std::find_if(chain.begin(), chain.end(),
                                 [module](const auto& m) { return m.get() == module; });
    if (at == chain.end())
        return nullptr;
    for (auto it = at + 1; it != chain.end(); ++it)
        if ((*it)->IsTemplate() == templates)
            return it->get();
    return nullptr;
}

// Returns the next module of the same pass, nullptr at its end. The parts are written before the
// module record because the record names their ids.
CKRFModule* CKRFDoc::WriteModuleV2(KRFXmlFile* file, CKRFModule* module, int list, bool templates) {
    if (!file || !module || !m_xmlJob)
        return nullptr;
    KRFXmlV2Job& job = *m_xmlJob;
    auto& app = TranslateApp();

    // 1. Extended data, and the identity the module's database codes mean.
    const uint32_t extId = app.NextId();
    uint16_t brand = 0, codeSet = 0;
    uint8_t device = 0, function = 0;
    const bool hasCode = FirstCodeIds(module->ActionList(), brand, codeSet, device, function);
    // Set anew for each module before its pages, keys and lists are written, so that the identity
    // of the module before it does not stay in force.
    job.identity = KRFModuleIdentity{device, codeSet, brand};
    KRFText& ext = job[KRFXmlV2Job::kModuleExtDatas];
    KRFAppend<"\t\t\t<%s id=\"%d\">">(ext, "MODULEEXTDATA", extId);
    KRFPut<"\n">(ext);
    if (hasCode) {
        KRFAppend<"\t\t\t\t<UDP_TRXDeviceID>%X</UDP_TRXDeviceID>\n">(ext, unsigned{device});
        KRFAppend<"\t\t\t\t<UDP_TRXCodeSetID>%X</UDP_TRXCodeSetID>\n">(ext, unsigned{codeSet});
        KRFAppend<"\t\t\t\t<UDP_TRXBrandID>%X</UDP_TRXBrandID>\n">(ext, unsigned{brand});
    }
    // The extender is stored one higher than it is written, 0 meaning none: a stored 1 is written
    // as 0, a stored 11 as A.
    if (module->RfExtender() != 0) {
        KRFAppend<"\t\t\t\t<ExtenderID>%X</ExtenderID>\n">(ext, module->RfExtender() - 1);
        KRFAppend<"\t\t\t\t<ChannelID>%X</ChannelID>\n">(ext, RfChannel() - 1);
    }
    KRFAppend<"\t\t\t</%s>">(ext, "MODULEEXTDATA");
    KRFPut<"\n">(ext);

    // 2. Pages. The first page's id is taken before any of its items draw
    // theirs.
    CKRFPanel* first = module->FirstPage();
    if (first)
        first->Id();
    std::unordered_set<const CKRFPanel*> seen; // a page listed twice ends the chain
    // The insert happens in the loop's condition, so a page already seen stops the walk before it
    // is written again.
    for (CKRFPanel* page = first; page && seen.insert(page).second;)
        page = WritePageV2(file, page, module);

    // 3. Hard keys, 4. the extra key every module has.
    for (int slot = 0; slot < CKRFModule::kKeySlots; ++slot)
        if (CKRFActionList* keys = module->KeyActionList(slot))
            WriteKeyV2(file, keys, 0, slot, module->KeyLabel(slot));
    // A temporary empty list stands in for the key's actions. It needs an entry in keyRecords, or
    // WriteKeyV2 would write nothing; as its gid is not 0, no action list is written for it.
    CKRFActionList* extra = new CKRFActionList();
    extra->AddUse();
    const uint32_t extraId = app.NextId();
    job.keyRecords[extra] = extraId;
    WriteKeyV2(file, extra, kExtraKeyGid, kExtraKeySlot, std::string());
    // The entry goes before the list is released, so the map does not keep the pointer of a list
    // that may be gone and whose address a later list could get.
    job.keyRecords.erase(extra);
    extra->Release();

    // 5. Name, 6. the module's own list.
    int64_t name = -1;
    if (!module->Name().empty())
        name = WriteStringV2(file, module->Name());
    uint32_t ownList = 0;
    if (module->ActionList())
        ownList = WriteActionListV2(file, module->ActionList(), true);

    CKRFModule* next = NextOfPass(module, list, templates);
    // The reference written and the module returned can differ. At the end of chain 1 the record
    // of a module that is no template points on to the first module of chain 2, while the caller
    // still gets nullptr and ends its pass.
    CKRFModule* nextRef = next;
    if (!next && list == 1 && !templates)
        nextRef = FirstModule(2);

    // 7. The record.
    KRFText& out = job[KRFXmlV2Job::kModules];
    KRFAppend<"\t\t\t<%s id=\"%d\">">(out, "MODULE", module->Id());
    KRFPut<"\n">(out);
    const bool v3 = job.V3();
    out.Append(v3 ? FormatPositionV3(0, 0) : FormatPositionV2(0, 0));
    out.Append(v3 ? FormatDimensionV3(160, 100) : FormatDimensionV2(160, 100));
    KRFAppend<"\t\t\t\t<ReadOnly>%s</ReadOnly>\n">(out, TrueFalse(module->IsReadOnly()));
    if (name >= 0)
        KRFAppend<"\t\t\t\t<Name id=\"%d\"/>\n">(out, name);
    if (first)
        KRFAppend<"\t\t\t\t<FirstPage id=\"%d\"/>\n">(out, first->Id());
    if (ownList != 0)
        KRFAppend<"\t\t\t\t<ActionList id =\"%d\"/>\n">(out, ownList);
    // Written once per module, at one of the two places below, depending on the dialect.
    const auto tail = [&] {
        if (nextRef)
            KRFAppend<"\t\t\t\t<Next id=\"%d\"/>\n">(out, nextRef->Id());
        KRFAppend<"\t\t\t\t<ModuleExtData id=\"%d\"/>\n">(out, extId);
    };
    if (v3)
        tail(); // V_3_0 names Next and the extended data before the keys
    for (int slot = 0; slot < CKRFModule::kKeySlots; ++slot) {
        // Looking up a null list is harmless, as the pointer is only compared; the test below then
        // drops it.
        const auto record = job.keyRecords.find(module->KeyActionList(slot));
        if (module->KeyActionList(slot) && record != job.keyRecords.end() && KeyIdOf(slot) != 0)
            KRFAppend<"\t\t\t\t<Key id=\"%d\"/>\n">(out, record->second);
    }
    // The extra key comes last. Its entry has left keyRecords by now, so the id kept in extraId is
    // used.
    KRFAppend<"\t\t\t\t<Key id=\"%d\"/>\n">(out, extraId);
    if (!v3)
        tail();
    KRFAppend<"\t\t\t</%s>">(out, "MODULE");
    KRFPut<"\n">(out);
    return next;
}

// The V_3_0 names of the writers: the engine above, asked of the job's dialect.
KRFPlacedItem CKRFDoc::WriteWidgetV3(KRFXmlFile* file, CKRFWidget* widget, int x, int y) {
    // The name does not choose the dialect: on a job whose V3() is false this writes the V_2_0
    // form. The same holds for the other writers below.
    return WriteWidgetV2(file, widget, x, y);
}
KRFPlacedItem CKRFDoc::WriteFrameTreeV3(KRFXmlFile* file, CKRFFrame* frame, int x, int y) {
    return WriteFrameTreeV2(file, frame, x, y);
}
uint32_t CKRFDoc::WriteButtonV3(KRFXmlFile* file, CKRFButton* button, int x, int y) {
    return WriteButtonV2(file, button, x, y);
}
uint32_t CKRFDoc::WritePanelV3(KRFXmlFile* file, CKRFFrame* frame, int x, int y) {
    return WritePanelV2(file, frame, x, y);
}
uint32_t CKRFDoc::WriteStatusFieldV3(KRFXmlFile* file, CKRFButton* button, int x, int y) {
    return WriteStatusFieldV2(file, button, x, y);
}
CKRFModule* CKRFDoc::WriteModuleV3(KRFXmlFile* file, CKRFModule* module, int list, bool templates) {
    return WriteModuleV2(file, module, list, templates);
}
CKRFPanel* CKRFDoc::WritePageV3(KRFXmlFile* file, CKRFPanel* page, const CKRFModule* module) {
    return WritePageV2(file, page, module);
}
void CKRFDoc::WriteKeyV3(KRFXmlFile* file, CKRFActionList* list, uint32_t gid, int slot,
                         const std::string& label) {
    WriteKeyV2(file, list, gid, slot, label);
}
