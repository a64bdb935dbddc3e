#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class QWidget;

// One open camera as the settings dialog sees it.
struct camera_identity {
    QString manufacturer;
    QString model;
    QString serial;
    // Manufacturer, model and, when known, " (" serial ")": what the operator chooses from.
    QString description;
};

// Edits the live-view overlay list of one camera role. exec() runs it modally and returns
// QDialog::Accepted when the operator kept the edits.
class overlay_list_editor {
public:
    virtual ~overlay_list_editor();

    virtual void populate(const QVariant& overlay_list) = 0;
    virtual QVariant save() const = 0;
    virtual int exec() = 0;
};

// What the settings dialog needs of the camera layer: the open cameras, a detection pass, and
// the overlay editor of the live-view windows. The main window hands in the one over its camera
// manager; tests hand in their own.
class camera_access {
public:
    virtual ~camera_access();

    // True while the camera manager scans periodically by itself.
    virtual bool autodetect_active() const = 0;
    // One detection pass that announces nothing; returns when the pass is over.
    virtual void scan_silently() = 0;
    // The open cameras, in the manager's order.
    virtual QList<camera_identity> cameras() const = 0;
    // A new overlay editor; null when the camera layer offers none.
    virtual std::unique_ptr<overlay_list_editor> create_overlay_editor(QWidget* parent) = 0;
};
