#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <lcms2.h>

class QWidget;

namespace ov {

// One descriptive text of a Little CMS profile (English, US), empty for a null profile or
// when the profile has no such text.
QString get_profile_info(void* profile, cmsInfoType type);

// Finds the ICC colour profile of the display that shows a window, tells receivers when a
// watched window has moved to another display, and reads the descriptive texts of profiles.
// Every profile handle it hands out is opened from a copy of the display's ICC data and
// belongs to the receiver, who closes it with cmsCloseProfile.
//
// Threads: the display lookups and window_moved use the window and the screens, and run on
// the GUI thread; the text functions use only the profile given and may run on any thread.
class monitor_profile_helper : public QObject {
    Q_OBJECT

public:
    explicit monitor_profile_helper(QObject* parent = nullptr);
    ~monitor_profile_helper() override;

    // Call whenever the watched window has moved. The first call only notes the window's
    // screen; a move to another screen emits profile_changed when that screen has a profile
    // and somebody listens, and otherwise closes the profile it opened.
    void window_moved(QWidget* window);

    // The profile of the display that shows the window (the primary one when the window
    // spans it), null when the display has none or its data cannot be opened. `found` is set
    // when the display has profile data, also when that data could not be opened.
    cmsHPROFILE get_display_profile(QWidget* window, bool* found);
    cmsHPROFILE get_display_profile(QWidget* window);
    cmsHPROFILE get_primary_display_profile();

    static QString get_profile_description(void* profile);
    static QString get_profile_copyright(void* profile);
    static QString get_profile_manufacturer(void* profile);
    static QString get_profile_model(void* profile);

signals:
    // The receiver owns new_profile (null when the display's data could not be opened).
    void profile_changed(cmsHPROFILE new_profile, QString profile_description);

private:
    // Opens a profile from a copy of the display's ICC data; logs when that fails.
    static cmsHPROFILE open_display_profile(const QByteArray& data);

    int last_screen = -1;
};

} // namespace ov
