/*
 * Drives the guided_tour panel through its public methods, its buttons and synthetic mouse events,
 * and checks which picture sits on which tile. Tests that need pictures first open a fresh scan
 * folder and write JPEGs into it; the panel then gets its hotspots by populate(), the folder by
 * set_scan_dir(), and takes the pictures over in images_updated(). The resulting state is
 * flattened by layout() and titles() into short text, so that a whole arrangement can be compared
 * in one line such as "a|c|d|-|-". The pictures come in distinct plain colours, which lets a test
 * tell from a thumbnail which file it was made from.
 */
#include "pipeline/ui/guided_tour.h"
#include "pipeline/ui/tour_item.h"

#include "config/settings_packet.h"
#include "ov/widgets/button_dark.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageWriter>
#include <QtGui/QMouseEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace {

// The data object starts with an empty "image" string unless with_image is false. That difference
// matters to the tests of Done and reset: a hotspot with the member gets a path written into it,
// one without the member must come back unchanged.
spb_hotspot hotspot(const QString& name, bool required, bool with_image = true)
{
    spb_hotspot spot;
    spot.name = name;
    spot.required = required;
    spot.data = QJsonObject { { "name", name }, { "required", required } };
    if (with_image)
        spot.data.insert("image", QString());
    return spot;
}

// Three exterior hotspots (the second required, the third without an "image" member) and two
// interior ones.
settings_packet five_hotspots()
{
    settings_packet packet;
    packet.exterior_hotspots
        = { hotspot("wheel", false), hotspot("lamp", true), hotspot("badge", false, false) };
    packet.interior_hotspots = { hotspot("seat", false), hotspot("dash", false) };
    return packet;
}

// The hue advances by 47 degrees a step and wraps at 360, so 7 gives 329 and 10 gives 470 - 360 =
// 110. The numbers used here (1 to 7 and 10) give eight different hues, the closest being 94 and
// 110, which is still far more than the colour tolerance of the thumbnail check.
QColor picture_colour(int n)
{
    return QColor::fromHsv((n * 47) % 360, 200, 220);
}

} // namespace

