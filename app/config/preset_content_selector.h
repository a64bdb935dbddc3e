#pragma once

#include "ov/core/settings_key.h"

#include <QtCore/QMap>
#include <QtCore/QSettings>
#include <QtWidgets/QDialog>

#include <functional>

class QCheckBox;
class QGridLayout;

// Asks the operator what a new preset is to hold: one box per preset content flag that makes
// sense for the product profile. "Save" stores the boxes in their flags and accepts; the
// flags are the starting state the next time.
class preset_content_selector : public QDialog {
    Q_OBJECT

public:
    explicit preset_content_selector(QWidget* parent = nullptr);
    ~preset_content_selector() override;

    // exec(), or the test responder when one is set: it gets the built selector in place of the
    // operator and returns what exec() would.
    int run();
    using responder = std::function<int(preset_content_selector& selector)>;
    static void set_test_responder(responder answer);

    // The boxes shown, each with its flag.
    const QMap<QCheckBox*, ov::settings_key::entry>& boxes() const { return m_boxes; }

private:
    void add_heading(QGridLayout* grid, int row, int column, const QString& text);
    void add_box(QGridLayout* grid, int row, int column, const QString& text,
        const ov::settings_key::entry& flag);
    void store_and_accept();
    void check_all(bool checked);

    QSettings m_settings;
    QMap<QCheckBox*, ov::settings_key::entry> m_boxes;
};
