#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;
class slider;

namespace ricoh_theta {

// The layout the three option selectors share: a 150-pixel dark slider over [minimum, maximum]
// standing at its default (which a right click restores), then the value's label. A change of
// the slider sets the label's text for the new value, then calls `changed` with it.
slider* build_selector(QWidget* owner, int minimum, int maximum, int default_value,
    const std::function<QString(int)>& label_for, const std::function<void(int)>& changed);

} // namespace ricoh_theta
