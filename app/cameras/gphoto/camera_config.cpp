/*
 * Reads and writes single named camera settings as libgphoto2 widgets, and builds typed access to
 * ISO, aperture, shutter speed, focus and power state on top. A read fetches a fresh widget and
 * lets a lambda copy the value out before the widget is freed; a write builds a new widget, fills
 * it and sends it. Both talk to the camera under the mutex, which is not recursive, so code
 * running under it must not call back into these methods. Failures travel as gphoto_exception up
 * to the config_get and config_set methods, which turn them into an empty, false or partial
 * result.
 */
#include "cameras/gphoto/camera.h"

#include "cameras/gphoto/camera_values.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/gphoto/gphoto_exception.h"

#include <memory>

namespace gphoto {

namespace {

// Frees a widget that a failing step left behind; check_result raised already.
struct widget_holder {
    CameraWidget* w = nullptr;
    ~widget_holder()
    {
        if (w)
            gp_widget_free(w);
    }
    void free_checked()
    {
        // The member is cleared before the call, because check_result may throw and the destructor
        // would then free the same widget a second time.
        CameraWidget* widget = w;
        w = nullptr;
        check_result("gp_widget_free(w)", gp_widget_free(widget));
    }
};

} // namespace

// Runs the reader on the widget while the mutex is held. Pointers the reader gets from the widget
// die with it, so it has to copy strings before it returns, and it must not call another method
// that takes the mutex, or the thread would block on itself.
template <typename Read> void camera::read_config_widget(const QString& widget_name, Read&& read)
{
    // Declared before the guard, so on an exception the mutex is released first and the widget
    // freed afterwards.
    widget_holder holder;
    std::lock_guard<std::mutex> guard(mutex);
    if (!cam)
        throw gphoto_exception("camera not open", GP_ERROR_CAMERA_ERROR);
    check_result("gp_camera_get_single_config(cam, name.toUtf8().constData(), &w, gphoto->context)",
        gp_camera_get_single_config(cam, widget_name.toUtf8().constData(), &holder.w, context()));
    CameraWidgetType w_type;
    check_result("gp_widget_get_type(w, &w_type)", gp_widget_get_type(holder.w, &w_type));
    read(holder.w);
    // The normal path frees here, so that a failing free is reported as an exception too; the
    // destructor then finds nothing left to do.
    holder.free_checked();
}

// Choices without an integer form are skipped with a warning, so a position in the result need not
// match the widget's own choice index. After an exception the caller gets the values gathered up
// to then, which may be none.
QList<int> camera::config_get_int_choices(const QString& widget_name)
{
    QList<int> result;
    try {
        read_config_widget(widget_name, [&](CameraWidget* w) {
            const int count = gp_widget_count_choices(w);
            // A negative count is an error code and raises here, before the loop could take it for
            // an empty list.
            check_result("gp_widget_count_choices", count);
            for (int i = 0; i < count; ++i) {
                const char* choice = nullptr;
                check_result(
                    "gp_widget_get_choice(w, i, &choice)", gp_widget_get_choice(w, i, &choice));
                const QString text = choice ? QString::fromUtf8(choice) : QString();
                const std::optional<int> value = camera_values::int_from_text(text);
                if (value) {
                    result.append(*value);
                } else {
                    qWarning("%s(%s): Failed to convert choice %d to integer value: '%s'",
                        "config_get_int_choices", qUtf8Printable(widget_name), i,
                        qUtf8Printable(text));
                }
            }
        });
    } catch (const gphoto_exception&) {
    }
    return result;
}

// Keeps the camera's order, which config_set_choice_at relies on when it picks by position. An
// exception ends the list early without a message, so an empty result can mean a failed read as
// well as a setting without choices.
QStringList camera::config_get_string_choices(const QString& widget_name)
{
    QStringList result;
    try {
        read_config_widget(widget_name, [&](CameraWidget* w) {
            const int count = gp_widget_count_choices(w);
            check_result("gp_widget_count_choices", count);
            for (int i = 0; i < count; ++i) {
                const char* choice = nullptr;
                check_result(
                    "gp_widget_get_choice(w, i, &choice)", gp_widget_get_choice(w, i, &choice));
                if (choice) {
                    result.append(QString::fromUtf8(choice));
                } else {
                    qWarning("%s(%s): Choice %d is null", "config_get_string_choices",
                        qUtf8Printable(widget_name), i);
                }
            }
        });
    } catch (const gphoto_exception&) {
    }
    return result;
}

// For settings whose value libgphoto2 holds as text, since the value is fetched as a string
// pointer and then parsed. A null value or unparsable text gives nullopt without a warning; only
// an exception is logged.
std::optional<int> camera::config_get_int_value(const QString& widget_name)
{
    std::optional<int> result;
    try {
        read_config_widget(widget_name, [&](CameraWidget* w) {
            const char* value = nullptr;
            check_result("gp_widget_get_value(w, &value)", gp_widget_get_value(w, &value));
            if (value)
                result = camera_values::int_from_text(QString::fromUtf8(value));
        });
    } catch (const gphoto_exception& error) {
        qWarning("%s: %s: Failed to get config value '%s': %s",
            "std::optional<int> gphoto::camera::config_get_int_value(const QString &)",
            qUtf8Printable(format_description(true)), qUtf8Printable(widget_name), error.what());
        // Also reached when the value was read but freeing the widget failed; the value is dropped
        // then.
        return std::nullopt;
    }
    return result;
}

std::optional<bool> camera::config_get_bool_value(const QString& widget_name)
{
    std::optional<bool> result;
    try {
        read_config_widget(widget_name, [&](CameraWidget* w) {
            // Toggle widgets store an int, so the variable must be one: libgphoto2 writes through
            // an untyped pointer and cannot check it.
            int value = 0;
            check_result("gp_widget_get_value(w, &value)", gp_widget_get_value(w, &value));
            // 1 gives true; 0 and negative values give false.
            result = value > 0;
        });
    } catch (const gphoto_exception& error) {
        qWarning("%s: %s: Failed to get config value '%s': %s",
            "std::optional<bool> gphoto::camera::config_get_bool_value(const QString &)",
            qUtf8Printable(format_description(true)), qUtf8Printable(widget_name), error.what());
        return std::nullopt;
    }
    return result;
}

std::optional<float> camera::config_get_float_value(const QString& widget_name)
{
    std::optional<float> result;
    try {
        read_config_widget(widget_name, [&](CameraWidget* w) {
            // Range widgets store a float, and the untyped pointer has to match that.
            float value = 0.0f;
            check_result("gp_widget_get_value(w, &value)", gp_widget_get_value(w, &value));
            result = value;
        });
    } catch (const gphoto_exception& error) {
        qWarning("%s: %s: Failed to get config value '%s': %s",
            "std::optional<float> gphoto::camera::config_get_float_value(const QString &)",
            qUtf8Printable(format_description(true)), qUtf8Printable(widget_name), error.what());
        return std::nullopt;
    }
    return result;
}

// The three outputs are written only once libgphoto2 has delivered the whole range. A false return
// does not prove them untouched, because freeing the widget can still fail after that, so callers
// have to go by the return value.
bool camera::config_get_range_data(const QString& widget_name, float& min, float& max, float& step)
{
    try {
        read_config_widget(widget_name, [&](CameraWidget* w) {
            float low = 0.0f, high = 0.0f, increment = 0.0f;
            check_result("gp_widget_get_range(w, &min, &max, &step)",
                gp_widget_get_range(w, &low, &high, &increment));
            min = low;
            max = high;
            step = increment;
        });
    } catch (const gphoto_exception&) {
        return false;
    }
    return true;
}

// Sends a widget the caller has built and still owns afterwards. It throws on failure, which
// leaves freeing to the caller's widget_holder. The mutex is held only for this step, not while
// the widget is being built.
void camera::write_config_widget(const QString& widget_name, CameraWidget* w)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!cam)
        throw gphoto_exception("camera not open", GP_ERROR_CAMERA_ERROR);
    check_result("gp_camera_set_single_config(cam, name.toUtf8().constData(), w, gphoto->context)",
        gp_camera_set_single_config(cam, widget_name.toUtf8().constData(), w, context()));
}

