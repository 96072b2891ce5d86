// The V_1_0 dialect: lower-case elements with hexadecimal type codes,
// written straight to the file in document order, each record inside its own
// section element. Only the bitmap records are gathered first.
//
// Every text of the configuration that reaches a comment or an element goes
// through MaskName, so a name can neither end a comment nor bring bytes that
// aren't UTF-8. References the document doesn't write are left out, as in
// the other dialects.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_set>

#include "platform/device_family.h"
#include "platform/trace_hook.h"
#include "platform/viz_type_codes.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_actions.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/krf_xml_v2.h"
#include "translator/config/translate_app.h"

namespace {

// Passed as the first and second argument of Colour4 and Bitmap: active or inactive, then released
// or pressed. The two pairs share the values 0 and 1, so swapped arguments compile and quietly
// pick another state.
constexpr int kActive = 1, kInactive = 0, kReleased = 0, kPressed = 1;
// The third argument of Colour4: which colour of the chosen state is wanted.
constexpr int kBackground = 0, kText = 3;
// Progress steps counted for one module. The planned total and the step after each module both use
// it, so the two can't drift apart.
constexpr int kModuleSteps = 96;

// The value of the family's hexadecimal identifier text.
constexpr uint32_t HexValue(const char* text) {
    // Takes digits and lower-case a to f only, with no prefix, and checks nothing. More than eight
    // digits push the leading ones out of the 32 bits.
    uint32_t v = 0;
    // Each round shifts the value by one hexadecimal digit and adds the next: "1a" gives 1, then 1
    // * 16 + 10 = 26.
    for (; *text; ++text)
        v = v * 16 + static_cast<uint32_t>(*text >= 'a' ? *text - 'a' + 10 : *text - '0');
    return v;
}

// A file or folder name inside element text: the markup characters escaped.
std::string XmlText(std::string_view text) {
    // One pass over the input, so the ampersands it adds are never escaped again: a<b&c becomes
    // a&lt;b&amp;c. Quotes stay as they are, which is right for element text but not for an
    // attribute value.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A comment of the writer's own text; names of the configuration in it are
// masked by the callers.
void Comment(KRFXmlFile* file, const std::string& text) {
    // The text goes in as it is. Two hyphens in a row would make the XML malformed, so only masked
    // or fixed text may come here.
    CKRFDoc::WriteLineF(file, "\t\t\t\t<!-- %s -->", text);
}

} // namespace

// Renders the picture to disk first and then appends its record to the job's bitmap section. The
// file argument is only tested, as WriteXmlV1Document puts the whole section out once every bitmap
// is done.
void CKRFDoc::WriteBitmapV1(KRFXmlFile* file, CKRFBitmap* bitmap, std::string_view folder) {
    KRFXmlV2Job* job = m_xmlJob.get();
    if (!file || !bitmap || folder.empty() || !job)
        return;
    const uint32_t id = bitmap->Id();
    // The name as the document shows it, with the folder text and a backslash. The path on disk
    // below repeats the same bitmap_id pattern, and the two must stay alike or the record points
    // at no file: id 12 gives bitmap_id12.bmp in both.
    const std::string fileName = KRFFormatText("%s\\bitmap_id%d.bmp", std::string(folder), id);
    const std::filesystem::path target = job->bitmapFolder / KRFFormatText("bitmap_id%d.bmp", id);
    // Always the 16-colour grey form, also on colour models. A record that
    // can't be rendered has nothing to show: items name no bitmap for it.
    if (job->WriteBitmapFile(*bitmap, target, false) != KRFXmlV2Job::BitmapFile::kWritten)
        return;
    // Reached only when the picture was written, so the section holds no record without its file.
    KRFText& out = (*job)[KRFXmlV2Job::kBitmaps];
    KRFAppend(out, "\t\t\t<%s id=\"%d\">", "bitmap", id);
    out += "\n";
    KRFAppend<"\t\t\t\t<type>%s</type>\n">(out, XmlTypeCodeText(XML_TYPE_BITMAP));
    KRFAppend(out, "\t\t\t\t<data>%s</data>\n", XmlText(fileName));
    KRFAppend(out, "\t\t\t</%s>", "bitmap");
    out += "\n";
}

// Returns the id of the new label record, or -1 without a file. The wide signed result leaves room
// for -1 beside every 32-bit id, so callers test for >= 0. It writes a whole Labels section, so it
// must be called before the caller opens a section of its own.
int64_t CKRFDoc::WriteLabelV1(KRFXmlFile* file, std::string_view text) {
    if (!file)
        return -1;
    const uint32_t id = TranslateApp().NextId();
    WriteLineF(file, "\t\t<%s>", "Labels");
    WriteLineF(file, "\t\t\t<%s id=\"%d\">", "label", id);
    WriteLineF(file, "\t\t\t\t<type>%s</type>", XmlTypeCodeText(XML_TYPE_LABEL));
    // An empty text still gets its record, with a type and no characters.
    if (!text.empty()) {
        // The text goes out in one piece only if every byte is plain. A single other byte switches
        // the whole text to the form with one element per byte, so the two forms never mix within
        // a label.
        const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
            return IsPlainChar(static_cast<unsigned char>(c));
        });
        if (plain) {
            WriteLineF(file, "\t\t\t\t<chars>%s</chars>", std::string(text));
        } else {
            // Each byte is written as a decimal number, the plain ones too. Going through unsigned
            // char keeps the byte E9 at 233 where char is signed.
            for (const char c : text)
                WriteLineF(file, "\t\t\t\t<extended_char>%d</extended_char>",
                           unsigned{static_cast<unsigned char>(c)});
        }
    }
    WriteLineF(file, "\t\t\t</%s>", "label");
    WriteLineF(file, "\t\t</%s>", "Labels");
    return id;
}

