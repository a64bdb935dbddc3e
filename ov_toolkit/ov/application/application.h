#pragma once

#include <QtWidgets/QApplication>

namespace ov {

// The application object. Application-level events also reach the main window while it is
// visible, and the window's answer counts.
template <typename main_window_type> class application : public QApplication {
public:
    application(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }
    ~application() override = default;

    void set_main_window(main_window_type* window) { main_window_ = window; }
    main_window_type* main_window() const { return main_window_; }

    bool event(QEvent* e) override
    {
        const bool handled = QApplication::event(e);
        if (main_window_ && main_window_->isVisible())
            return main_window_->event(e);
        return handled;
    }

private:
    main_window_type* main_window_ = nullptr;
};

} // namespace ov
