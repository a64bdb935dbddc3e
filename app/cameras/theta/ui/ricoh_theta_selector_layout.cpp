/*
 * Builds a slider and label under one owner and links them through a single connection that serves
 * both the label and the caller's callback.
 */
#include "cameras/theta/ui/ricoh_theta_selector_layout.h"

#include "ov/widgets/slider.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace ricoh_theta {

slider* build_selector(QWidget* owner, int minimum, int maximum, int default_value,
    const std::function<QString(int)>& label_for, const std::function<void(int)>& changed)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    auto* value_slider = new slider(Qt::Horizontal, owner);
    value_slider->setRange(minimum, maximum);
    value_slider->setDefaultValue(default_value);
    // Set before the connection below exists, so the default does not call `changed`; the label
    // gets its first text from label_for directly.
    value_slider->setValue(default_value);
    value_slider->setSingleStep(1);
    value_slider->setPageStep(1);
    value_slider->setFixedWidth(150);
    layout->addWidget(value_slider, 0, Qt::AlignLeft);

    auto* label = new QLabel(label_for(default_value), owner);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addSpacing(10);
    layout->addWidget(label, 1);

    // The lambda keeps its own copies of both functions because the references may end with this
    // call. With `owner` as context, the connection goes when the owner does.
    QObject::connect(
        value_slider, &QSlider::valueChanged, owner,
        [label, label_for, changed](int value) {
            label->setText(label_for(value));
            changed(value);
        },
        Qt::DirectConnection);
    return value_slider;
}

} // namespace ricoh_theta
