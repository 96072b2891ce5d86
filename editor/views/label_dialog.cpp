/*
 * Keeps one label dialog factory for the whole process; an empty std::function counts as none, and
 * asking for a dialog then gives null.
 */
#include "editor/views/label_dialog.h"

namespace izav::views {

namespace {
LabelDialogFactory& Factory() {
    static LabelDialogFactory factory;
    return factory;
}
} // namespace

LabelDialogFactory SetLabelDialogFactory(LabelDialogFactory factory) {
    LabelDialogFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<ILabelDialog> MakeLabelDialog() {
    return Factory() ? Factory()() : nullptr;
}

} // namespace izav::views
