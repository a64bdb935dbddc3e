// The display colour profile. Under X11 (run-under-xvfb.sh: two X screens) the profiles are put
// on the root windows as colour managers do; offscreen every display is taken for sRGB.
#include "picture_files.h"

#include "ov/image/monitor_profile_helper.h"
#include "support/event_wait.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

Q_DECLARE_METATYPE(cmsHPROFILE)

namespace {

cmsHPROFILE described(const char* description, const char* copyright = nullptr,
    const char* manufacturer = nullptr, const char* model = nullptr)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    const auto write = [profile](cmsTagSignature tag, const char* text) {
        // Little CMS keeps its own copy of the text when the tag is written, so the object is
        // freed straight away.
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", text);
        cmsWriteTag(profile, tag, mlu);
        cmsMLUfree(mlu);
    };
    write(cmsSigProfileDescriptionTag, description);
    if (copyright)
        write(cmsSigCopyrightTag, copyright);
    else
        cmsWriteTag(profile, cmsSigCopyrightTag, nullptr);
    if (manufacturer)
        write(cmsSigDeviceMfgDescTag, manufacturer);
    if (model)
        write(cmsSigDeviceModelDescTag, model);
    return profile;
}

// Gives the profile as a serialised block, the form in which it is put on a root window, and
// closes the handle itself so that the caller has only bytes to deal with.
QByteArray bytes_described(const char* description)
{
    cmsHPROFILE profile = described(description);
    const QByteArray bytes = picture_files::profile_bytes(profile);
    cmsCloseProfile(profile);
    return bytes;
}

// Sets (or, with null data, deletes) a property on the root window of an X screen, through a
// connection of its own as a colour manager would.
bool set_root_property(int x_screen, const QByteArray& name, const QByteArray& data)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error is asked for
    // separately and the object still has to be released.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    // The iterator steps x_screen times or until no screen is left. In the latter case rem is 0,
    // which is checked before roots.data is used, and the function returns false.
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < x_screen && roots.rem; ++i)
        xcb_screen_next(&roots);
    // The second argument 0 creates the atom if it does not exist yet. The reply is allocated by
    // xcb and freed below; std::free accepts the null pointer of a failed request.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    bool ok = roots.rem > 0 && atom;
    if (ok) {
        // Null and empty differ here: QByteArray() deletes the property, while an empty but
        // non-null array would store one of length zero. Deleting a property that is not there is
        // no error in X11, so init() can do it blindly.
        xcb_void_cookie_t done = data.isNull()
            ? xcb_delete_property_checked(c, roots.data->root, atom->atom)
            : xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, roots.data->root, atom->atom,
                XCB_ATOM_CARDINAL, 8, uint32_t(data.size()), data.constData());
        // Waits for the server's answer. The code under test need not share this connection, so
        // without the wait it might look before the property has arrived.
        xcb_generic_error_t* error = xcb_request_check(c, done);
        ok = !error;
        std::free(error);
    }
    std::free(atom);
    xcb_disconnect(c);
    return ok;
}

// Decides which tests apply. The root-window tests skip themselves when this is false, the sRGB
// test when it is true, so the program has to run once per platform to cover everything.
bool on_x11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

// The tests publish a profile with set_root_property, ask the helper for it or let it signal one,
// and recognise it by its description, since handles cannot be compared. Signalled profiles
// collect in `received` and are closed by init() before the next test.
class tst_monitor_profile_helper : public QObject {
    Q_OBJECT

    QList<cmsHPROFILE> received;
    // Runs parallel to `received`: take() appends to both, so the same index belongs to the same
    // signal.
    QStringList descriptions;

