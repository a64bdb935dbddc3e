/*
 * Copies the shared EV table into an index-to-EV map during static initialisation and puts a
 * slider over the indices, with label and change signal wired by build_selector. The slider holds
 * the only copy of the selection, so setting and reading both go straight to it.
 */
#include "cameras/theta/ui/ricoh_theta_ev_selector.h"

#include "cameras/theta/ricoh_theta_tables.h"
#include "cameras/theta/ui/ricoh_theta_selector_layout.h"
#include "ov/widgets/slider.h"

namespace {

std::map<int, float> build_ev_values()
{
    std::map<int, float> values;
    for (const ricoh_theta::ev_entry& entry : ricoh_theta::ev_table)
        values.emplace(entry.index, entry.ev);
    return values;
}

QString ev_label(int index)
{
    const auto it = ricoh_theta_ev_selector::ev_values.find(index);
    const float ev = it == ricoh_theta_ev_selector::ev_values.end() ? 0.0f : it->second;
    // Six significant digits, so that -1.7 reads -1.7 and not the float's -1.70000005.
    return QString::number(double(ev), 'g', 6) + QStringLiteral(" EV");
}

} // namespace

const std::map<int, float> ricoh_theta_ev_selector::ev_values = build_ev_values();

ricoh_theta_ev_selector::ricoh_theta_ev_selector()
{
    // Index 0 is in place before the callback is connected, so construction emits no ev_changed.
    ev_slider = ricoh_theta::build_selector(this, ricoh_theta::ev_min, ricoh_theta::ev_max, 0,
        ev_label, [this](int value) { emit ev_changed(value); });
}

void ricoh_theta_ev_selector::select_ev(int ev)
{
    ev_slider->setValue(ev);
}

int ricoh_theta_ev_selector::selected_ev() const
{
    return ev_slider->value();
}