// The type decides how the value is stored, so it has to suit the camera's setting: ISO 400 on a
// radio widget is sent as the text "400", while a toggle receives the int itself. True means
// libgphoto2 accepted the value, not that the camera reports it back; config_set_choice checks
// that as well.
bool camera::config_set_int_value(const QString& widget_name, CameraWidgetType type, int value)
{
    try {
        widget_holder holder;
        check_result("gp_widget_new(type, name.toUtf8().constData(), &w)",
            gp_widget_new(type, widget_name.toUtf8().constData(), &holder.w));
        if (type == GP_WIDGET_TOGGLE || type == GP_WIDGET_DATE) {
            check_result("gp_widget_set_value(w, &value)", gp_widget_set_value(holder.w, &value));
        } else {
            // Text, radio and menu widgets hold their value as text.
            const QByteArray text = QByteArray::number(value);
            check_result("gp_widget_set_value(w, value.toUtf8().constData())",
                gp_widget_set_value(holder.w, text.constData()));
        }
        write_config_widget(widget_name, holder.w);
        // A failure here is reported as a failed set, although the value has already gone to the
        // camera.
        holder.free_checked();
    } catch (const gphoto_exception& error) {
        qCritical("%s: Failed to set '%s' to '%d': %s'", "config_set_int_value",
            qUtf8Printable(widget_name), value, error.what());
        return false;
    }
    return true;
}