// Writes only what stands inside an action element; the caller opens and closes it. For no jump,
// or a page outside the document, it writes nothing, so callers test the target first to avoid an
// empty element.
void CKRFDoc::WriteJumpV1(KRFXmlFile* file, const KRFJumpTarget& target) {
    if (!file)
        return;
    // The relative jumps need no ids, just a type and a comment. Their texts are fixed, so they
    // need no masking.
    const auto special = [&](unsigned type, const char* text) {
        WriteLineF(file, "\t\t\t\t<type>%X</type>", type);
        WriteLineF(file, "\t\t\t\t<!-- %s -->", text);
    };
    switch (target.kind) {
    case KRFJumpTarget::kNextPage:
        special(XML_TYPE_JUMP_NEXT_PAGE, "NextPage");
        break;
    case KRFJumpTarget::kPreviousPage:
        special(XML_TYPE_JUMP_PREVIOUS_PAGE, "PreviousPage");
        break;
    case KRFJumpTarget::kGoForward:
        special(XML_TYPE_JUMP_GO_FORWARD, "Go Forward");
        break;
    case KRFJumpTarget::kGoBack:
        special(XML_TYPE_JUMP_GO_BACK, "Go Back");
        break;
    case KRFJumpTarget::kPage: {
        // A page jump names both the page and its module, so the module has to be found before
        // anything is written.
        CKRFModule* module = ModuleOfPage(target.page);
        if (!module)
            break; // a page the document doesn't write
        WriteLineF(file, "\t\t\t\t<type>%s</type>", XmlTypeCodeText(XML_TYPE_ACTION_JUMP));
        Comment(file, KRFFormatText("jumpalias to %s - page: %s", MaskName(module->Name()),
                                    MaskName(target.page->PageName())));
        WriteLineF(file, "\t\t\t\t<moduleptr id=\"%d\"/>", module->Id());
        WriteLineF(file, "\t\t\t\t<pageptr id=\"%d\"/>", target.page->Id());
        break;
    }
    default: // none
        break;
    }
}

namespace {

// Tells beforehand whether WriteJumpV1 would write something, so that no id is drawn for an empty
// action. Only a page jump depends on its target; the relative ones always have a form.
bool IsWrittenJump(const KRFJumpTarget& target, const std::function<bool(CKRFPanel*)>& written) {
    switch (target.kind) {
    case KRFJumpTarget::kNone:
        return false;
    case KRFJumpTarget::kPage:
        return target.page && written(target.page);
    default:
        return true;
    }
}

} // namespace

