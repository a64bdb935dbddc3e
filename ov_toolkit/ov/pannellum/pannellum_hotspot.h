#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace ov {

// One information hotspot of the viewer, as "config.json" lists it under "hotSpots".
struct pannellum_hotspot {
    float pitch = 0.0f;
    float yaw = 0.0f;
    // The three texts below are written only when they are not empty.
    QString clickHandlerArgs;
    QString url;
    QString cssClass;
    QString icon;
    qint32 icon_width = 0;
    qint32 icon_height = 0;

    // The hotspot as the viewer reads it, of type "info".
    QJsonObject to_json() const;
};

} // namespace ov

Q_DECLARE_METATYPE(ov::pannellum_hotspot)
Q_DECLARE_METATYPE(QVector<ov::pannellum_hotspot>)
