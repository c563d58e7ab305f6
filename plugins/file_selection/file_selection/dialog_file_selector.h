#pragma once

#include "file_selection/file_selector.h"

namespace file_selection {

// The desktop's own open-file dialog, shown window-modal without blocking the event loop.
class DialogFileSelector : public FileSelector {
    Q_OBJECT

public:
    using FileSelector::FileSelector;

    void openFile(const OpenRequest& request, Picked done) override;
};

} // namespace file_selection
