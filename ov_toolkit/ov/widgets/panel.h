#pragma once

#include <QtWidgets/QWidget>

class QLayout;

namespace ov {

// A framed panel around a layout: a grey 3-pixel border image, or, topless, one without a top
// edge so that the panel joins the widget above it.
class panel : public QWidget {
    Q_OBJECT
public:
    panel(QLayout* layout, bool topless, QWidget* parent = nullptr);

    static void init_frame(QWidget* panel_widget, QWidget* content, bool topless);

    static const char* const style;
};

} // namespace ov
