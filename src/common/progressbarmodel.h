#pragma once
// The numbers behind the window's progress bar. The bar holds its position within its range
// (a plain QProgressBar ignores a value outside it), and a maximum set below the minimum takes
// the minimum down with it.

#include <QtGlobal>

#include <algorithm>

class ProgressBarModel {
  public:
    void setMaximum(qint32 maximum) {
        minimum_ = std::min(minimum_, maximum);
        maximum_ = maximum;
        position_ = std::clamp(position_, minimum_, maximum_);
    }
    void setPosition(qint32 position) { position_ = std::clamp(position, minimum_, maximum_); }

    qint32 minimum() const { return minimum_; }
    qint32 maximum() const { return maximum_; }
    qint32 position() const { return position_; }

    // Shows the numbers on a bar widget (QProgressBar or one with its setters).
    template <class Bar> void showOn(Bar& bar) const {
        bar.setRange(minimum_, maximum_);
        bar.setValue(position_);
    }

  private:
    qint32 minimum_ = 0;
    qint32 maximum_ = 100;
    qint32 position_ = 0;
};
