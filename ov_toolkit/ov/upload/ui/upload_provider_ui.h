#pragma once

#include <QtWidgets/QWidget>

class QLabel;

namespace ov {

class upload_provider;

// The window of the upload queue: the provider's name and state, one row per package (its
// identifier, restart and remove buttons, state and progress), the failed packages' errors and
// a button that pauses or resumes the provider. A thin view: the provider is its model and
// decides every action.
class upload_provider_ui : public QWidget {
    Q_OBJECT

public:
    explicit upload_provider_ui(upload_provider* provider, QWidget* parent = nullptr);
    ~upload_provider_ui() override;

public slots:
    // The provider's error list (upload_provider::package_errors_changed).
    void set_error_text(const QString& text);

private:
    QLabel* error_label;
};

} // namespace ov
