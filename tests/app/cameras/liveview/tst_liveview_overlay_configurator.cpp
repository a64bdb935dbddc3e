// The overlay editor: rows shown from and saved to the stored list, and the deletion questions.

#include "cameras/liveview/liveview_overlay_configurator.h"

#include <ov/widgets/button_dark.h>
#include <ov/widgets/combobox.h>
#include <ov/widgets/lineedit.h>
#include <ov/widgets/message_box.h>
#include <ov/widgets/slider.h>

#include <QtTest/QtTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using gphoto::liveview_display_overlay_item;
using gphoto::liveview_overlay_configuration_item;
using gphoto::liveview_overlay_configurator;

namespace {

// The layout holds more than rows: its last item is a spacer, whose widget() is null, and
// qobject_cast turns null into null, so the spacer is skipped. The pointers still belong to the
// dialog, so fetch a new list after a deletion instead of reusing an old one.
QList<liveview_overlay_configuration_item*> rows_of(const liveview_overlay_configurator& dialog)
{
    QList<liveview_overlay_configuration_item*> rows;
    for (int i = 0; i < dialog.rows->count(); ++i)
        if (auto* row
            = qobject_cast<liveview_overlay_configuration_item*>(dialog.rows->itemAt(i)->widget()))
            rows << row;
    return rows;
}

// Unpacks what save() returns. Elements of another type are dropped here, so a size check on the
// result counts overlays, not raw list entries.
QList<liveview_display_overlay_item> items_of(const QVariant& saved)
{
    QList<liveview_display_overlay_item> items;
    for (const QVariant& v : saved.toList()) {
        if (v.canConvert<liveview_display_overlay_item>())
            items << v.value<liveview_display_overlay_item>();
    }
    return items;
}

} // namespace