// Stores the value as UTF-8 text, so it fits only the widget types that hold text. The text is not
// compared with the camera's choices.
bool camera::config_set_string_value(
    const QString& widget_name, CameraWidgetType type, const QString& value)
{
    try {
        widget_holder holder;
        check_result("gp_widget_new(type, name.toUtf8().constData(), &w)",
            gp_widget_new(type, widget_name.toUtf8().constData(), &holder.w));
        const QByteArray text = value.toUtf8();
        check_result("gp_widget_set_value(w, value.toUtf8().constData())",
            gp_widget_set_value(holder.w, text.constData()));
        write_config_widget(widget_name, holder.w);
        holder.free_checked();
    } catch (const gphoto_exception& error) {
        qCritical("%s: Failed to set '%s' to '%s': %s'", "config_set_string_value",
            qUtf8Printable(widget_name), qUtf8Printable(value), error.what());
        return false;
    }
    return true;
}

// Answers from a cached set of names, filled on the first successful listing and guarded by the
// same mutex as the camera. When the listing fails the answer is true: the setting may exist, and
// the caller's own access will show it.
bool camera::config_has_widget(const QString& widget_name)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!cam)
        return false;
    // Listed once: asking for a single missing setting makes libgphoto2 log an error each time,
    // and an open camera keeps its settings.
    if (!widget_names_listed) {
        CameraList* list = nullptr;
        // The cache stays unmarked on this path and after a failed listing, so the next call tries
        // again.
        if (gp_list_new(&list) < GP_OK)
            return true;
        const std::unique_ptr<CameraList, int (*)(CameraList*)> list_guard(list, &gp_list_unref);
        const int result = gp_camera_list_config(cam, list, context());
        // A driver that cannot list its settings is a lasting answer, not a passing failure: it is
        // cached as an empty set, and later lookups return false.
        if (result < GP_OK && result != GP_ERROR_NOT_SUPPORTED)
            return true;
        widget_names.clear();
        const int count = result < GP_OK ? 0 : gp_list_count(list);
        for (int i = 0; i < count; ++i) {
            const char* listed = nullptr;
            if (gp_list_get_name(list, i, &listed) >= GP_OK && listed)
                widget_names.insert(QString::fromUtf8(listed));
        }
        widget_names_listed = true;
    }
    return widget_names.contains(widget_name);
}

// Writes the choice and reads it back, because a driver can accept a text it does not know without
// reporting an error. The comparison is exact, so the choice has to be spelled as the camera
// spells it. The mutex is released between the two steps.
bool camera::config_set_choice(const QString& widget_name, const QString& choice)
{
    if (!config_set_string_value(widget_name, GP_WIDGET_RADIO, choice))
        return false;
    const std::optional<QString> reported = config_get_string_value(widget_name);
    if (reported && *reported == choice)
        return true;
    qCritical("%s: Failed to set '%s' to '%s': the camera reports '%s'", "config_set_choice",
        qUtf8Printable(widget_name), qUtf8Printable(choice),
        qUtf8Printable(reported.value_or(QStringLiteral("(unreadable)"))));
    return false;
}

// Turns a zero-based position into the camera's own text: with the choices "Internal RAM" and
// "Memory card", index 1 sets "Memory card". If the choices could not be read the list is empty,
// and no index passes the check.
bool camera::config_set_choice_at(const QString& widget_name, int index)
{
    const QStringList choices = config_get_string_choices(widget_name);
    if (index < 0 || index >= choices.size()) {
        qCritical("%s: Failed to set '%s' to choice %d: the camera offers [%s]",
            "config_set_choice_at", qUtf8Printable(widget_name), index,
            qUtf8Printable(choices.join(QStringLiteral(", "))));
        return false;
    }
    return config_set_choice(widget_name, choices.at(index));
}

