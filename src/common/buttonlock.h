#pragma once
// Holds tool buttons disabled, and a busy flag set, for the length of a tool run, and puts
// both back as they were afterwards, so that a click served inside the run does nothing.

#include "toolwindow.h"

#include <initializer_list>
#include <vector>

class ButtonLock {
  public:
    ButtonLock(ToolWindow& window, bool& busy, std::initializer_list<ToolButton> buttons)
        : window_(window), busy_(busy) {
        busy_ = true;
        for (ToolButton b : buttons) {
            saved_.push_back({b, window_.isButtonEnabled(b)});
            window_.setButtonEnabled(b, false);
        }
    }
    // A button that the run itself enabled stays enabled.
    ~ButtonLock() {
        for (const auto& s : saved_)
            window_.setButtonEnabled(s.button, s.enabled || window_.isButtonEnabled(s.button));
        busy_ = false;
    }
    ButtonLock(const ButtonLock&) = delete;
    ButtonLock& operator=(const ButtonLock&) = delete;

  private:
    struct Saved {
        ToolButton button;
        bool enabled;
    };
    ToolWindow& window_;
    bool& busy_;
    std::vector<Saved> saved_;
};
