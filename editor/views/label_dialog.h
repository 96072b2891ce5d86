// The seam through which the label controllers open the label dialog: the
// shell installs a factory that makes its dialog; without one, no label can
// be edited from the selection. Label text is model text (Windows-1252).
#pragma once

#include <functional>
#include <memory>
#include <string>

class ILabelDialog {
public:
    virtual ~ILabelDialog() = default;
    virtual void SetLabel(const std::string& label) = 0;
    virtual std::string GetLabel() const = 0;
    // Runs the dialog; true when it ended with OK.
    virtual bool DoModal() = 0;
};

namespace izav::views {

using LabelDialogFactory = std::function<std::unique_ptr<ILabelDialog>()>;
// Installs the factory (an empty one removes it) and returns the previous one.
LabelDialogFactory SetLabelDialogFactory(LabelDialogFactory factory);
// A new label dialog; null when none is installed.
std::unique_ptr<ILabelDialog> MakeLabelDialog();

} // namespace izav::views