// Each test builds its own dialog or row and drives it through its child widgets. The one thing
// shared is the message box responder, which records a question in asked and replies with answer.
class tst_liveview_overlay_configurator : public QObject {
    Q_OBJECT

private:
    // One "title|text" entry per question, oldest first, since the current test began.
    QStringList asked;
    // Starts as No, so a test that wants something deleted has to switch it to Yes first.
    int answer = QMessageBox::No;

private slots:
    void initTestCase()
    {
        liveview_display_overlay_item::register_meta_type();
        // Answers in place of a user, so a question cannot hold up the run. The lambda captures
        // this and stays installed across all tests, which is why cleanupTestCase() must take it
        // out again.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            asked << box.windowTitle() + QLatin1Char('|') + box.text();
            return answer;
        });
    }
    void cleanupTestCase() { ov::message_box::set_test_responder({}); }
    // Qt Test runs this before every test function and every data row, so no question or Yes leaks
    // from one into the next.
    void init()
    {
        asked.clear();
        answer = QMessageBox::No;
    }

    void populate_shows_the_stored_items_and_saves_them_back()
    {
        liveview_overlay_configurator dialog;
        QVERIFY(!dialog.delete_all_button->isEnabled());
        QVariantList stored;
        // The number 42 between the two overlays is a foreign entry: populate() has to pass over
        // it, so three stored entries give two rows.
        stored << QVariant::fromValue(
            liveview_display_overlay_item::make_crosshair(10, 20, Qt::red))
               << QVariant(42)
               << QVariant::fromValue(
                      liveview_display_overlay_item::make_vertical_line(30, Qt::blue));
        dialog.populate(stored);
        QVERIFY(dialog.delete_all_button->isEnabled());
        const auto rows = rows_of(dialog);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)->type_box->currentText(), QStringLiteral("Crosshair"));
        // The dialog is not shown in this test, so isVisible() would be false for every child.
        // isHidden() tells whether the row itself hid the field.
        QVERIFY(!rows.at(0)->position_y->isHidden());
        QCOMPARE(rows.at(0)->position_y_label->text(), QStringLiteral("Position Y%"));
        QCOMPARE(rows.at(1)->type_box->currentText(), QStringLiteral("Vertical Line"));
        QVERIFY(rows.at(1)->position_y->isHidden());
        QCOMPARE(rows.at(1)->position_x_label->text(), QStringLiteral("Position %"));

        const auto items = items_of(dialog.save());
        QCOMPARE(items.size(), 2);
        QCOMPARE(int(items.at(0).overlay_type), int(liveview_display_overlay_item::crosshair));
        QCOMPARE(items.at(0).x, 10.0f);
        QCOMPARE(items.at(0).y, 20.0f);
        QCOMPARE(items.at(0).color, QColor(Qt::red));
        QCOMPARE(int(items.at(1).direction), int(liveview_display_overlay_item::vertical));
        // A line has a single position, kept in x whatever its direction, so the vertical line
        // made at 30 comes back with x 30.
        QCOMPARE(items.at(1).x, 30.0f);
        // The button displays the loaded colour through its style sheet: Qt::blue becomes rgb(0,
        // 0, 255). The comparison is on the exact text, spaces included.
        QCOMPARE(rows.at(1)->color_button->styleSheet(),
            QStringLiteral("border: 1px solid black; background-color: rgb(0, 0, 255);"));
    }

    // Crosshairs and pictures carry a direction they do not use; they still load as themselves.
    void kinds_load_whatever_their_direction_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("shown");
        QTest::newRow("horizontal line") << 1 << 1 << "Horizontal Line";
        QTest::newRow("vertical line") << 1 << 2 << "Vertical Line";
        QTest::newRow("crosshair 0") << 2 << 0 << "Crosshair";
        QTest::newRow("crosshair 1") << 2 << 1 << "Crosshair";
        QTest::newRow("image 1") << 3 << 1 << "Image Overlay";
        // Kind 1 with direction 7 matches neither line entry, so load() leaves the box where the
        // test put it, on Crosshair.
        QTest::newRow("line of no direction") << 1 << 7 << "Crosshair"; // selection stays
    }
    void kinds_load_whatever_their_direction()
    {
        QFETCH(int, kind);
        QFETCH(int, direction);
        QFETCH(QString, shown);
        liveview_overlay_configuration_item row;
        // Index 2 is Crosshair. Starting there makes the line and image cases prove a change of
        // selection, and gives the case without a direction a known entry to stay on.
        row.type_box->setCurrentIndex(2);
        liveview_display_overlay_item item;
        item.overlay_type = static_cast<liveview_display_overlay_item::type>(kind);
        item.direction = static_cast<liveview_display_overlay_item::line_direction>(direction);
        row.load(item);
        QCOMPARE(row.type_box->currentText(), shown);
        // Skips just the direction 7 case, where the box shows Crosshair although the item is a
        // line, so the saved kind follows the box and not the item.
        if (shown != QLatin1String("Crosshair") || kind == 2)
            QCOMPARE(int(row.save().overlay_type), kind);
    }

    void an_image_row_saves_the_slider_as_opacity()
    {
        liveview_overlay_configuration_item row;
        QCOMPARE(row.type_box->currentText(), QStringLiteral("Horizontal Line"));
        row.type_box->setCurrentIndex(3);
        QCOMPARE(row.pages->currentIndex(), 1);
        QVERIFY(row.position_x->isHidden());
        // A position left in the hidden field must not reach the saved item: x has to be 40 from
        // the slider, not 77.
        row.position_x->setValue(77);
        row.opacity_slider->setValue(40);
        QCOMPARE(row.opacity_label->text(), QStringLiteral("Opacity: 40%"));
        row.image_file->setText(QStringLiteral("/guides/frame.png"));
        const liveview_display_overlay_item item = row.save();
        QCOMPARE(int(item.overlay_type), int(liveview_display_overlay_item::image));
        QCOMPARE(item.x, 40.0f);
        QCOMPARE(item.image_path, QStringLiteral("/guides/frame.png"));

        // The slider holds whole numbers, so 62.5 lands on 62, while the label still shows the
        // loaded 62.5%.
        row.load(
            liveview_display_overlay_item::make_image_overlay(QStringLiteral("/b.png"), 62.5f));
        QCOMPARE(row.opacity_slider->value(), 62);
        QCOMPARE(row.opacity_label->text(), QStringLiteral("Opacity: 62.5%"));
    }

    void rows_are_deleted_only_after_yes()
    {
        liveview_overlay_configurator dialog;
        dialog.add_button->click();
        QVERIFY(dialog.delete_all_button->isEnabled());
        QCOMPARE(rows_of(dialog).size(), 1);
        dialog.add_button->click();
        // The answer is still No here, so the click asks its question and both rows stay.
        rows_of(dialog).at(0)->delete_button->click();
        // Nothing stands before the bar because this box has no window title, unlike the one for
        // deleting all rows.
        QCOMPARE(asked,
            QStringList {
                QStringLiteral("|Do you really want to delete this live-view overlay?") });
        QCOMPARE(rows_of(dialog).size(), 2);
        answer = QMessageBox::Yes;
        // The count is checked right after the click with no event loop in between, so the row has
        // to leave the layout during the click itself.
        rows_of(dialog).at(0)->delete_button->click();
        QCOMPARE(rows_of(dialog).size(), 1);
        QCOMPARE(items_of(dialog.save()).size(), 1);
    }

    void delete_all_leaves_an_empty_list()
    {
        liveview_overlay_configurator dialog;
        QVariantList stored;
        for (int i = 0; i < 3; ++i)
            stored << QVariant::fromValue(
                liveview_display_overlay_item::make_horizontal_line(i * 10));
        dialog.populate(stored);
        // Answered with No, so the three rows remain. This click also leaves an entry in asked,
        // which is why the later check looks at the last one.
        dialog.delete_all_button->click();
        QCOMPARE(rows_of(dialog).size(), 3);
        answer = QMessageBox::Yes;
        dialog.delete_all_button->click();
        QCOMPARE(asked.last(),
            QStringLiteral("Delete all live-view overlays?|Do you really want to delete all "
                           "live-view overlays?"));
        QCOMPARE(rows_of(dialog).size(), 0);
        QCOMPARE(dialog.save().toList().size(), 0);
        QVERIFY(dialog.delete_all_button->isEnabled());
        // Rows added afterwards still go before the stretch.
        dialog.add_button->click();
        QCOMPARE(rows_of(dialog).size(), 1);
        QVERIFY(dialog.rows->itemAt(dialog.rows->count() - 1)->spacerItem());
    }

    // What exec() answers decides whether the caller stores the edits: "Ok" and the window's
    // close button keep them, "Cancel" and Escape discard them.
    void answers_keep_or_discard_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::addColumn<int>("result");
        QTest::newRow("Ok") << "ok" << int(QDialog::Accepted);
        // A plain QDialog treats closing its window as a rejection, so this case pins down
        // behaviour the configurator adds itself.
        QTest::newRow("window closed") << "close" << int(QDialog::Accepted);
        QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected);
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    }
    void answers_keep_or_discard()
    {
        QFETCH(QString, finish);
        QFETCH(int, result);
        liveview_overlay_configurator dialog;
        QCOMPARE(dialog.ok_button->text(), QStringLiteral("Ok"));
        QCOMPARE(dialog.cancel_button->text(), QStringLiteral("Cancel"));
        // exec() blocks, so the closing action is queued beforehand and runs once exec() has
        // started its event loop. finish is captured by copy.
        QTimer::singleShot(0, &dialog, [&dialog, finish] {
            QVERIFY(dialog.isVisible());
            if (finish == QLatin1String("ok"))
                dialog.ok_button->click();
            else if (finish == QLatin1String("close"))
                dialog.close();
            else if (finish == QLatin1String("cancel"))
                dialog.cancel_button->click();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QCOMPARE(dialog.exec(), result);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(tst_liveview_overlay_configurator)
#include "tst_liveview_overlay_configurator.moc"