// The action's element, or false when it has none (a timer, or a target the
// document doesn't write).
void CKRFDoc::WriteActionV1(KRFXmlFile* file, CKRFAction* action) {
    // The job is used without a test here: WriteActionsV1, which calls this, has already made sure
    // that it exists.
    KRFXmlV2Job& job = *m_xmlJob;
    const uint32_t id = action->Id();
    const auto open = [&] { WriteLineF(file, "\t\t\t<action id=\"%d\">", id); };
    // Closing an action also marks its id as written. WriteActionsV1 relies on that mark twice: to
    // write a shared action only once, and to refer only to actions that have a record. A case
    // that leaves without close() therefore drops out of the list as well.
    const auto close = [&] {
        WriteLine(file, "\t\t\t</action>");
        job.writtenActions.insert(id);
    };
    switch (action->Type()) {
    case ACTION_BEEP: {
        const auto* beep = static_cast<const CKRFActionBeep*>(action);
        open();
        WriteLineF(file, "\t\t\t\t<type>%s</type>", XmlTypeCodeText(XML_TYPE_ACTION_BEEP));
        Comment(file, "beep");
        // Whole-number division: 250 gives 2, and anything below 100 gives 0.
        WriteLineF(file, "\t\t\t\t<duration>%d</duration>", beep->Duration() / 100);
        WriteLineF(file, "\t\t\t\t<frequency>%d</frequency>", beep->Frequency());
        WriteLineF(file, "\t\t\t\t<volume>%d</volume>", beep->Volume());
        close();
        break;
    }
    // A code takes one of three forms: its full signal if ToSIF can make one, a bare database
    // reference if its ids are those of the current module, or else a reference with ids of its
    // own.
    case ACTION_IRCODE: {
        const auto* code = static_cast<const CKRFActionIRCode*>(action);
        // The signal is kept per code object, so ToSIF runs once for each, and a failure is
        // remembered too.
        auto [cached, fresh] = job.sifCache.try_emplace(code);
        if (fresh) {
            uint16_t n = 0;
            cached->second.basic = code->ToSIF(cached->second.bytes, n);
            // Cuts the buffer to the length ToSIF reported, or empties it if there was no signal,
            // so the loop below can write every byte it finds.
            cached->second.bytes.resize(cached->second.basic ? n : 0);
        }
        if (cached->second.basic) {
            open();
            WriteLineF(file, "\t\t\t\t<type>%s</type>",
                       XmlTypeCodeText(XML_TYPE_ACTION_IR_LEARNED));
            Comment(file, "ActionAlias normal IRCode");
            WriteLineF(file, "\t\t\t\t<duration>%d;%d</duration>", 0, 0);
            for (const uint8_t byte : cached->second.bytes)
                WriteLineF(file, "\t\t\t\t<code>%x</code>", unsigned{byte});
        } else if (code->CodeSetId() == job.identity.codeSet &&
                   code->DeviceId() == job.identity.device &&
                   code->BrandId() == job.identity.brand) {
            // Code set, device and brand equal the identity WriteModuleV1 set for the module being
            // written, so this record carries no ids.
            open();
            WriteLineF(file, "\t\t\t\t<type>%s</type>",
                       XmlTypeCodeText(XML_TYPE_ACTION_IR_DATABASE));
            Comment(file, "ActionAlias normal DBCode");
            WriteLineF(file, "\t\t\t\t<duration>%d;%d</duration>", 0, 0);
        } else {
            // The ids of a foreign code need an extdata record, which belongs in its own section.
            // Actions is therefore closed, ExtendedData written and Actions opened again, which
            // leaves the caller's closing tag still matching. The extdata record borrows the
            // action's id, and the action refers to it by that number.
            WriteLine(file, "\t\t</Actions>");
            WriteLine(file, "\t\t<ExtendedData>");
            WriteLineF(file, "\t\t\t<extdata id=\"%d\">", id);
            WriteLineF(file, "\t\t\t\t<udp_trxcodesetid>%X</udp_trxcodesetid>",
                       unsigned{code->CodeSetId()});
            WriteLineF(file, "\t\t\t\t<udp_trxdeviceid>%X</udp_trxdeviceid>",
                       unsigned{code->DeviceId()});
            WriteLineF(file, "\t\t\t\t<udp_trxbrandid>%X</udp_trxbrandid>",
                       unsigned{code->BrandId()});
            WriteLine(file, "\t\t\t</extdata>");
            WriteLine(file, "\t\t</ExtendedData>");
            WriteLine(file, "\t\t<Actions>");
            open();
            WriteLineF(file, "\t\t\t\t<type>%s</type>",
                       XmlTypeCodeText(XML_TYPE_ACTION_IR_SPECIFIC));
            Comment(file, "ActionAlias SpecificDBCode");
            WriteLineF(file, "\t\t\t\t<functionid>%X</functionid>", unsigned{code->FunctionId()});
            WriteLineF(file, "\t\t\t\t<duration>%d;%d</duration>", 0, 0);
            WriteLineF(file, "\t\t\t\t<extdata id=\"%d\"/>", id);
        }
        close();
        break;
    }
    case ACTION_DELAY:
        open();
        WriteLineF(file, "\t\t\t\t<type>%s</type>", XmlTypeCodeText(XML_TYPE_ACTION_DELAY));
        Comment(file, "Delay");
        WriteLineF(file, "\t\t\t\t<duration>%u</duration>",
                   static_cast<const CKRFActionDelay*>(action)->Delay());
        close();
        break;
    case ACTION_JUMP: {
        const KRFJumpTarget target = static_cast<const CKRFActionJump*>(action)->Target();
        // Tested before open(), because once the element is begun it can't be taken back from the
        // file.
        if (target.kind == KRFJumpTarget::kPage && !ModuleOfPage(target.page))
            break; // a page the document doesn't write
        open();
        WriteJumpV1(file, target);
        close();
        break;
    }
    case ACTION_DEVICEALIAS:
        // The element holds a comment and no type. It still counts as written, so the list refers
        // to it.
        open();
        Comment(file, "device alias, not supported");
        close();
        break;
    case ACTION_KEYALIAS: {
        const auto* alias = static_cast<const CKRFActionAlias*>(action);
        // Only a module entered in writtenModules can be the target; for another one, or none, the
        // alias gets no element.
        const auto target = job.writtenModules.find(alias->TargetModule());
        if (!alias->TargetModule() || target == job.writtenModules.end())
            break;
        open();
        WriteLineF(file, "\t\t\t\t<type>%s</type>", XmlTypeCodeText(XML_TYPE_ACTION_HARDKEY_ALIAS));
        // The comment shows the key number as stored, while keyid below is one higher: key 4 reads
        // "key: 4" here and becomes keyid 5.
        Comment(file, MaskName(KRFFormatText("key alias to %s - key: %d", target->second->Name(),
                                             alias->KeyNumber())));
        WriteLineF(file, "\t\t\t\t<moduleptr id=\"%d\"/>", target->second->Id());
        // The file's key number is 32 bits; one more must not wrap.
        WriteLineF(file, "\t\t\t\t<keyid id=\"%s\"/>",
                   std::to_string(int64_t{alias->KeyNumber()} + 1));
        close();
        break;
    }
    case ACTION_BUTTONALIAS: {
        const auto* alias = static_cast<const CKRFActionAlias*>(action);
        CKRFButton* button = alias->TargetButton();
        // The module is found through the alias's page, not through the button. Without a button
        // the page isn't looked up, and the empty module then ends the case.
        CKRFModule* module = button ? ModuleOfPage(alias->TargetPage()) : nullptr;
        if (!module)
            break; // a button on no page of the document
        open();
        WriteLineF(file, "\t\t\t\t<type>%s</type>", XmlTypeCodeText(XML_TYPE_ACTION_BUTTON_ALIAS));
        Comment(file, MaskName(KRFFormatText("button alias to %s - button: %s", module->Name(),
                                             button->Label())));
        WriteLineF(file, "\t\t\t\t<moduleptr id=\"%d\"/>", module->Id());
        WriteLineF(file, "\t\t\t\t<buttonptr id=\"%d\"/>", button->Id());
        close();
        break;
    }
    default: // timers have no form in this dialect
        break;
    }
}

