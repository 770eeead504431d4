#pragma once
// Controls whose window text passes through their own handling (validating edits) implement this,
// so that the dialog's SetItemText and data exchange set their text the way the control wants it.

#include <string>

namespace gui {

class WindowText {
public:
    virtual void SetWindowTextUtf8(const std::string& text) = 0;
    virtual std::string WindowTextUtf8() const = 0;

protected:
    ~WindowText() = default;
};

}  // namespace gui
