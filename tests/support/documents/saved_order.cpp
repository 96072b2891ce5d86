/*
 * SavedOrder sends the document through a file into a second CDocRIV4100 and prints from that
 * second one alone, so what the file does not carry cannot reach the text. GroupOrder makes no
 * such round trip and walks the document it is given. Both go by top folder, page and list index,
 * and name things by label or folder name instead of by pointer, so texts taken at different times
 * can be compared.
 */
#include "support/documents/saved_order.h"

#include <memory>
#include <sstream>

#include "editor/documents/doc_config_adapter.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/download_files.h"
#include "editor/documents/load_reader.h"
#include "editor/model/action.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"

namespace izav::test {

namespace {

// Kinds other than buttons and panels all print alike as (item). A null pointer needs no test of
// its own at the top: dynamic_cast of null gives null, so it falls through to (none).
std::string LabelOf(const CWidget* item) {
    if (const auto* button = dynamic_cast<const CWidgetButton*>(item))
        return button->GetLabel();
    if (const auto* panel = dynamic_cast<const CWidgetPanel*>(item))
        return panel->GetLabel();
    return item ? "(item)" : "(none)";
}

// The quotes keep an unnamed folder ('') apart from a missing target, which is a bare dash.
std::string NameOf(const CFolder* folder) {
    return folder ? "'" + folder->GetFolderName() + "'" : std::string("-");
}

} // namespace

std::string SavedOrder(CDocRIV4100& document, const std::filesystem::path& file) {
    if (!WriteConfigurationFile(document, file))
        return "(not saved)";
    auto read = std::make_unique<CDocRIV4100>();
    read->SetDocTemplateName(kDocTypeNameRIV4100);
    std::unique_ptr<ILoadReader> reader = MakeVizLoadReader();
    bool loaded = false;
    // A refused file name and a failed load both leave loaded false, so they end in the same
    // answer.
    if (read->SetFileName(file.string())) {
        CDocConfigAdapter config(*read);
        loaded = reader->LoadArchitecture(&config);
    }
    if (!loaded)
        return "(not read)";
    std::ostringstream out;
    for (int t = 0; t < read->GetNrOfFolders(); ++t) {
        CFolder* top = read->GetFolder(t);
        if (!top)
            continue;
        out << "device '" << top->GetFolderName() << "'\n";
        for (int p = 0; p < top->GetNrOfFolders(); ++p) {
            auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p));
            if (!page)
                continue;
            out << "  page '" << page->GetFolderName() << "'\n    items";
            for (int i = 0; i < page->GetNrOfWidgets(); ++i)
                out << " " << LabelOf(page->GetWidget(i));
            out << "\n";
            // A second pass over the items, so that the links follow the complete item line. They
            // come in item order, then in action order within a button; actions for which AsAlias
            // gives null print nothing.
            for (int i = 0; i < page->GetNrOfWidgets(); ++i)
                if (const auto* button = dynamic_cast<const CWidgetButton*>(page->GetWidget(i)))
                    for (int a = 0; a < button->GetActionSet().GetNrOfActions(); ++a)
                        if (const CActionAlias* alias =
                                AsAlias(button->GetActionSet().GetAction(a)))
                            out << "    link " << button->GetLabel() << " -> "
                                << NameOf(alias->GetFolderDevice()) << " "
                                << NameOf(alias->GetFolderPage()) << " "
                                << (alias->GetWidgetButton() ? alias->GetWidgetButton()->GetLabel()
                                                             : std::string("-"))
                                << "\n";
        }
    }
    return out.str();
}

std::string GroupOrder(CDocRIV4100& document) {
    std::ostringstream out;
    for (int t = 0; t < document.GetNrOfFolders(); ++t) {
        CFolder* top = document.GetFolder(t);
        for (int p = 0; top && p < top->GetNrOfFolders(); ++p) {
            auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p));
            // page is null when the child is not a CFolderPage, which ends this loop at once. A
            // null frame still prints its line, without members.
            for (int g = 0; page && g < page->GetNrOfWidgetFrames(); ++g) {
                const CWidgetFrame* frame = page->GetWidgetFrame(g);
                out << "page '" << page->GetFolderName() << "' group";
                for (int m = 0; frame && m < frame->GetNrOfMembers(); ++m)
                    out << " " << LabelOf(frame->GetMember(m));
                out << "\n";
            }
        }
    }
    return out.str();
}

} // namespace izav::test
