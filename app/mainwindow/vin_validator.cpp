/*
 * Upper-cases a VIN as it is typed and rejects characters outside a fixed set, unless the setting
 * turns this off.
 */
#include "mainwindow/vin_validator.h"

#include "config/settings_keys.h"

vin_validator::vin_validator(QObject* parent)
    : QValidator(parent)
    , allowed_characters(QString::fromUtf8("1234567890ABCDEFGHJKLMNPRSTUVWXYZÄÖÜ"))
{
}

vin_validator::~vin_validator() = default;

QValidator::State vin_validator::validate(QString& input, int& /*pos*/) const
{
    if (!settings_keys::vin_check.value(settings).toBool())
        return Acceptable;
    // Written back through the reference and done before the test, so lower-case letters pass.
    input = input.toUpper();
    for (const QChar c : qAsConst(input)) {
        if (!allowed_characters.contains(c))
            return Invalid;
    }
    return Acceptable;
}