// Writes two sections: the actions that have no record yet, then the list that refers to them. For
// example, a list with delay 7, timer 8 and a page jump that draws id 9 gets records for 7 and 9
// and references to 7 and 9, in that order. Callers may use the list's id after this call even if
// it returned early, as the record then exists already.
void CKRFDoc::WriteActionsV1(KRFXmlFile* file, CKRFActionList* list) {
    KRFXmlV2Job* job = m_xmlJob.get();
    if (!file || !list || !job)
        return;
    // Written for an earlier owner: one record per id. (A list not written
    // yet takes its id after its actions and its jump took theirs.)
    if (list->HasId() && job->usedListIds.count(list->Id()))
        return;
    WriteLine(file, "\t\t<Actions>");
    // Actions already written for another list are passed over here, but the loop over the list
    // below still refers to them.
    for (int i = 0; i < list->Count(); ++i) {
        CKRFAction* action = list->At(i);
        if (action && !job->writtenActions.count(action->Id()))
            WriteActionV1(file, action);
    }
    // 0 stands for no jump. The jump isn't one of the list's action objects, so it draws a fresh
    // id and never enters writtenActions.
    uint32_t jumpId = 0;
    const KRFJumpTarget target = list->JumpTarget();
    if (IsWrittenJump(target, [this](CKRFPanel* p) { return ModuleOfPage(p) != nullptr; })) {
        jumpId = TranslateApp().NextId();
        WriteLineF(file, "\t\t\t<action id=\"%d\">", jumpId);
        WriteJumpV1(file, target);
        WriteLine(file, "\t\t\t</action>");
    }
    WriteLine(file, "\t\t</Actions>");
    WriteLine(file, "\t\t<ActionLists>");
    const uint32_t listId = list->Id();
    // Marked here so that a second owner of the same list finds it and only refers to it.
    job->usedListIds.insert(listId);
    WriteLineF(file, "\t\t\t<actionlist id=\"%d\">", listId);
    for (int i = 0; i < list->Count(); ++i) {
        CKRFAction* action = list->At(i);
        if (action && action->Type() != ACTION_TIMER && job->writtenActions.count(action->Id()))
            WriteLineF(file, "\t\t\t\t<action id=\"%d\"/>", action->Id());
    }
    // The jump comes last, after all other actions of the list.
    if (jumpId != 0)
        WriteLineF(file, "\t\t\t\t<action id=\"%d\"/>", jumpId);
    WriteLine(file, "\t\t\t</actionlist>");
    WriteLine(file, "\t\t</ActionLists>");
}

// Returns the id of the item written, or 0 for none, which WritePageV1 takes as a sign to leave
// out the reference. A failed CheckSize gives 0 too, so no further items are written then.
uint32_t CKRFDoc::WriteWidgetV1(KRFXmlFile* file, CKRFWidget* widget, int x, int y) {
    if (!file || !widget || !m_xmlJob || widget->Kind() != CB_BUTTON || !m_xmlJob->CheckSize())
        return 0; // frames, and what they hold, have no form in this dialect
    auto* button = static_cast<CKRFButton*>(widget);
    // A status id turns the button into a status field, which is written without an action list.
    if (button->StatusId() != 0)
        return WriteStatusFieldV1(file, button, x, y);
    return WriteButtonV1(file, button, x, y);
}

namespace {

// The part that buttons and status fields share. Colours are those of the active state only,
// released as normal and pressed as pressed. The position comes from the page, the size from the
// button.
void ColoursAndPlace(KRFXmlFile* file, CKRFButton* b, int x, int y) {
    CKRFDoc::WriteLineF(file, "\t\t\t\t<color_normal>%d</color_normal>",
                        b->Colour4(kActive, kReleased, kBackground));
    CKRFDoc::WriteLineF(file, "\t\t\t\t<color_txt_normal>%d</color_txt_normal>",
                        b->Colour4(kActive, kReleased, kText));
    CKRFDoc::WriteLineF(file, "\t\t\t\t<color_pressed>%d</color_pressed>",
                        b->Colour4(kActive, kPressed, kBackground));
    CKRFDoc::WriteLineF(file, "\t\t\t\t<color_txt_pressed>%d</color_txt_pressed>",
                        b->Colour4(kActive, kPressed, kText));
    // The file counts fonts from 0, one below the button's size code: code 1 is written as 0.
    CKRFDoc::WriteLineF(file, "\t\t\t\t<font>%d</font>", b->FontSizeCode() - 1);
    CKRFDoc::WriteLineF(file, "\t\t\t\t<position_x>%d</position_x>", x);
    CKRFDoc::WriteLineF(file, "\t\t\t\t<position_y>%d</position_y>", y);
    CKRFDoc::WriteLineF(file, "\t\t\t\t<dimension_width>%d</dimension_width>", b->Width());
    CKRFDoc::WriteLineF(file, "\t\t\t\t<dimension_height>%d</dimension_height>", b->Height());
}

} // namespace

