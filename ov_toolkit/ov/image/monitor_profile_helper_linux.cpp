#include "ov/image/monitor_profile_helper.h"

#include <QtCore/QDebug>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

// On X11 colour managers publish each display's ICC profile on the root window of its X
// screen: the property "_ICC_PROFILE" for the first display of that screen and
// "_ICC_PROFILE_<n>" for display n (the "ICC Profiles in X" convention). Qt lists the displays
// of each X screen together (its virtual siblings), X screen by X screen, with the primary
// display first as the X server numbers them; that order gives n. Without an X11 display
// (offscreen, Wayland) nothing tells a display's profile, and it is taken for sRGB, the colour
// space a display without a profile is assumed to show.

namespace ov {

namespace {

struct display_address {
    int x_screen = 0;
    int head = 0;
};

bool on_x11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

display_address address_of(QScreen* screen)
{
    display_address address;
    QList<QList<QScreen*>> desktops;
    for (QScreen* s : QGuiApplication::screens()) {
        const QList<QScreen*> siblings = s->virtualSiblings();
        bool known = false;
        for (const QList<QScreen*>& desktop : desktops)
            known = known || desktop.contains(s);
        if (!known)
            desktops.append(siblings);
    }
    for (int i = 0; i < desktops.size(); ++i) {
        const int head = desktops.at(i).indexOf(screen);
        if (head >= 0) {
            address.x_screen = i;
            address.head = head;
            break;
        }
    }
    return address;
}

enum class lookup { no_connection, absent, present };

// The bytes of the display's ICC property.
lookup read_icc_property(const display_address& address, QByteArray& data)
{
    int preferred = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &preferred);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return lookup::no_connection;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < address.x_screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    lookup result = lookup::absent;
    if (roots.rem > 0) {
        const QByteArray name = address.head == 0
            ? QByteArrayLiteral("_ICC_PROFILE")
            : QByteArrayLiteral("_ICC_PROFILE_") + QByteArray::number(address.head);
        // Only an atom that exists can name a property that is set.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.constData()), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(connection,
                xcb_get_property(connection, 0, roots.data->root, atom->atom,
                    XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                nullptr);
            if (property && property->format == 8) {
                const int length = xcb_get_property_value_length(property);
                if (length > 0) {
                    data = QByteArray(
                        static_cast<const char*>(xcb_get_property_value(property)), length);
                    result = lookup::present;
                }
            }
            std::free(property);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return result;
}

cmsHPROFILE assumed_srgb(bool* found)
{
    qDebug() << "No X11 display to ask for its ICC profile: taking it for sRGB";
    if (found)
        *found = true;
    return cmsCreate_sRGBProfile();
}

} // namespace

cmsHPROFILE monitor_profile_helper::get_display_profile(QWidget* window, bool* found)
{
    if (!window)
        return nullptr;
    QWidget* top = window->window();
    const QRect rect(top->mapToGlobal(QPoint(0, 0)), top->size());
    qDebug() << "Rect is" << rect;
    if (!on_x11())
        return assumed_srgb(found);

    // Displays of other X screens share the coordinates; only those of the window's own X
    // screen can show it.
    QScreen* own = top->screen();
    QList<QScreen*> showing;
    if (own) {
        for (QScreen* s : own->virtualSiblings())
            if (s->geometry().intersects(rect))
                showing.append(s);
    }
    qDebug() << "The requested widget is displayed on" << showing.size() << "displays";
    if (showing.isEmpty()) {
        qDebug() << "Window is not displayed on any displays...?";
        return nullptr;
    }
    QScreen* chosen = showing.contains(QGuiApplication::primaryScreen())
        ? QGuiApplication::primaryScreen()
        : showing.first();

    QByteArray data;
    const lookup result = read_icc_property(address_of(chosen), data);
    if (result == lookup::no_connection)
        return assumed_srgb(found);
    if (result == lookup::absent) {
        qDebug() << "Requested screen has no ICC profile assocciated";
        return nullptr;
    }
    cmsHPROFILE profile = open_display_profile(data);
    if (found)
        *found = true;
    return profile;
}

cmsHPROFILE monitor_profile_helper::get_primary_display_profile()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!on_x11() || !primary)
        return assumed_srgb(nullptr);
    QByteArray data;
    const lookup result = read_icc_property(address_of(primary), data);
    if (result == lookup::no_connection)
        return assumed_srgb(nullptr);
    if (result == lookup::absent) {
        qDebug() << "Requested screen has no ICC profile assocciated";
        return nullptr;
    }
    return open_display_profile(data);
}

} // namespace ov
