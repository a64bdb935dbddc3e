#pragma once

#include <QtWidgets/QWidget>

#include <map>

class slider;

// Exposure compensation of the 360-degree camera: a slider over the indices -6 to 6 (-2 to
// +2 EV in thirds) with the value in EV beside it. Every value it takes and gives is the index.
class ricoh_theta_ev_selector : public QWidget {
    Q_OBJECT

public:
    // Index to EV; an index it does not hold reads as 0 EV.
    static const std::map<int, float> ev_values;

    ricoh_theta_ev_selector();

    // Moving the slider to another value updates the label and emits ev_changed, as if the
    // operator had moved it; the current value again emits nothing.
    void select_ev(int ev);
    int selected_ev() const;

signals:
    void ev_changed(int ev);

private:
    slider* ev_slider;
};