// Label and action list are written first, because each fills sections of its own that can't stand
// inside the item. The item then refers to them by id.
uint32_t CKRFDoc::WriteButtonV1(KRFXmlFile* file, CKRFButton* b, int x, int y) {
    if (!file || !b || !m_xmlJob)
        return 0;
    const int64_t label = b->Label().empty() ? -1 : WriteLabelV1(file, b->Label());
    // 5 marks a multi button, not a firm key; every other value but 0 is a firm key.
    const bool firmKey = b->FirmKey() != 0 && b->FirmKey() != 5;
    bool listWritten = false;
    // A firm key that also has a gid gets no action list. With FirmKey 2 and gid 7 none is
    // written; with gid 0 in place of 7, or FirmKey 5 in place of 2, a used list is.
    if (!(b->Gid() != 0 && firmKey) && b->ActionList() && b->ActionList()->IsUsed()) {
        WriteActionsV1(file, b->ActionList());
        listWritten = true;
    }
    const uint32_t id = ItemId(b);
    WriteLine(file, "\t\t<Items>");
    WriteLineF(file, "\t\t\t<item id=\"%d\">", id);
    const bool multi = b->FirmKey() == 5;
    // Two questions choose among four types: whether there is a gid, and whether it is a multi
    // button.
    if (b->Gid() == 0)
        WriteLineF(file, "\t\t\t\t<type>%s</type>",
                   XmlTypeCodeText(multi ? XML_TYPE_ITEM_MULTI_BUTTON : XML_TYPE_ITEM_BUTTON));
    else
        WriteLineF(
            file, "\t\t\t\t<type>%s</type>",
            XmlTypeCodeText(multi ? XML_TYPE_ITEM_MULTI_BUTTON_GID : XML_TYPE_ITEM_BUTTON_GID));
    Comment(file,
            KRFFormatText(multi ? KRFFormat("Multi Button: %s") : KRFFormat("small RealButton: %s"),
                          MaskName(b->Label())));
    ColoursAndPlace(file, b, x, y);
    uint16_t brand = 0, codeSet = 0;
    uint8_t device = 0, function = 0;
    // Only the function id is used here; the other three results are needed just for the call.
    if (b->Gid() == 0 && FirstCodeIds(b->ActionList(), brand, codeSet, device, function))
        WriteLineF(file, "\t\t\t\t<udp_functionid>%X</udp_functionid>", unsigned{function});
    // Set by either bitmap below. The label reference is written only when it is set.
    bool bitmapRef = false;
    if (const uint32_t normal = BitmapRef(b->Bitmap(kActive, kReleased))) {
        WriteLineF(file, "\t\t\t\t<bitmap_normal id=\"%d\"/>", normal);
        bitmapRef = true;
    }
    if (const uint32_t pressed = BitmapRef(b->Bitmap(kActive, kPressed))) {
        WriteLineF(file, "\t\t\t\t<bitmap_pressed id=\"%d\"/>", pressed);
        bitmapRef = true;
    }
    if (label >= 0 && bitmapRef)
        WriteLineF(file, "\t\t\t\t<label id=\"%d\"/>", label);
    // The flag keeps the reference in step with the list record, so the item never names a list
    // that was skipped above.
    if (listWritten)
        WriteLineF(file, "\t\t\t\t<actionlist id=\"%d\"/>", b->ActionList()->Id());
    // A firm key is written with gid 1, whatever its own gid is; other items show theirs only if
    // it isn't 0.
    if (firmKey)
        WriteLineF(file, "\t\t\t\t<gid>%X</gid>", 1);
    else if (b->Gid() != 0)
        WriteLineF(file, "\t\t\t\t<gid>%X</gid>", b->Gid());
    WriteLine(file, "\t\t\t</item>");
    WriteLine(file, "\t\t</Items>");
    return id;
}

// Unlike a plain button, it writes its gid even when that is 0, and refers to its label whether or
// not it has a bitmap.
uint32_t CKRFDoc::WriteStatusFieldV1(KRFXmlFile* file, CKRFButton* b, int x, int y) {
    if (!file || !b || !m_xmlJob)
        return 0;
    const int64_t label = b->Label().empty() ? -1 : WriteLabelV1(file, b->Label());
    const uint32_t id = ItemId(b);
    WriteLine(file, "\t\t<Items>");
    WriteLineF(file, "\t\t\t<item id=\"%d\">", id);
    WriteLineF(file, "\t\t\t\t<type>%s</type>", XmlTypeCodeText(XML_TYPE_ITEM_STATUS));
    WriteLineF(file, "\t\t\t\t<statusid>%X</statusid>", b->StatusId());
    Comment(file, KRFFormatText("small RealButton, statusfield: %s", MaskName(b->Label())));
    ColoursAndPlace(file, b, x, y);
    WriteLineF(file, "\t\t\t\t<gid>%X</gid>", b->Gid());
    // The order of the image elements. A state without a bitmap is skipped and leaves no gap: with
    // bitmaps 20 for active released and 22 for inactive released, the item just lists 20 and 22.
    static constexpr int kStates[4][2] = {
        {kActive, kReleased}, {kActive, kPressed}, {kInactive, kReleased}, {kInactive, kPressed}};
    for (const auto& s : kStates)
        if (const uint32_t bitmap = BitmapRef(b->Bitmap(s[0], s[1])))
            WriteLineF(file, "\t\t\t\t<image id=\"%d\"/>", bitmap);
    if (label >= 0)
        WriteLineF(file, "\t\t\t\t<label id=\"%d\"/>", label);
    WriteLine(file, "\t\t\t</item>");
    WriteLine(file, "\t\t</Items>");
    return id;
}

