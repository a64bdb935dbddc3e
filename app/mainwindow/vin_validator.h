#pragma once

#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtGui/QValidator>

// Keeps a VIN field to the characters a VIN may hold, in upper case, while the setting
// "vin_check" is on; with it off, anything is accepted as typed. The length is left to the
// field's maximum length and to the check at the start of a shot.
class vin_validator : public QValidator {
public:
    explicit vin_validator(QObject* parent);
    ~vin_validator() override;

    State validate(QString& input, int& pos) const override;

    // Digits, the capital letters without I, O and Q, and the capital umlauts.
    const QString allowed_characters;

private:
    QSettings settings;
};
