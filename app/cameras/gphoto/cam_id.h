#pragma once

#include <QtCore/QHash>
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace gphoto {

// The identity of a detected camera: the model name and the port path as autodetection reports
// them. Ordered by name, then port (exact, case-sensitive).
struct cam_id {
    QString name;
    QString port;
};

inline bool operator==(const cam_id& a, const cam_id& b)
{
    return a.name == b.name && a.port == b.port;
}
inline bool operator!=(const cam_id& a, const cam_id& b)
{
    return !(a == b);
}
inline bool operator<(const cam_id& a, const cam_id& b)
{
    const int by_name = QString::compare(a.name, b.name, Qt::CaseSensitive);
    if (by_name != 0)
        return by_name < 0;
    return QString::compare(a.port, b.port, Qt::CaseSensitive) < 0;
}
inline uint qHash(const cam_id& id, uint seed = 0)
{
    return ::qHash(id.name, seed) ^ ::qHash(id.port, seed + 1);
}

} // namespace gphoto

Q_DECLARE_METATYPE(gphoto::cam_id)