// Writes the page's items and name, then the page record that refers to them. Returns the page
// after it in the module's list, or null at the end, and WriteModuleV1 uses that result to drive
// its loop.
CKRFPanel* CKRFDoc::WritePageV1(KRFXmlFile* file, CKRFPanel* page, const CKRFModule* module) {
    if (!file || !page || !m_xmlJob || !module)
        return nullptr;
    // Only buttons are written; a frame gets no record, so no reference either.
    std::vector<uint32_t> items;
    // Children are written before the Pages section opens, since each brings sections of its own.
    // Their ids are kept in child order for the references.
    for (int i = 0; i < page->ChildCount(); ++i) {
        int32_t x = 0, y = 0;
        CKRFWidget* child = page->ChildAt(i, &x, &y);
        if (const uint32_t id = WriteWidgetV1(file, child, x, y))
            items.push_back(id);
    }
    const int64_t name = page->PageName().empty() ? -1 : WriteLabelV1(file, page->PageName());
    const auto& pages = module->Pages();
    const auto at = std::find(pages.begin(), pages.end(), page);
    // The test against end() must come before at + 1, which isn't allowed on end(). With pages A,
    // B and C, A leads to B, and C leads to null, as does a page that isn't in the list.
    CKRFPanel* next = at == pages.end() || at + 1 == pages.end() ? nullptr : *(at + 1);

    WriteLine(file, "\t\t<Pages>");
    WriteLineF(file, "\t\t\t<page id=\"%d\">", page->Id());
    WriteLineF(file, "\t\t\t\t<!-- %s page -->", MaskName(page->PageName()));
    WriteLineF(file, "\t\t\t\t<type>%s</type>", XmlTypeCodeText(XML_TYPE_PAGE));
    if (name >= 0)
        WriteLineF(file, "\t\t\t\t<name id=\"%d\"/>", name);
    for (const uint32_t id : items)
        WriteLineF(file, "\t\t\t\t<item id=\"%d\"/>", id);
    // This link is written before the next page's own record, so it points forward in the file.
    if (next)
        WriteLineF(file, "\t\t\t\t<next id=\"%d\"/>", next->Id());
    WriteLine(file, "\t\t\t</page>");
    WriteLine(file, "\t\t</Pages>");
    return next;
}

// The id is drawn before the arguments are checked and before the list is written. It is therefore
// returned even when nothing was written, and actions that draw ids during this call get later
// ones.
uint32_t CKRFDoc::WriteKeyItemV1(KRFXmlFile* file, CKRFActionList* list, uint32_t /*gid*/, int slot,
                                 const std::string& label) {
    const uint32_t id = TranslateApp().NextId();
    if (!file || !list || !m_xmlJob)
        return id;
    WriteActionsV1(file, list);
    // Slots 3 to 6 are the firm keys. Only they carry a label; for the other slots the label given
    // is ignored.
    const bool firm = slot >= 3 && slot <= 6;
    const int64_t labelId = firm && !label.empty() ? WriteLabelV1(file, label) : -1;
    WriteLineF(file, "\t\t<%s>", "Items");
    WriteLineF(file, "\t\t\t<%s id=\"%d\">", "item", id);
    // The slot is added unchanged to the first code of either range, so firm key slot 3 is the
    // firm range's first code plus 3, not plus 0.
    WriteLineF(file, "\t\t\t\t<type>%X</type>",
               (firm ? kXmlTypeFirmKeyFirst : kXmlTypeKeyFirst) + slot);
    // The key's name is the translator's own text (the model's key names).
    WriteLineF(file, "\t\t\t\t<!-- %s -->",
               (firm ? "Firmkey: " : "Hardkey: ") + TranslateApp().HardKeyName(slot));
    WriteLineF(file, "\t\t\t\t<actionlist id=\"%d\"/>", list->Id());
    uint16_t brand = 0, codeSet = 0;
    uint8_t device = 0, function = 0;
    if (FirstCodeIds(list, brand, codeSet, device, function))
        WriteLineF(file, "\t\t\t\t<udp_functionid>%X</udp_functionid>", unsigned{function});
    if (labelId >= 0)
        WriteLineF(file, "\t\t\t\t<label id=\"%d\"/>", labelId);
    WriteLineF(file, "\t\t\t</%s>", "item");
    WriteLineF(file, "\t\t</%s>", "Items");
    return id;
}

