#pragma once

#include <QtCore/QString>

#include <initializer_list>

// How a message of a shot reaches the operator, and the answers a question offers.
enum class shot_notice { information, warning, critical };
enum class shot_answer { none, ok, yes, no, cancel, abort };

// What the operator calls the two names of a shot: project and product id, or for cars dealer
// id and VIN.
struct shot_name_captions {
    QString project;
    QString product_id;
};

// What a shot needs from whoever shows it: the names of the shot and the checks that may ask the
// operator, the light-test mode, the brush of the background-removal tool, and the operator's
// eyes and answers. The shot controller calls it on the GUI thread, in the order of the steps of
// a shot; a call that asks the operator runs a nested event loop.
class shot_host {
public:
    virtual ~shot_host() = default;

    // The names stored (a new project or label) and handed to the workspace; false when a
    // required one or the workspace folder is missing, after the operator was told.
    virtual bool names_complete() = 0;
    virtual shot_name_captions name_captions() const = 0;
    // The VIN and its check digit, in the car specialisation; false when the shot must not go
    // on (the operator has been told). True without a VIN to check.
    virtual bool vin_accepted() = 0;
    // The 360-degree camera's battery; false when the operator chose to abort.
    virtual bool battery_accepted() = 0;
    // The first shot after program start, a cancel or a finalisation clears the way: old
    // completed uploads, the end of a shot that was cut short and, with `leftovers`, the pictures
    // an unfinished run left in the temporary folders. False when the start must stop.
    virtual bool prepare_workspace(bool leftovers) = 0;
    // A detail shot is under way: regular shots wait, and cancel and completion take its part.
    virtual bool detail_mode_active() const = 0;
    // The regular brush into the background-removal tool, unless it is loaded already.
    virtual void load_regular_brush() = 0;
    // On: the standby light scene; off: every light off.
    virtual void set_light_test_mode(bool on) = 0;

    virtual void tell(shot_notice kind, const QString& title, const QString& text) = 0;
    // The operator's answer: one of `answers`, or none when the question was closed.
    virtual shot_answer ask(const QString& title, const QString& text,
        std::initializer_list<shot_answer> answers, shot_answer default_answer)
        = 0;
};
