/*
 * Checks and reads decimal numbers by first rewriting the point or comma to the locale's own sign,
 * so that both steps see the same text.
 */
#include "settings/decimal_validator.h"

decimal_validator::decimal_validator(
    double bottom, int decimals, const QLocale& locale, QObject* parent)
    : QDoubleValidator(parent)
{
    setBottom(bottom);
    setDecimals(decimals);
    setNotation(QDoubleValidator::StandardNotation);
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setLocale(numbers);
}

QValidator::State decimal_validator::validate(QString& input, int& pos) const
{
    // The rewriting happens on a copy, so the field keeps what was typed. One sign replaces one
    // sign, so pos still fits.
    QString local = in_locale(input);
    return QDoubleValidator::validate(local, pos);
}

double decimal_validator::value(const QString& text, bool* ok) const
{
    bool read = false;
    const double number = locale().toDouble(in_locale(text), &read);
    if (ok)
        *ok = read;
    return number;
}

QString decimal_validator::in_locale(const QString& text) const
{
    QString local = text;
    const QString sign = locale().decimalPoint();
    local.replace(QLatin1Char('.'), sign);
    local.replace(QLatin1Char(','), sign);
    return local;
}
