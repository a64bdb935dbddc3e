#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <utility>
#include <vector>

class slider;

// Shutter speed of the 360-degree camera for manual exposure: a slider over the 61 entries of
// the shutter-speed table (1/25000 s to 60 s) with the speed beside it. Every value it takes and
// gives is the table index.
class ricoh_theta_shutter_speed_selector : public QWidget {
    Q_OBJECT

public:
    // Seconds and label (without the unit) of every entry, shortest first.
    static const std::vector<std::pair<float, QString>> shutter_speed_values;

    ricoh_theta_shutter_speed_selector();

    void select_shutter_speed_index(int index);
    int selected_shutter_speed_index() const;
    // The seconds of the selected entry; 1 s when the slider stands beyond the table.
    float selected_shutter_speed() const;

signals:
    void shutter_speed_index_changed(int index);

private:
    slider* shutter_speed_slider;
};
