#pragma once

#include <QtWidgets/QWidget>

namespace ov {

class fader_normal_vertical;

// A vertical fader with an optional text above and below it.
class fader_normal_vertical_texts : public QWidget {
    Q_OBJECT
public:
    fader_normal_vertical_texts(double min, double max, double default_value, bool logarithmic,
        bool centre_mark, const QString& top_text, const QString& bottom_text,
        QWidget* parent = nullptr);

    fader_normal_vertical* get_fader() const { return m_fader; }

private:
    fader_normal_vertical* m_fader = nullptr;
};

} // namespace ov
