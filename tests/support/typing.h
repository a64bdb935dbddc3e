#pragma once

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

namespace test_support {

// Types into a line edit as the operator would: clear it, type, press Return.
inline void type_into(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace test_support
