/*
 * Builds the page and binds its widgets to one settings record at a time. load_settings keeps a
 * plain pointer to the record and fills the widgets from it; the two handlers connected in the
 * constructor write the operator's changes into that record and then emit settings_changed with
 * it. The page never deletes the record, which must outlive any editing done here.
 */
#include "uploads/media_service/ui/tarsken_media_service_settings_editor.h"

#include "config/settings_keys.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/radio.h"
#include "uploads/media_service/tarsken_media_service_provider.h"
#include "uploads/media_service/tarsken_media_service_settings.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

tarsken_media_service_settings_editor::tarsken_media_service_settings_editor(QWidget* parent)
    : ov::upload_provider_settings_editor(parent)
    , country(new ov::lineedit(this))
    , environment_label(new QLabel(tr("Environment"), this))
    , testing(new ov::radio(tr("Testing"), this))
    , production(new ov::radio(tr("Production"), this))
    , environment(new QButtonGroup(this))
{
    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    // Column 2 holds no widget; it takes the spare width, so the fields stay next to their labels.
    layout->setColumnStretch(2, 1);
    layout->addWidget(environment_label, 0, 0);
    layout->addWidget(testing, 0, 1);
    layout->addWidget(production, 1, 1);
    layout->addWidget(new QLabel(tr("Dealer Country"), this), 2, 0);
    layout->addWidget(country, 2, 1);
    country->setMaxLength(3);
    country->setMaximumWidth(45);

    environment->addButton(testing, testing_id);
    environment->addButton(production, production_id);

    // idClicked follows a click and not setChecked, so load_settings can set the buttons without
    // writing to the record or reporting a change.
    connect(environment, &QButtonGroup::idClicked, this, [this](int id) {
        if (!record)
            return;
        record->api_env = static_cast<unsigned int>(id);
        emit settings_changed(record);
    });
    // Emitted on Return or when the field loses focus, not by setText; text still being typed is
    // not in the record yet.
    connect(country, &QLineEdit::editingFinished, this, [this] {
        if (!record)
            return;
        record->dealer_country = country->text().toLower();
        emit settings_changed(record);
    });
}

tarsken_media_service_settings_editor::~tarsken_media_service_settings_editor() = default;

void tarsken_media_service_settings_editor::load_settings(
    ov::upload_provider_settings* settings, ov::upload_provider* provider)
{
    record = dynamic_cast<tarsken_media_service_settings*>(settings);
    if (!record || !qobject_cast<tarsken_media_service_provider*>(provider))
        return;
    // A value that names no environment shows neither as chosen.
    environment->setExclusive(false);
    // With api_env 0 both comparisons are false. An exclusive group would refuse to uncheck its
    // last button, and the previous record's choice would stay on show.
    testing->setChecked(record->api_env == testing_id);
    production->setChecked(record->api_env == production_id);
    environment->setExclusive(true);
    country->setText(record->dealer_country.toUpper());
}

void tarsken_media_service_settings_editor::hide_branding(const QString& branding_id, bool flag)
{
    // Hiding goes one way: a call with the flag off returns here and does not bring hidden widgets
    // back.
    if (branding_id != settings_keys::profile::branding_tarsken || !flag)
        return;
    environment_label->hide();
    testing->hide();
    production->hide();
}