    // Needs a window that has been shown, as windowHandle() is null before that. It waits until
    // the widget reports the new screen, because window_moved called earlier could still see the
    // old one. The index is taken to match the X screen number used with set_root_property.
    void move_to_screen(QWidget& window, int index)
    {
        window.windowHandle()->setScreen(QGuiApplication::screens().at(index));
        QTRY_COMPARE_WITH_TIMEOUT(
            window.screen(), QGuiApplication::screens().at(index), test_support::event_wait_ms());
    }

public slots:
    // Takes over the profile along with its description: from here on this class has to close it.
    void take(cmsHPROFILE profile, QString description)
    {
        received << profile;
        descriptions << description;
    }

private slots:
    void init()
    {
        // Null is kept out of cmsCloseProfile, because the signal's handle is stored unchecked.
        for (cmsHPROFILE p : received)
            if (p)
                cmsCloseProfile(p);
        received.clear();
        descriptions.clear();
        // Both X screens start each test without a profile, whatever the test before left there.
        // Property names with a number are cleared too, so no leftover can be found under another
        // name.
        if (on_x11()) {
            for (int screen = 0; screen < 2; ++screen)
                for (const char* name : { "_ICC_PROFILE", "_ICC_PROFILE_1" })
                    QVERIFY(set_root_property(screen, name, QByteArray()));
        }
    }

    // Runs the same cleaning once more after the last test, which closes its profiles and leaves
    // the root windows without properties for the next user of the display.
    void cleanupTestCase() { init(); }

    void profile_texts()
    {
        cmsHPROFILE full = described("Studio display", "No copyright", "Orvantis", "Model 7");
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(full),
            QStringLiteral("Studio display"));
        QCOMPARE(ov::monitor_profile_helper::get_profile_copyright(full),
            QStringLiteral("No copyright"));
        QCOMPARE(
            ov::monitor_profile_helper::get_profile_manufacturer(full), QStringLiteral("Orvantis"));
        QCOMPARE(ov::monitor_profile_helper::get_profile_model(full), QStringLiteral("Model 7"));
        QCOMPARE(ov::get_profile_info(full, cmsInfoDescription), QStringLiteral("Studio display"));
        cmsCloseProfile(full);