// Writes everything the module refers to, then the module record itself: extended data, pages,
// keys, name and action list. Returns the next module of the same pass, or null, for the loop in
// WriteXmlV1Document.
CKRFModule* CKRFDoc::WriteModuleV1(KRFXmlFile* file, CKRFModule* module, int typeCode, int list,
                                   bool templates) {
    if (!file || !module || !m_xmlJob)
        return nullptr;
    KRFXmlV2Job& job = *m_xmlJob;
    Comment(file, KRFFormatText("START OF MODULE %s", MaskName(module->Name())));

    uint16_t brand = 0, codeSet = 0;
    uint8_t device = 0, function = 0;
    const bool hasCode = FirstCodeIds(module->ActionList(), brand, codeSet, device, function);
    // Must be set before any page or key is written, because WriteActionV1 compares every code
    // without a signal against it. A value left from the previous module would give those codes
    // the wrong form.
    job.identity = KRFModuleIdentity{device, codeSet, brand};
    uint32_t extId = 0;
    if (hasCode) {
        // Drawn only if the module has a code. The module record tests the same flag before it
        // refers to this id.
        extId = TranslateApp().NextId();
        WriteLineF(file, "\t\t<%s>", "ExtendedData");
        WriteLineF(file, "\t\t\t<%s id=\"%d\">", "extdata", extId);
        WriteLineF(file, "\t\t\t\t<udp_trxcodesetid>%X</udp_trxcodesetid>", unsigned{codeSet});
        WriteLineF(file, "\t\t\t\t<udp_trxdeviceid>%X</udp_trxdeviceid>", unsigned{device});
        WriteLineF(file, "\t\t\t\t<udp_trxbrandid>%X</udp_trxbrandid>", unsigned{brand});
        WriteLineF(file, "\t\t\t</%s>", "extdata");
        WriteLineF(file, "\t\t</%s>", "ExtendedData");
    }

    // The first page's id is taken before any of its items draw theirs.
    CKRFPanel* first = module->FirstPage();
    if (first)
        first->Id();
    std::unordered_set<const CKRFPanel*> seen; // a page listed twice ends the chain
    // The set is what ends the loop when a page is listed twice. With pages A, B, A, the lookup
    // always finds the first A, so A leads to B and B back to A; A is then already in the set and
    // the loop stops.
    for (CKRFPanel* page = first; page && seen.insert(page).second;)
        page = WritePageV1(file, page, module);

    std::vector<uint32_t> keys;
    // Empty slots get no item. The ids of the others are kept in slot order for the module's key
    // references.
    for (int slot = 0; slot < CKRFModule::kKeySlots; ++slot)
        if (CKRFActionList* keyList = module->KeyActionList(slot))
            keys.push_back(WriteKeyItemV1(file, keyList, 0, slot, module->KeyLabel(slot)));

    const int64_t name = module->Name().empty() ? -1 : WriteLabelV1(file, module->Name());
    if (module->ActionList())
        WriteActionsV1(file, module->ActionList());
    CKRFModule* next = NextOfPass(module, list, templates); // no link to the system list here

    WriteLineF(file, "\t\t<%s>", "Modules");
    WriteLineF(file, "\t\t\t<%s id=\"%d\">", "module", module->Id());
    WriteLineF(file, "\t\t\t\t<type>%X</type>", typeCode);
    Comment(file, KRFFormatText("%s module", MaskName(module->Name())));
    // Place and size are the same fixed values for every module.
    WriteLine(file, "\t\t\t\t<position_x>0</position_x>");
    WriteLine(file, "\t\t\t\t<position_y>0</position_y>");
    WriteLine(file, "\t\t\t\t<dimension_width>100</dimension_width>");
    WriteLine(file, "\t\t\t\t<dimension_height>160</dimension_height>");
    if (name >= 0)
        WriteLineF(file, "\t\t\t\t<name id =\"%d\"/>", name);
    if (module->ActionList())
        WriteLineF(file, "\t\t\t\t<actionlist id =\"%d\"/>", module->ActionList()->Id());
    if (first)
        WriteLineF(file, "\t\t\t\t<firstpage id=\"%d\"/>", first->Id());
    for (const uint32_t key : keys)
        WriteLineF(file, "\t\t\t\t<key id=\"%d\"/>", key);
    // The next module is written only after this one, so asking for its id here settles the id
    // before its record exists.
    if (next)
        WriteLineF(file, "\t\t\t\t<next id=\"%d\"/>", next->Id());
    if (hasCode)
        WriteLineF(file, "\t\t\t\t<extdata id=\"%d\"/>", extId);
    WriteLineF(file, "\t\t\t</%s>", "module");
    WriteLineF(file, "\t\t</%s>", "Modules");
    Comment(file, KRFFormatText("END OF MODULE %s", MaskName(module->Name())));
    return next;
}

