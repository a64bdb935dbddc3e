#pragma once

#include "settings/camera_access.h"

#include <QtWidgets/QDialog>

#include <functional>
#include <memory>

namespace settings_test {

// The overlay editor a test drives: it holds the list it was given, lets the test change it,
// and closes with the answer the test chose.
class fake_overlay_editor : public overlay_list_editor {
public:
    std::function<QVariant(const QVariant&)> edit; // what the operator makes of the list
    int answer = QDialog::Accepted;
    QVariant list;

    void populate(const QVariant& overlay_list) override { list = overlay_list; }
    QVariant save() const override { return list; }
    int exec() override
    {
        if (edit)
            list = edit(list);
        return answer;
    }
};

// Open cameras as the test says, with the scans counted.
class fake_cameras : public camera_access {
public:
    QList<camera_identity> open;
    bool autodetect = false;
    int scans = 0;
    // The editor handed out next; null means the camera layer offers none.
    std::function<std::unique_ptr<overlay_list_editor>()> make_editor;

    bool autodetect_active() const override { return autodetect; }
    void scan_silently() override { ++scans; }
    QList<camera_identity> cameras() const override { return open; }
    std::unique_ptr<overlay_list_editor> create_overlay_editor(QWidget*) override
    {
        return make_editor ? make_editor() : nullptr;
    }

    static camera_identity camera(
        const QString& manufacturer, const QString& model, const QString& serial)
    {
        camera_identity id { manufacturer, model, serial, manufacturer + QLatin1Char(' ') + model };
        if (!serial.isEmpty())
            id.description += QStringLiteral(" (%1)").arg(serial);
        return id;
    }
};

} // namespace settings_test
