#pragma once

#include <QtWidgets/QWidget>

class QScrollArea;
class QVBoxLayout;

namespace ov {

// A vertically scrolling area with the dark scroll bars. Owners add their widgets and layouts
// to content_layout.
class scroll_area_vertical : public QWidget {
    Q_OBJECT
public:
    explicit scroll_area_vertical(QWidget* parent = nullptr);

    QScrollArea* scroll_area = nullptr;
    QVBoxLayout* content_layout = nullptr;

private:
    void init();
};

} // namespace ov
