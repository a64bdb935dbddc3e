/*
 * Lays out one radio button per method and uses the method ids as button ids, so the group alone
 * holds the selection and no id needs translating.
 */
#include "settings/postprocess_selector.h"

#include "ov/widgets/radio.h"

#include <QtWidgets/QGridLayout>

postprocess_selector::postprocess_selector(bool with_single_trigger)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 0, 0, 2);
    layout->setVerticalSpacing(10);
    layout->setHorizontalSpacing(10);
    layout->setColumnStretch(1, 1);

    auto add = [&](const QString& text, int row, int column, int id) {
        auto* button = new ov::radio(text, this);
        layout->addWidget(button, row, column);
        group.addButton(button, id);
    };
    add(tr("Don't process"), 0, 0, none);
    add(QStringLiteral("Fendrake"), 0, 1, fendrake);
    add(QStringLiteral("Dolmarin"), 1, 0, dolmarin);
    if (with_single_trigger)
        add(tr("Dolmarin (Single Trigger)"), 1, 1, dolmarin_single_trigger);

    // idClicked comes from clicks and not from setChecked(), which is what keeps select_method()
    // silent.
    connect(&group, &QButtonGroup::idClicked, this, [this](int id) { emit method_changed(id); });
}

void postprocess_selector::select_method(int id)
{
    // The group returns null for an id it lacks, such as 4 when built without the single trigger.
    if (QAbstractButton* button = group.button(id))
        button->setChecked(true);
}

int postprocess_selector::selected_method() const
{
    return group.checkedId();
}

bool postprocess_selector::methods_compatible(int a, int b)
{
    // Tested first, so none pairs with any value, even the -1 of an unchecked selector. Otherwise
    // 2 with 4 fits, 3 with 2 does not, and an unknown id fails even with itself.
    if (a == none || b == none)
        return true;
    if (a == dolmarin || a == dolmarin_single_trigger)
        return b == dolmarin || b == dolmarin_single_trigger;
    if (a == fendrake)
        return b == fendrake;
    return false;
}
