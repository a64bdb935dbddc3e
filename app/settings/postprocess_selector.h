#pragma once

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QWidget>

// Picks the post-processing (background-removal) method of one kind of shot. The ids are the
// values of "post_processing/method" and "post_processing/method_detail":
// 1 no processing, 2 Dolmarin, 3 Fendrake, 4 Dolmarin with one trigger per position.
class postprocess_selector : public QWidget {
    Q_OBJECT

public:
    enum method : int {
        none = 1,
        dolmarin = 2,
        fendrake = 3,
        dolmarin_single_trigger = 4,
    };

    explicit postprocess_selector(bool with_single_trigger);

    // Checks the button of that id; an id the selector does not offer changes nothing. Emits
    // nothing: only the operator's clicks are reported.
    void select_method(int id);
    // -1 until a button is checked.
    int selected_method() const;

    // Whether regular shots with method a and detail shots with method b can run side by side:
    // the two tools cannot serve one session, so Dolmarin pairs only with Dolmarin and Fendrake
    // only with Fendrake, unless one of the two does not process at all.
    static bool methods_compatible(int a, int b);

signals:
    // Every click on a button, also on the one already checked.
    void method_changed(int method_id);

private:
    QButtonGroup group;
};