QList<int> camera::get_isos()
{
    return config_get_int_choices(QStringLiteral("iso"));
}

// Returns -1 when the value cannot be read or is not a number.
int camera::get_iso()
{
    return config_get_int_value(QStringLiteral("iso")).value_or(-1);
}

// The result is not passed on; a failure shows only in the log.
void camera::set_iso(int iso)
{
    config_set_int_value(QStringLiteral("iso"), GP_WIDGET_RADIO, iso);
}

QStringList camera::get_whitebalance_modes()
{
    return config_get_string_choices(QStringLiteral("whitebalance"));
}

QString camera::get_whitebalance_mode()
{
    return config_get_string_value(QStringLiteral("whitebalance")).value_or(QString());
}

// Choices that do not parse as an f-number are left out silently, so positions can differ from the
// camera's list.
QList<float> camera::get_f_numbers()
{
    QList<float> result;
    for (const QString& choice : config_get_string_choices(QStringLiteral("f-number"))) {
        if (const std::optional<float> value = camera_values::f_number_from_text(choice))
            result.append(*value);
    }
    return result;
}

// An unreadable setting is replaced by a text that goes through the same parser, and a text the
// parser rejects ends as -1.
float camera::get_f_number()
{
    const QString text
        = config_get_string_value(QStringLiteral("f-number")).value_or(QStringLiteral("-1.0"));
    return camera_values::f_number_from_text(text).value_or(-1.0f);
}

void camera::set_f_number(float f_number)
{
    config_set_string_value(
        QStringLiteral("f-number"), GP_WIDGET_RADIO, camera_values::f_number_text(f_number));
}

QList<float> camera::get_shutter_speeds()
{
    QList<float> result;
    for (const QString& choice : config_get_string_choices(QStringLiteral("shutterspeed"))) {
        if (const std::optional<float> seconds = camera_values::shutter_speed_seconds(choice))
            result.append(*seconds);
    }
    return result;
}

// Seconds, or -1 when the camera's text is missing or has no length in seconds.
float camera::get_shutter_speed()
{
    return camera_values::shutter_speed_seconds(get_shutter_speed_text()).value_or(-1.0f);
}

// Hands out the camera's text unchanged, because start_liveview keeps it and stop_liveview writes
// the same text back, with no rounding through a float.
QString camera::get_shutter_speed_text()
{
    const QString text
        = config_get_string_value(QStringLiteral("shutterspeed")).value_or(QString());
    qDebug("%s: Raw value '%s'", "float gphoto::camera::get_shutter_speed()", qUtf8Printable(text));
    return text;
}

void camera::set_shutter_speed(float seconds)
{
    // Canon's driver takes only its own texts; the others read a time in their own way. The
    // camera's own choice for that time is right for all of them.
    QString text = camera_values::shutter_speed_choice(
        seconds, config_get_string_choices(QStringLiteral("shutterspeed")));
    // No choice fits, for example because the list could not be read, so the text is built from
    // the time in the form meant for the vendor.
    if (text.isEmpty())
        text = camera_values::shutter_speed_text(seconds, camera_values::vendor_of(manufacturer));
    config_set_string_value(QStringLiteral("shutterspeed"), GP_WIDGET_RADIO, text);
}

// Counts quarter turns: start_liveview multiplies the value by 90 for degrees and takes -1 as not
// available.
int camera::get_orientation()
{
    return camera_values::orientation_from_text(
        config_get_string_value(QStringLiteral("orientation")).value_or(QString()));
}

// The comparison ignores case, and a camera without a readable value counts as running on battery.
bool camera::is_on_ac_power()
{
    return config_get_string_value(QStringLiteral("acpower"))
               .value_or(QStringLiteral("Off"))
               .compare(QLatin1String("on"), Qt::CaseInsensitive)
        == 0;
}

QString camera::get_battery_level()
{
    return config_get_string_value(QStringLiteral("batterylevel")).value_or(QStringLiteral("?"));
}

QString camera::get_focus_mode()
{
    return config_get_string_value(QStringLiteral("focusmode")).value_or(QStringLiteral("Unknown"));
}

// Compares the exact text, case included; an unreadable mode arrives as "Unknown" and gives false.
bool camera::is_manual_focus()
{
    return get_focus_mode() == QLatin1String("Manual");
}

} // namespace gphoto