        cmsHPROFILE bare = described("");
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(bare), QString());
        QCOMPARE(ov::monitor_profile_helper::get_profile_copyright(bare), QString());
        cmsCloseProfile(bare);

        QCOMPARE(ov::monitor_profile_helper::get_profile_description(nullptr), QString());
        QCOMPARE(ov::monitor_profile_helper::get_profile_copyright(nullptr), QString());
        QCOMPARE(ov::monitor_profile_helper::get_profile_manufacturer(nullptr), QString());
        QCOMPARE(ov::monitor_profile_helper::get_profile_model(nullptr), QString());
    }

    void without_x11_every_display_is_srgb()
    {
        if (on_x11())
            QSKIP("runs offscreen");
        // The window is shown first so that it has a screen to be asked about. The primary display
        // is asked for without any window, and both handles returned have to be closed here.
        QWidget window;
        window.show();
        ov::monitor_profile_helper helper;
        bool found = false;
        cmsHPROFILE profile = helper.get_display_profile(&window, &found);
        QVERIFY(found);
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(profile),
            QStringLiteral("sRGB built-in"));
        cmsCloseProfile(profile);
        cmsHPROFILE primary = helper.get_primary_display_profile();
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(primary),
            QStringLiteral("sRGB built-in"));
        cmsCloseProfile(primary);
    }

    void display_profile_from_the_root_window()
    {
        if (!on_x11())
            QSKIP("needs X11");
        // The test needs two separate X screens; a missing second one is reported here rather than
        // by a failing index further down.
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QWidget window;
        window.setGeometry(20, 20, 100, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
        ov::monitor_profile_helper helper;

        // No profile published.
        bool found = false;
        // Must come before the call, and the text must match letter for letter, spelling included.
        // Qt Test fails the test if the announced message does not appear, so this line is also a
        // check.
        QTest::ignoreMessage(QtDebugMsg, "Requested screen has no ICC profile assocciated");
        QVERIFY(helper.get_display_profile(&window, &found) == nullptr);
        QVERIFY(!found);

        // Published on the first X screen's root window.
        QVERIFY(set_root_property(0, "_ICC_PROFILE", bytes_described("Left display")));
        // The same helper object is asked again after the property has changed, so an answer kept
        // from the first call would be noticed.
        cmsHPROFILE profile = helper.get_display_profile(&window, &found);
        QVERIFY(found);
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(profile),
            QStringLiteral("Left display"));
        cmsCloseProfile(profile);
        cmsHPROFILE primary = helper.get_primary_display_profile();
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(primary),
            QStringLiteral("Left display"));
        cmsCloseProfile(primary);

        // Data that is no profile: found, but nothing opens.
        QVERIFY(set_root_property(0, "_ICC_PROFILE", QByteArray("not a profile at all")));
        // Set back to false, as the check before left it true; otherwise the last QVERIFY of this
        // block would prove nothing.
        found = false;
        // Each announcement covers one message, hence one before each of the two calls. The first
        // call leaves out the second argument to show that it is optional.
        QTest::ignoreMessage(QtDebugMsg, "cmsOpenProfileFromMem failed");
        QVERIFY(helper.get_display_profile(&window) == nullptr);
        QTest::ignoreMessage(QtDebugMsg, "cmsOpenProfileFromMem failed");
        QVERIFY(helper.get_display_profile(&window, &found) == nullptr);
        QVERIFY(found);

        // The window on the second X screen reads that screen's root window.
        QVERIFY(set_root_property(1, "_ICC_PROFILE", bytes_described("Right display")));
        // The first screen still carries the broken data, so reading the wrong root window would
        // give null and not the right description.
        move_to_screen(window, 1);
        profile = helper.get_display_profile(&window, &found);
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(profile),
            QStringLiteral("Right display"));
        cmsCloseProfile(profile);
    }

    void moves_to_another_screen_are_signalled()
    {
        if (!on_x11())
            QSKIP("needs X11");
        QVERIFY(set_root_property(0, "_ICC_PROFILE", bytes_described("Left display")));
        QVERIFY(set_root_property(1, "_ICC_PROFILE", bytes_described("Right display")));
        QWidget window;
        window.setGeometry(20, 20, 100, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
        ov::monitor_profile_helper helper;
        // Both objects live in the same thread, so the slot runs inside window_moved and the
        // results can be checked as soon as it returns.
        connect(&helper, &ov::monitor_profile_helper::profile_changed, this,
            &tst_monitor_profile_helper::take);

        // The first call only notes the screen; a move within it says nothing.
        helper.window_moved(&window);
        // Changes the position but not the screen, although a profile is published there, so the
        // helper has to compare screens and not positions.
        window.move(60, 40);
        helper.window_moved(&window);
        QVERIFY(received.isEmpty());

        move_to_screen(window, 1);
        helper.window_moved(&window);
        QCOMPARE(descriptions, QStringList { QStringLiteral("Right display") });
        QVERIFY(received.first() != nullptr);
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(received.first()),
            QStringLiteral("Right display"));

        // Back to a screen without a profile: nothing to tell.
        QVERIFY(set_root_property(0, "_ICC_PROFILE", QByteArray()));
        move_to_screen(window, 0);
        // Two messages in one call: the lookup finds no profile, and then there is nothing to
        // signal. The count of received profiles stays at 1.
        QTest::ignoreMessage(QtDebugMsg, "Requested screen has no ICC profile assocciated");
        QTest::ignoreMessage(QtDebugMsg, "Profile not changed or nobody cares about it...");
        helper.window_moved(&window);
        QCOMPARE(received.size(), 1);
    }

    void nobody_listening_closes_the_profile()
    {
        if (!on_x11())
            QSKIP("needs X11");
        QVERIFY(set_root_property(1, "_ICC_PROFILE", bytes_described("Right display")));
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
        ov::monitor_profile_helper helper;
        // Nothing is connected to the signal in this test. The first call only notes the first
        // screen; without it the second call would be the one that takes note, and no change would
        // be seen.
        helper.window_moved(&window);
        move_to_screen(window, 1);
        // The second screen does have a profile, so this time the message comes from the lack of a
        // receiver. With nobody to take the handle over, the helper is left with the closing of
        // it.
        QTest::ignoreMessage(QtDebugMsg, "Profile not changed or nobody cares about it...");
        helper.window_moved(&window);
    }
};

// The full application object is needed here, as the tests create widgets and ask for the list of
// screens; the guiless variant provides neither.
QTEST_MAIN(tst_monitor_profile_helper)
#include "tst_monitor_profile_helper.moc"