// The slots run on one object and share its temporary directory, but each builds its own panel
// and, where it needs pictures, its own scan folder. No slot depends on what another left behind.
class tst_guided_tour : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Incremented before use, so the folders are scan1, scan2 and so on. A number is not used
    // twice in a run, which keeps the pictures of one test out of the next one's arrangement.
    int folder_number = 0;
    QString scan;

    // Call this before add_picture(), which writes into whatever folder `scan` names at that
    // moment. Without it the pictures would land in the previous test's folder, or in "/" while
    // `scan` is still empty.
    QString new_scan_folder()
    {
        scan = dir.filePath(QStringLiteral("scan%1").arg(++folder_number));
        QDir().mkpath(scan);
        return scan;
    }

    // A picture of its own colour, 400 x 300.
    QString add_picture(const QString& name, int colour)
    {
        // The result is the absolute path, the form in which the panel hands pictures out in its
        // "image" members, or an empty string if the file could not be written.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(picture_colour(colour));
        const QString path = scan + QLatin1Char('/') + name;
        QImageWriter writer(path, "jpg");
        // High quality keeps the JPEG loss on a plain colour small, as the thumbnail check allows
        // a difference of only 6 in each colour channel.
        writer.setQuality(95);
        return writer.write(image) ? QFileInfo(path).absoluteFilePath() : QString();
    }

    // Only the last suffix is cut off, so "p10.jpg" becomes "p10". The "-" for an empty path keeps
    // a tile without a picture visible in the joined text; otherwise two free tiles in a row would
    // be hard to read.
    static QString path_name(const QString& path)
    {
        return path.isEmpty() ? QStringLiteral("-") : QFileInfo(path).completeBaseName();
    }

    // The tiles as base names of their pictures ("-" for none), "|" between them.
    static QString layout(const guided_tour& tour)
    {
        // Reads the assignments and not the thumbnails, so it also works for paths whose files
        // cannot be loaded or do not exist.
        QStringList names;
        for (int i = 0; i < tour.item_count(); ++i)
            names << path_name(tour.assignment(i));
        return names.join(QLatin1Char('|'));
    }

    // Required hotspots show up with a "*" after the name, and spare tiles, which belong to no
    // hotspot, with an empty title.
    static QStringList titles(const guided_tour& tour)
    {
        QStringList found;
        for (int i = 0; i < tour.item_count(); ++i)
            found << tour.item(i)->get_title();
        return found;
    }

    // A mouse event as Qt routes it: to the widget under the press (which keeps the mouse
    // during a drag), passed on to the parents that do not take it. `at` is in the panel.
    static void send_mouse(guided_tour& tour, QWidget* receiver, QEvent::Type type, QPoint at,
        Qt::MouseButton button, Qt::MouseButtons held)
    {
        // QMouseEvent wants the position relative to its receiver, while the tests think in panel
        // coordinates, so the point is mapped down first and then to the screen. sendEvent()
        // delivers at once and does not take ownership, so the event may live on the stack and the
        // effect can be checked on the next line.
        const QPoint local = receiver->mapFrom(&tour, at);
        QMouseEvent event(type, local, receiver->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
    }

    // Gives the centre in panel coordinates, the form send_mouse() expects.
    static QPoint centre_in_tour(guided_tour& tour, QWidget* widget)
    {
        return widget->mapTo(&tour, widget->rect().center());
    }

private slots:
    // Runs once before the tests; if a check in it fails, Qt Test runs none of them, so no test
    // has to ask again whether the temporary directory exists.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        tessaline_init_resources();
    }

    // Tiles come in packet order, exterior before interior, and exist before any scan folder is
    // set.
    void populate_places_tiles()
    {
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        QCOMPARE(titles(tour), QStringList({ "wheel", "lamp*", "badge", "seat", "dash" }));
        QCOMPARE(tour.count_required_hotspots(), 1);
        QCOMPARE(tour.count_required_hotspots(hotspot_type::exterior), 1);
        QCOMPARE(tour.count_required_hotspots(hotspot_type::interior), 0);
        // "lamp" is required and has no picture yet, so Done must be off. Resetting is off as well
        // because nothing has been arranged by hand, while aborting is possible from the start.
        QVERIFY(!tour.done_button()->isEnabled());
        QVERIFY(!tour.reset_assignments_button()->isEnabled());
        QVERIFY(tour.abort_button()->isEnabled());

        // Tile positions mean something only after the layout has run, so the panel gets a size
        // and is shown before coordinates are compared. The width leaves room for four pictures of
        // 175 pixels, 700 in all, with their margins.
        tour.resize(1100, 700);
        tour.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tour, test_support::event_wait_ms()));
        // Four to a row, left to right, the fifth below the first.
        const auto at = [&tour](int i) { return tour.item(i)->mapTo(&tour, QPoint(0, 0)); };
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(at(i).y(), at(0).y());
            QVERIFY(at(i).x() > at(i - 1).x());
        }
        QCOMPARE(at(4).x(), at(0).x());
        QVERIFY(at(4).y() > at(0).y());
        QCOMPARE(tour.item(0)->picture_label()->size(), QSize(175, 116));

        // A smaller packet reuses the first tiles and drops the rest.
        settings_packet smaller;
        // This packet has no exterior hotspots, so the single tile must switch from "wheel" to the
        // interior "roof", and the exterior list must become empty.
        smaller.interior_hotspots = { hotspot("roof", true) };
        tour.populate(&smaller);
        // Counts the child widgets instead of asking item_count(), which would not show whether
        // dropped tiles are really gone. It polls because widgets may be deleted later from the
        // event loop.
        QTRY_COMPARE_WITH_TIMEOUT(
            tour.findChildren<tour_item*>().size(), 1, test_support::event_wait_ms());
        QCOMPARE(titles(tour), QStringList({ "roof*" }));
        QCOMPARE(tour.get_hotspot_data(hotspot_type::interior).size(), 1);
        QCOMPARE(tour.get_hotspot_data(hotspot_type::exterior).size(), 0);
    }

    // Seven pictures for five hotspots: natural order, two spare tiles that no list includes.
    void pictures_fill_tiles_in_natural_order()
    {
        // The files are written out of order, so neither creation order nor plain text order
        // passes: as text "p10" would come between "p1" and "p2". The number after the "p" also
        // picks the colour, which ties each file name to what its thumbnail must look like.
        new_scan_folder();
        QStringList paths;
        for (const char* name : { "p10", "p2", "p1", "p3", "p7", "p5", "p4" })
            paths << add_picture(QLatin1String(name) + QStringLiteral(".jpg"), atoi(name + 1));
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        tour.set_scan_dir(scan);
        // Setting the folder alone places nothing; the pictures are read when images_updated() is
        // called.
        QCOMPARE(layout(tour), QStringLiteral("-|-|-|-|-"));
        tour.images_updated();

        QCOMPARE(layout(tour), QStringLiteral("p1|p2|p3|p4|p5|p7|p10"));
        QCOMPARE(titles(tour), QStringList({ "wheel", "lamp*", "badge", "seat", "dash", "", "" }));
        // There are seven tiles now, but the lists still hold 3 + 2 = 5 entries, because the spare
        // tiles for p7 and p10 have no hotspot to report.
        QCOMPARE(tour.get_hotspot_data(hotspot_type::exterior).size(), 3);
        QCOMPARE(tour.get_hotspot_data(hotspot_type::interior).size(), 2);
        QVERIFY(tour.done_button()->isEnabled());

        // Each tile shows its own picture, fitted into 175 x 116.
        for (int i = 0; i < tour.item_count(); ++i) {
            const QImage thumbnail = tour.item(i)->get_image();
            // 400 x 300 fitted as QImage::scaled fits it: 116 * 400 / 300, rounded down.
            QCOMPARE(thumbnail.size(), QSize(154, 116));
            // The expected colour is derived from the assigned path: "p10" gives 10. A thumbnail
            // left on the wrong tile therefore fails even when the assignments are right.
            const int n = path_name(tour.assignment(i)).mid(1).toInt();
            // (77, 58) is the centre of the 154 x 116 thumbnail, away from edges where scaling
            // could mix in other pixels.
            const QColor seen = thumbnail.pixelColor(77, 58);
            QVERIFY2(qAbs(seen.red() - picture_colour(n).red()) <= 6
                    && qAbs(seen.green() - picture_colour(n).green()) <= 6
                    && qAbs(seen.blue() - picture_colour(n).blue()) <= 6,
                qPrintable(QStringLiteral("tile %1 shows %2").arg(i).arg(seen.name())));
            QVERIFY(tour.item(i)->delete_action()->isEnabled());
        }
    }

    // As long as nobody has moved a picture by hand, each images_updated() rebuilds the
    // arrangement from the folder's current content. This test adds and removes files between
    // calls and expects the tiles to close up without gaps.
    void automatic_arrangement_follows_the_folder()
    {
        new_scan_folder();
        add_picture("b.jpg", 2);
        add_picture("c.jpg", 3);
        add_picture("d.jpg", 4);
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        tour.set_scan_dir(scan);
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("b|c|d|-|-"));
        // Required "lamp" has "c".
        QVERIFY(tour.done_button()->isEnabled());

        // A picture that sorts first pushes the others on.
        add_picture("a.jpg", 1);
        // "a" takes tile 0, and b, c and d each step one tile to the right. The hotspots stay
        // where they are, so "lamp" on tile 1 now has "b" instead of "c".
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("a|b|c|d|-"));
        // Each thumbnail moved with its picture.
        QCOMPARE(tour.item(1)->get_image().pixelColor(77, 58).hue(),
            tour.item(1)->get_image().pixelColor(10, 10).hue());

        // A picture that goes: the later ones move up, the last of them leaves its tile.
        QVERIFY(QFile::remove(scan + QStringLiteral("/b.jpg")));
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("a|c|d|-|-"));
        // Tile 3 held "d" before the step back, so its thumbnail has to be cleared along with its
        // assignment.
        QVERIFY(tour.item(3)->get_image().isNull());

        // With "lamp" empty, Done is no longer offered.
        QVERIFY(QFile::remove(scan + QStringLiteral("/c.jpg")));
        QVERIFY(QFile::remove(scan + QStringLiteral("/d.jpg")));
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("a|-|-|-|-"));
        QVERIFY(!tour.done_button()->isEnabled());
    }

    // Drag one tile's picture onto another: they swap, and from then on the pictures stay put.
    void drag_and_drop_switches_to_manual()
    {
        // Walks through one complete drag by press, move and release, checks the floating label
        // and the highlighted tile in between, and then watches how later folder changes behave in
        // manual mode.
        new_scan_folder();
        add_picture("a.jpg", 1);
        add_picture("b.jpg", 2);
        add_picture("c.jpg", 3);
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        tour.set_scan_dir(scan);
        tour.images_updated();
        tour.resize(1100, 700);
        tour.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tour, test_support::event_wait_ms()));

        QLabel* source = tour.item(0)->picture_label();
        QLabel* target = tour.item(2)->picture_label();
        // Taken before the drag, so that after the swap it proves the thumbnail went along with
        // the path.
        const QImage a_thumbnail = tour.item(0)->get_image();
        // The press is deliberately off centre. A label that centred itself on the mouse would
        // then sit 7 and 5 pixels away from the expected place.
        const QPoint press = centre_in_tour(tour, source) + QPoint(7, -5);
        send_mouse(tour, source, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(tour.drag_label());
        // The label lies above the tiles and follows the mouse; with this attribute Qt passes
        // mouse events through it to the widgets below.
        QVERIFY(tour.drag_label()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The picture is held where it was taken.
        QCOMPARE(tour.drag_label()->geometry().topLeft(), source->mapTo(&tour, QPoint(0, 0)));
        // The tile under the mouse is highlighted from the press on, before any movement.
        QVERIFY(tour.item(0)->is_hovering());

        const QPoint over = centre_in_tour(tour, target);
        // A move has no button of its own, so NoButton is passed with the left one in the held
        // state, as Qt reports it. The receiver is still the source label, since the widget that
        // got the press keeps the mouse.
        send_mouse(tour, source, QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
        // The label travels by the same distance as the mouse, over - press, from where the source
        // picture lies.
        QCOMPARE(tour.drag_label()->geometry().topLeft(),
            source->mapTo(&tour, QPoint(0, 0)) + over - press);
        QVERIFY(tour.item(2)->is_hovering());
        QVERIFY(!tour.item(0)->is_hovering());

        // The release goes to the source label too, so the panel has to find the target tile from
        // the position. Tiles 0 and 2 trade pictures, turning a|b|c into c|b|a.
        send_mouse(tour, source, QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!tour.drag_label());
        QCOMPARE(layout(tour), QStringLiteral("c|b|a|-|-"));
        QCOMPARE(tour.item(2)->get_image(), a_thumbnail);
        QVERIFY(tour.is_manual_arrangement());
        QVERIFY(tour.reset_assignments_button()->isEnabled());
        QVERIFY(!tour.item(2)->is_hovering());

        // Manual: a new picture takes the first free tile, a lost one leaves its tile empty.
        add_picture("0.jpg", 4);
        // In automatic mode "0" would sort to the front and move the rest. Here it goes to tile 3,
        // the first free one.
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("c|b|a|0|-"));
        QVERIFY(QFile::remove(scan + QStringLiteral("/b.jpg")));
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("c|-|a|0|-"));
        // When every tile is taken, a spare tile is added.
        add_picture("x1.jpg", 5);
        add_picture("x2.jpg", 6);
        add_picture("x3.jpg", 7);
        // x1 fills tile 1, which "b" left free, x2 takes tile 4, and x3 finds nothing free and
        // gets a sixth tile.
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("c|x1|a|0|x2|x3"));

        // "Reset assignments" goes back to the natural order.
        tour.reset_assignments_button()->click();
        QVERIFY(!tour.is_manual_arrangement());
        QVERIFY(!tour.reset_assignments_button()->isEnabled());
        QCOMPARE(layout(tour), QStringLiteral("0|a|c|x1|x2|x3"));
    }

    // Covers the presses and drops that must leave the panel in automatic mode: no picture under
    // the mouse, the wrong button, and a release that hits no tile.
    void presses_that_start_no_drag()
    {
        new_scan_folder();
        add_picture("a.jpg", 1);
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        tour.set_scan_dir(scan);
        tour.images_updated();
        tour.resize(1100, 700);
        tour.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tour, test_support::event_wait_ms()));

        // A tile without a picture, and the right button on one with a picture.
        QLabel* empty = tour.item(1)->picture_label();
        send_mouse(tour, empty, QEvent::MouseButtonPress, centre_in_tour(tour, empty),
            Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!tour.drag_label());
        // Each press is followed by its release, so that the next case does not begin with a
        // button still held.
        send_mouse(tour, empty, QEvent::MouseButtonRelease, centre_in_tour(tour, empty),
            Qt::LeftButton, Qt::NoButton);
        QLabel* full = tour.item(0)->picture_label();
        send_mouse(tour, full, QEvent::MouseButtonPress, centre_in_tour(tour, full),
            Qt::RightButton, Qt::RightButton);
        QVERIFY(!tour.drag_label());
        send_mouse(tour, full, QEvent::MouseButtonRelease, centre_in_tour(tour, full),
            Qt::RightButton, Qt::NoButton);

        // A drop outside every tile changes nothing.
        send_mouse(tour, full, QEvent::MouseButtonPress, centre_in_tour(tour, full), Qt::LeftButton,
            Qt::LeftButton);
        QVERIFY(tour.drag_label());
        // A point on the Done button is inside the panel but on no tile, so the drag ends without
        // a target.
        const QPoint outside = tour.done_button()->mapTo(&tour, QPoint(3, 3));
        send_mouse(tour, full, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
        send_mouse(tour, full, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!tour.drag_label());
        // The press did start a drag, so this also shows that picking a picture up is not enough
        // to change the arrangement or switch to manual mode.
        QCOMPARE(layout(tour), QStringLiteral("a|-|-|-|-"));
        QVERIFY(!tour.is_manual_arrangement());
        QVERIFY(!tour.reset_assignments_button()->isEnabled());
        for (int i = 0; i < tour.item_count(); ++i)
            QVERIFY(!tour.item(i)->is_hovering());
    }

    // Deleting goes through the tile's own action, which emits `cleared` once; the panel must then
    // drop the assignment and check the required hotspots again. The cleared picture belongs to
    // "lamp", so Done goes off.
    void delete_clears_a_tile()
    {
        new_scan_folder();
        add_picture("a.jpg", 1);
        add_picture("b.jpg", 2);
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        tour.set_scan_dir(scan);
        tour.images_updated();
        QVERIFY(tour.done_button()->isEnabled());
        QSignalSpy cleared(tour.item(1), &tour_item::cleared);
        tour.item(1)->delete_action()->trigger();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(layout(tour), QStringLiteral("a|-|-|-|-"));
        QVERIFY(tour.item(1)->get_image().isNull());
        QVERIFY(!tour.item(1)->delete_action()->isEnabled());
        QVERIFY(!tour.done_button()->isEnabled());
    }

    // Follows the result to its consumer: after Done, the hotspot lists carry the absolute picture
    // paths in their "image" members, in tile order.
    void done_writes_image_members()
    {
        new_scan_folder();
        const QString a = add_picture("a.jpg", 1);
        const QString b = add_picture("b.jpg", 2);
        const QString c = add_picture("c.jpg", 3);
        const QString d = add_picture("d.jpg", 4);
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        tour.set_scan_dir(scan);
        tour.images_updated();
        QSignalSpy done(&tour, &guided_tour::done);
        tour.done_button()->click();
        QCOMPARE(done.size(), 1);

        const QJsonArray exterior = tour.get_hotspot_data(hotspot_type::exterior);
        QCOMPARE(exterior.size(), 3);
        QCOMPARE(exterior[0].toObject().value("image").toString(), a);
        QCOMPARE(exterior[1].toObject().value("image").toString(), b);
        // "badge" has no "image" member and keeps none.
        QCOMPARE(exterior[2].toObject(), packet.exterior_hotspots[2].data);
        const QJsonArray interior = tour.get_hotspot_data(hotspot_type::interior);
        QCOMPARE(interior[0].toObject().value("image").toString(), d);
        // "dash" got no picture. Its "image" member must still be there with an empty string,
        // unlike "badge", which never had one.
        QCOMPARE(interior[1].toObject().value("image").toString(), QString());
        QVERIFY(interior[1].toObject().contains("image"));
        QCOMPARE(interior[0].toObject().value("name").toString(), QStringLiteral("seat"));
        // c.jpg sits on "badge", which has no member to take its path, so `c` is not compared with
        // anything.
        Q_UNUSED(c);
    }

    // Starts from the fullest state, with two spare tiles and Done already clicked, so that
    // reset() has thumbnails, assignments, extra tiles and written paths to take back.
    void reset_drops_everything()
    {
        new_scan_folder();
        for (int i = 1; i <= 7; ++i)
            add_picture(QStringLiteral("p%1.jpg").arg(i), i);
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        tour.set_scan_dir(scan);
        tour.images_updated();
        tour.done_button()->click();
        QCOMPARE(tour.item_count(), 7);

        tour.reset();
        // The hotspots survive a reset; only the two spare tiles go, 7 - 2 = 5.
        QCOMPARE(tour.item_count(), 5);
        QCOMPARE(layout(tour), QStringLiteral("-|-|-|-|-"));
        QVERIFY(!tour.done_button()->isEnabled());
        QVERIFY(!tour.reset_assignments_button()->isEnabled());
        for (int i = 0; i < tour.item_count(); ++i)
            QVERIFY(tour.item(i)->get_image().isNull());
        // "badge" has no "image" member, so the check skips hotspots without one instead of
        // treating its absence as a failure.
        for (hotspot_type type : { hotspot_type::exterior, hotspot_type::interior }) {
            for (const QJsonValue& spot : tour.get_hotspot_data(type)) {
                if (spot.toObject().contains("image"))
                    QCOMPARE(spot.toObject().value("image").toString(), QString());
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            tour.findChildren<tour_item*>().size(), 5, test_support::event_wait_ms());
    }

    // Any file is a picture: one that cannot be loaded takes its tile with the placeholder and
    // counts as assigned.
    void unreadable_picture_counts()
    {
        new_scan_folder();
        add_picture("a.jpg", 1);
        QFile broken(scan + QStringLiteral("/b.txt"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no picture");
        // Closing flushes the text to disk before the panel reads the folder.
        broken.close();
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        tour.set_scan_dir(scan);
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("a|b|-|-|-"));
        // A null image does not mean a free tile. The required hotspot on tile 1 counts as served
        // because a path is assigned to it.
        QVERIFY(tour.item(1)->get_image().isNull());
        QVERIFY(tour.all_required_hotspots_assigned());
        QVERIFY(tour.done_button()->isEnabled());

        // No scan folder, or a missing one: every picture goes.
        tour.set_scan_dir(dir.filePath(QStringLiteral("missing")));
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("-|-|-|-|-"));
        // An empty folder name must mean no pictures. Treated as a relative path it would list the
        // current directory.
        tour.set_scan_dir(QString());
        tour.images_updated();
        QCOMPARE(layout(tour), QStringLiteral("-|-|-|-|-"));
    }

    // A picture turned by its EXIF orientation is shown upright.
    void thumbnail_upright()
    {
        new_scan_folder();
        const QString path = add_picture("turned.jpg", 1);
        // Orientation 6 means the picture has to be turned by 90 degrees for display, and the "#"
        // makes exiftool take the value as a number. With -overwrite_original no backup copy is
        // left in the scan folder.
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"),
            { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                QStringLiteral("-Orientation#=6"), path });
        QVERIFY(exiftool.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(exiftool.exitCode(), 0);
        const QImage thumbnail = tour_item::load_thumbnail(path);
        // Upright, the 400 x 300 picture is 300 x 400. Fitted into 175 x 116 the height decides:
        // 116 * 300 / 400 = 87. Without the turn it would be 154 x 116.
        QCOMPARE(thumbnail.size(), QSize(87, 116));
        QVERIFY(tour_item::load_thumbnail(scan + QStringLiteral("/none.jpg")).isNull());
    }

    // Each row gives the tiles before, one operation and the tiles after, the layouts in the
    // notation of layout(). The words of an operation are parted by single blanks; "insert" is
    // followed by a name and an index, the others by indexes alone.
    void tile_operations_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("insert into a free tile") << "a|-|-|-|-"
                                                 << "insert x 1"
                                                 << "a|x|-|-|-";
        // The shift ends at the first gap: a and b step right, b fills tile 2, and c on tile 3
        // stays where it is.
        QTest::newRow("insert shifts to the first free tile") << "a|b|-|c|-"
                                                              << "insert x 0"
                                                              << "x|a|b|c|-";
        QTest::newRow("insert into a full row adds a spare tile") << "a|b|c|d|e"
                                                                  << "insert x 1"
                                                                  << "a|x|b|c|d|e";
        // An index past the end does not open a gap of empty tiles. The picture goes on one new
        // tile right behind the existing ones, here tile 5 and not 9.
        QTest::newRow("insert beyond the tiles") << "a|-|-|-|-"
                                                 << "insert x 9"
                                                 << "a|-|-|-|-|x";
        QTest::newRow("swap with an empty tile") << "a|-|c|-|-"
                                                 << "swap 0 1"
                                                 << "-|a|c|-|-";
        QTest::newRow("swap with itself") << "a|b|c|-|-"
                                          << "swap 1 1"
                                          << "a|b|c|-|-";
        // The target index is the final place of the picture: a ends on tile 3, and b, c and d
        // close up to the left.
        QTest::newRow("move forward") << "a|b|c|d|e"
                                      << "move 0 3"
                                      << "b|c|d|a|e";
        QTest::newRow("move back") << "a|b|c|d|e"
                                   << "move 3 0"
                                   << "d|a|b|c|e";
        // A free tile moves like any other value, so the gap itself travels to the end.
        QTest::newRow("move an empty tile") << "a|-|c|d|e"
                                            << "move 1 4"
                                            << "a|c|d|e|-";
        QTest::newRow("left from 1") << "a|b|c|-|e"
                                     << "left 1"
                                     << "a|c|-|-|-";
        QTest::newRow("reset one") << "a|b|c|-|-"
                                   << "reset 1"
                                   << "a|-|c|-|-";
    }
    void tile_operations()
    {
        QFETCH(QString, start);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        guided_tour tour;
        settings_packet packet = five_hotspots();
        tour.populate(&packet);
        // Paths of files that do not exist: the tiles show the placeholder, the assignments are
        // what counts here.
        const QStringList names = start.split(QLatin1Char('|'));
        // Each picture is inserted at an index that is still free, so nothing shifts while the
        // start layout is built. The comparison after the loop makes sure of that before the
        // operation runs.
        for (int i = 0; i < names.size(); ++i) {
            if (names[i] != QLatin1String("-"))
                tour.insert_item(QStringLiteral("/nowhere/%1.jpg").arg(names[i]), i);
        }
        QCOMPARE(layout(tour), start);
        const QStringList parts = operation.split(QLatin1Char(' '));
        if (parts[0] == "insert")
            tour.insert_item(QStringLiteral("/nowhere/%1.jpg").arg(parts[1]), parts[2].toInt());
        else if (parts[0] == "swap")
            tour.swap_items(parts[1].toInt(), parts[2].toInt());
        else if (parts[0] == "move")
            tour.move_item(parts[1].toInt(), parts[2].toInt());
        else if (parts[0] == "left")
            tour.move_left_starting_from(parts[1].toInt());
        else if (parts[0] == "reset")
            tour.reset_item(parts[1].toInt());
        QCOMPARE(layout(tour), expected);
    }

    void parent_resized_fills_the_parent()
    {
        QWidget window;
        window.resize(900, 600);
        // Declared after its parent, so it is destroyed first and detaches itself. The other way
        // round the window would delete a child that lives on the stack.
        guided_tour tour(&window);
        tour.move(0, 40);
        tour.parent_resized();
        // The panel keeps its position and stretches to one pixel short of the parent's size: 900
        // - 0 - 1 = 899 wide and 600 - 40 - 1 = 559 high.
        QCOMPARE(tour.size(), QSize(899, 559));
    }

    // Aborting needs no hotspots and no folder; a panel that was never populated must already pass
    // the click on as one signal.
    void abort_signal()
    {
        guided_tour tour;
        QSignalSpy aborted(&tour, &guided_tour::aborted);
        tour.abort_button()->click();
        QCOMPARE(aborted.size(), 1);
    }
};

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_guided_tour)
#include "tst_guided_tour.moc"