// Writes the document from top to bottom: bitmaps, the four passes over the modules, header,
// settings and finally the root, which names the start of each pass. Needs a job to be set up
// already. Returns false when the job has failed during the bitmaps, with the document left
// incomplete.
bool CKRFDoc::WriteXmlV1Document(KRFXmlFile& out) {
    KRFXmlV2Job& job = *m_xmlJob;
    auto& app = TranslateApp();
    KRFXmlFile* file = &out;

    const std::vector<CKRFBitmap*> registry = app.RegisteredBitmaps();
    // One share per module of chains 1 and 2 and one for the home module, two steps per bitmap,
    // and three for the closing sections. With 5 and 1 modules and 10 bitmaps that is 96 * 7 + 20
    // + 3 = 695. A new StepProgress call below needs its share here.
    job.progressPlanned =
        int64_t{kModuleSteps} * (static_cast<int64_t>(m_modules.Chain(1).size()) +
                                 static_cast<int64_t>(m_modules.Chain(2).size()) + 1) +
        2 * static_cast<int64_t>(registry.size()) + 3;
    // Has to come before the loop below, which writes only those bitmaps that are mapped to
    // themselves.
    MergeEqualBitmaps(registry);

    WriteLine(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteLine(file, "<!--written by ZEVTranslateDLL-->");
    WriteLine(file, "<ConfigurationFile>");
    KRFText& bitmaps = job[KRFXmlV2Job::kBitmaps];
    KRFAppend(bitmaps, "\t\t<%s>", "Bitmaps");
    for (CKRFBitmap* b : registry) {
        if (app.MappedBitmap(b) == b)
            WriteBitmapV1(file, b, job.bitmapFolderText);
        // Bitmaps that stand for nothing of their own count as well, because the plan was made
        // from the whole registry.
        StepProgress();
        if (job.failed)
            return false;
    }
    job.bitmapsComplete = true;
    KRFAppend(bitmaps, "\t\t</%s>", "Bitmaps");
    bitmaps += "\n\n";
    // Puts the gathered section into the file ahead of the first module. Its text isn't needed
    // after that, so the memory is given back at once.
    job.WriteSection(out, KRFXmlV2Job::kBitmaps);
    bitmaps.Release();

    // Chain 1 holds both devices and templates, so each kind has its own first module. Null if the
    // chain has none of that kind.
    const auto firstOf = [this](int chain, bool templates) -> CKRFModule* {
        for (const auto& m : m_modules.Chain(chain))
            if (m->IsTemplate() == templates)
                return m.get();
        return nullptr;
    };
    // Follows the modules through the result of WriteModuleV1. Chain and template flag must match
    // those used to find the first module, or the pass would go on into the other kind.
    const auto pass = [&](CKRFModule* first, int typeCode, int chain, bool templates) {
        for (CKRFModule* m = first; m;) {
            m = WriteModuleV1(file, m, typeCode, chain, templates);
            StepProgress(kModuleSteps);
        }
    };
    // The first modules are looked up once and kept, as the root at the end refers to these same
    // four.
    CKRFModule* home = FirstModule(0);
    CKRFModule* device = firstOf(1, false);
    CKRFModule* sysPage = firstOf(1, true);
    CKRFModule* sysArea = FirstModule(2);
    pass(home, XML_TYPE_MODULE_HOME, 0, false);
    pass(device, XML_TYPE_MODULE_DEVICE, 1, false);
    pass(sysPage, XML_TYPE_MODULE_DEVICE_LIST, 1, true);
    pass(sysArea, XML_TYPE_MODULE_SYSTEM, 2, false);

    // The version text is the document's name, cut to 20 characters.
    std::string version = MaskName(m_name.substr(0, 20));
    // The name is cut before it is masked, so a character of several bytes that the cut splits
    // still passes through MaskName. An empty name gives a fixed version text.
    if (version.empty())
        version = "v1.0";
    // Read once, so that date and time belong to the same moment.
    const std::tm now = Now();
    char date[48], time[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The number before the
    // semicolon is always 000, as in 000;2024/03/09.
    std::snprintf(date, sizeof date, "%.3d;%.4d/%.2d/%.2d", 0, now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday);
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", now.tm_hour, now.tm_min, now.tm_sec);
    WriteLineF(file, "\t\t<%s>", "SegHeaders");
    // The number 0 is fixed; the root refers to this record, and to the settings, by it.
    WriteLineF(file, "\t\t\t<%s id=\"%d\">", "segheader", 0);
    WriteLineF(file, "\t\t\t\t<version>%s</version>", version);
    WriteLine(file, "\t\t\t\t<size>AAAA</size>");
    WriteLineF(file, "\t\t\t\t<creationdate>%s</creationdate>", date);
    WriteLineF(file, "\t\t\t\t<creationtime>%s</creationtime>", time);
    WriteLineF(file, "\t\t\t</%s>", "segheader");
    WriteLineF(file, "\t\t</%s>", "SegHeaders");
    StepProgress();

    WriteLineF(file, "\t\t<%s>", "Settings");
    WriteLineF(file, "\t\t\t<%s id=\"%d\">", "settings", 0);
    // These values are the same for every document; none is taken from the configuration.
    static constexpr const char* kSettings[] = {
        "\t\t\t\t<flags>10</flags>",
        "\t\t\t\t<lcdtimeout>A</lcdtimeout>",
        "\t\t\t\t<settings>98</settings>",
        "\t\t\t\t<buttonbacklighttimeout>4</buttonbacklighttimeout>",
        "\t\t\t\t<keypresssound_duration>20</keypresssound_duration>",
        "\t\t\t\t<keypresssound_frequency>4000</keypresssound_frequency>",
        "\t\t\t\t<keypresssound_volume>128</keypresssound_volume>",
        "\t\t\t\t<successsound_duration>500</successsound_duration>",
        "\t\t\t\t<successsound_frequency>3200</successsound_frequency>",
        "\t\t\t\t<successsound_volume>128</successsound_volume>",
        "\t\t\t\t<failuresound_duration>500</failuresound_duration>",
        "\t\t\t\t<failuresound_frequency>50</failuresound_frequency>",
        "\t\t\t\t<failuresound_volume>128</failuresound_volume>"};
    for (const char* piece : kSettings)
        WriteLine(file, piece);
    WriteLineF(file, "\t\t\t</%s>", "settings");
    WriteLineF(file, "\t\t</%s>", "Settings");
    StepProgress();

    // Both are worked out at compile time from the family's identifier texts.
    static constexpr uint32_t kOem = HexValue(izav::kFamilyOemId);
    static constexpr uint32_t kProduct = HexValue(izav::kFamilyProductId);
    char product[16];
    // Keeps the low 16 bits and pads to four digits, so 1a becomes 001a. The OEM id below is
    // written without padding.
    std::snprintf(product, sizeof product, "%04x", static_cast<unsigned>(kProduct & 0xFFFF));
    WriteLineF(file, "\t\t<%s>", "CFRoots");
    WriteLineF(file, "\t\t\t<%s id=\"%d\">", "cfroot", 0);
    WriteLineF(file, "\t\t\t\t<version_major>%d</version_major>", 1);
    WriteLineF(file, "\t\t\t\t<version_minor>%d</version_minor>", 7);
    WriteLineF(file, "\t\t\t\t<oemid>%x</oemid>", kOem);
    WriteLineF(file, "\t\t\t\t<productid>%s</productid>", product);
    WriteLine(file, "\t\t\t\t<segheader id=\"0\"/>");
    WriteLine(file, "\t\t\t\t<settings id=\"0\"/>");
    // The root names only the first module of each pass; the others are reached through their next
    // links. A pass without modules gets no element.
    if (home)
        WriteLineF(file, "\t\t\t\t<homemodule id=\"%d\"/>", home->Id());
    if (device)
        WriteLineF(file, "\t\t\t\t<devicemodule id=\"%d\"/>", device->Id());
    if (sysPage)
        WriteLineF(file, "\t\t\t\t<syspagemodule id=\"%d\"/>", sysPage->Id());
    if (sysArea)
        WriteLineF(file, "\t\t\t\t<sysareamodule id=\"%d\"/>", sysArea->Id());
    WriteLineF(file, "\t\t\t</%s>", "cfroot");
    WriteLineF(file, "\t\t</%s>", "CFRoots");
    // The last of the three steps planned for the closing sections.
    StepProgress();
    WriteLine(file, "</ConfigurationFile>");
    return true;
}
