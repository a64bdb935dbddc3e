/*
 * Reads descriptive texts out of Little CMS profiles and turns window moves into profile change
 * signals. The public text functions all go through get_profile_info. window_moved compares the
 * window's screen index with last_screen; when it differs, it looks up the new display's profile,
 * then either passes the handle on with the signal or closes it.
 */
#include "ov/image/monitor_profile_helper.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaMethod>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <vector>

namespace ov {

QString get_profile_info(void* profile, cmsInfoType type)
{
    if (!profile)
        return QString();
    const cmsUInt32Number size = cmsGetProfileInfo(profile, type, "en", "US", nullptr, 0);
    if (size == 0)
        return QString();
    // The size is in bytes; a buffer of that many wide characters leaves room to spare.
    std::vector<wchar_t> buffer(size, L'\0');
    if (cmsGetProfileInfo(profile, type, "en", "US", buffer.data(), size) == 0)
        return QString();
    // The size counts bytes, the scan wide characters: with a 4-byte wchar_t, "sRGB" and its
    // terminator give 20 bytes, 5 characters and a final length of 4.
    const std::size_t characters = size / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < characters && buffer[length] != L'\0')
        ++length;
    return QString::fromWCharArray(buffer.data(), int(length));
}

monitor_profile_helper::monitor_profile_helper(QObject* parent)
    : QObject(parent)
{
}

monitor_profile_helper::~monitor_profile_helper() = default;

cmsHPROFILE monitor_profile_helper::get_display_profile(QWidget* window)
{
    return get_display_profile(window, nullptr);
}

QString monitor_profile_helper::get_profile_description(void* profile)
{
    return get_profile_info(profile, cmsInfoDescription);
}

QString monitor_profile_helper::get_profile_copyright(void* profile)
{
    return get_profile_info(profile, cmsInfoCopyright);
}

QString monitor_profile_helper::get_profile_manufacturer(void* profile)
{
    return get_profile_info(profile, cmsInfoManufacturer);
}

QString monitor_profile_helper::get_profile_model(void* profile)
{
    return get_profile_info(profile, cmsInfoModel);
}

cmsHPROFILE monitor_profile_helper::open_display_profile(const QByteArray& data)
{
    // Little CMS copies the block itself.
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (!profile)
        qDebug() << "cmsOpenProfileFromMem failed";
    return profile;
}

void monitor_profile_helper::window_moved(QWidget* window)
{
    if (!window)
        return;
    QScreen* screen = window->screen();
    const int number = screen ? QGuiApplication::screens().indexOf(screen) : -1;
    // -1 also results from a window without a screen, so the call after such a one again only
    // notes the number.
    if (last_screen == -1) {
        last_screen = number;
        return;
    }
    if (number == last_screen)
        return;
    // Stored before the lookup, so a display without a profile is not queried again on every
    // further move within it.
    last_screen = number;

    // Must start false: the lookup only ever sets it to true.
    bool found = false;
    cmsHPROFILE profile = get_display_profile(window, &found);
    const QMetaMethod signal = QMetaMethod::fromSignal(&monitor_profile_helper::profile_changed);
    if (!signal.isValid())
        qWarning() << "signal_meta is invalid";
    // Without a receiver nobody would own the handle, so it is emitted only when one is connected.
    if (found && signal.isValid() && isSignalConnected(signal)) {
        // The description is read before any slot runs, so a receiver may close the handle at
        // once.
        emit profile_changed(profile, get_profile_info(profile, cmsInfoDescription));
        return;
    }
    qDebug() << "Profile not changed or nobody cares about it...";
    if (profile)
        cmsCloseProfile(profile);
}

} // namespace ov
