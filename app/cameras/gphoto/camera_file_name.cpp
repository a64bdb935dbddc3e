/*
 * Splits a device's file name into a cleaned stem and suffix once, in the constructor, and joins
 * them again on request.
 */
#include "cameras/gphoto/camera_file_name.h"

#include <algorithm>

namespace gphoto {

camera_file_name::camera_file_name(const QString& device_name)
{
    // Without a separator this is -1, so the copy starts at index 0.
    const int separator = std::max(
        device_name.lastIndexOf(QLatin1Char('/')), device_name.lastIndexOf(QLatin1Char('\\')));
    QString base;
    base.reserve(device_name.size() - separator - 1);
    for (int i = separator + 1; i < device_name.size(); ++i) {
        const QChar c = device_name.at(i);
        if (c.category() != QChar::Other_Control)
            base.append(c);
    }
    // Split before the leading dots go: ".jpg" must leave an empty stem, not the stem "jpg".
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    has_dot = dot >= 0;
    stem_ = has_dot ? base.left(dot) : base;
    suffix_ = has_dot ? base.mid(dot + 1) : QString();
    int leading = 0;
    while (leading < stem_.size() && stem_.at(leading) == QLatin1Char('.'))
        ++leading;
    stem_.remove(0, leading);
}

QString camera_file_name::name() const
{
    if (stem_.isEmpty())
        return QString();
    return has_dot ? stem_ + QLatin1Char('.') + suffix_ : stem_;
}

} // namespace gphoto
