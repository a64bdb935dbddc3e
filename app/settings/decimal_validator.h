#pragma once

#include <QtGui/QDoubleValidator>

// A decimal number as the operator types it into a settings field: in the field's locale (a
// German system writes 1,5) and, whatever the locale, also with a point or a comma before the
// decimals. Such a field holds a few digits and never groups thousands, so neither sign can be
// taken for a group separator, and a typed "1.5" is never read as 15 or thrown away.
class decimal_validator : public QDoubleValidator {
    Q_OBJECT

public:
    // Numbers from `bottom` up with at most `decimals` decimals, in standard notation, checked
    // and read in `locale` (set without group separators).
    decimal_validator(double bottom, int decimals, const QLocale& locale, QObject* parent);

    State validate(QString& input, int& pos) const override;

    // The number `text` holds as `validate` takes it; `ok` says whether it holds one.
    double value(const QString& text, bool* ok) const;

private:
    // `text` with its point or comma written as the locale's decimal sign.
    QString in_locale(const QString& text) const;
};
