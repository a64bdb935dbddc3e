/*
 * Builds the table of setting keys with their typed defaults, and answers the rules that depend on
 * those settings. Small helpers make the default variants, and a per-role constructor derives the
 * camera keys, so a key text is written once and is then reached through its constant. The
 * constants are built at program start; a static object in another source file must not read them
 * or call the list functions while it is being built, since the order between files is not fixed.
 * Key texts are what a settings store is searched by: changing one leaves the value stored under
 * the old text unread, and the default applies instead. A new setting needs its definition here,
 * its extern declaration, and a place in the matching list function if loops over that list are to
 * see it.
 */
#include "config/settings_keys.h"

// All constants live in this one translation unit, so they are built in the order written here.

namespace settings_keys {

namespace {

// The result is a variant of type QString, not an invalid variant, so code that looks at the type
// of a default sees text.
QVariant text()
{
    return QVariant(QString(QLatin1String("")));
}

// Taking a bool parameter fixes the variant's type. The same holds for the two number helpers
// below. The type matters to readers because QSettings hands back strings from an INI file but
// returns a default unchanged: a reader must convert with toBool() or toInt() rather than rely on
// the type it gets.
QVariant boolean(bool value)
{
    return QVariant(value);
}

QVariant integer(int value)
{
    return QVariant(value);
}

// Kept apart from integer() because QVariant has separate types for int and unsigned int. Swapping
// one helper for the other changes the type of the default even when the number stays the same.
QVariant unsigned_integer(unsigned int value)
{
    return QVariant(value);
}

// Role "details" and name "serial" give "camera/details/serial". The role becomes one path level,
// so it should hold no slash, and two groups with the same role would share their stored values.
QString camera_key(const QString& role, const char* name)
{
    return QStringLiteral("camera/") + role + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

// Each field gets its key from the role alone, so no initializer depends on another. A field added
// here must also go into entries(), otherwise all_entries() leaves it out without any error from
// the compiler.
camera_keys::camera_keys(const QString& role)
    : manufacturer(camera_key(role, "manufacturer"), text())
    , model(camera_key(role, "model"), text())
    , serial(camera_key(role, "serial"), text())
    , mode(camera_key(role, "mode"), unsigned_integer(1))
    , enable_live_view_in_standby_scene(
          camera_key(role, "enable_live_view_in_standby_scene"), boolean(false))
    , liveview_mode(camera_key(role, "liveview_mode"), unsigned_integer(1))
    , liveview_window_geometry(camera_key(role, "liveview_window_geometry"), text())
    , liveview_window_rotation(camera_key(role, "liveview_window_rotation"), integer(0))
    , liveview_window_overlays(camera_key(role, "liveview_window_overlays"), text())
{
}

// Returns copies in the order of the fields. Changing the returned vector does not touch the group
// itself.
std::vector<entry> camera_keys::entries() const
{
    return { manufacturer, model, serial, mode, enable_live_view_in_standby_scene, liveview_mode,
        liveview_window_geometry, liveview_window_rotation, liveview_window_overlays };
}

// This entry is also the first element of all_entries(), so a loop over that list meets it before
// the others.
const entry empty(QString(QLatin1String("")), text());
const entry debug_no_dm_autostart(QStringLiteral("debug/no_dm_autostart"), boolean(false));
const entry debug_no_gphoto_scan(QStringLiteral("debug/no_gphoto_scan"), boolean(false));
const entry window_geometry(QStringLiteral("window_geometry"), text());
const entry photos_in_manual_mode(QStringLiteral("photos_in_manual_mode"), integer(1));
const entry exif_copyright(QStringLiteral("exif_copyright"), text());
const entry exif_write_user_comment(QStringLiteral("exif_write_user_comment"), boolean(true));
const entry do_unsafe_cleanup(QStringLiteral("do_unsafe_cleanup"), boolean(false));
const entry vin_check(QStringLiteral("vin_check"), boolean(true));
const entry turntable_settings(QStringLiteral("turntable_settings"), text());
// Where the header notes an index, sub-index or suffix beside an entry, the constant holds the
// base key. all_entries() lists that base alone, so code that must cover the derived keys has to
// build them itself.
const entry front_gui_preset(QStringLiteral("front_gui_preset"), text());
const entry workspace_dir(QStringLiteral("workspace_dir"), text());
const entry dolmarin_preset(QStringLiteral("dolmarin_preset"), text());
const entry brush_files_detail(QStringLiteral("brush_files/detail"), text());
const entry last_brush_file_dir(QStringLiteral("last_brush_file_dir"), text());

const entry path_dolmarin(QStringLiteral("post_processing/path_dolmarin"), text());
const entry path_fendrake(QStringLiteral("post_processing/path_fendrake"), text());
const entry path_360korvelle(QStringLiteral("post_processing/path_360korvelle"), text());
const entry run_kv_automatically(
    QStringLiteral("post_processing/run_kv_automatically"), boolean(false));
// The method for the positions and the one for the details are stored separately and may differ.
// The rule functions below take a plain number, so the same functions serve both. With the default
// of 1, removes_background() and runs_a_tool() are false, pictures_per_position() is 1 and
// single_light_scene() is 0.
const entry postprocessing_method(QStringLiteral("post_processing/method"), integer(1));
const entry postprocessing_method_detail(
    QStringLiteral("post_processing/method_detail"), integer(1));

// In this function and the four after it the parameter hides the entry of the same name: inside
// them the name means the number passed in, not the setting. The test excludes 1 and nothing else,
// so an unknown value such as 7 also gives true.
bool removes_background(int postprocessing_method)
{
    return postprocessing_method != 1;
}

// Narrower than removes_background(): for 7 that function gives true and this one false, for 3
// both give true. Code about to start a tool needs this test, because a stored value can lie
// outside the range. A new method with a tool numbered 5 would need the upper bound raised.
bool runs_a_tool(int postprocessing_method)
{
    return postprocessing_method >= 2 && postprocessing_method <= 4;
}

// The || binds tighter than the ?:, so both comparisons together choose between 2 and 1. With 24
// positions, methods 2 and 4 come to 48 pictures and method 3 to 24.
int pictures_per_position(int postprocessing_method)
{
    return postprocessing_method == 2 || postprocessing_method == 4 ? 2 : 1;
}

// Not the same question as whether a position has two pictures: method 4 has two pictures as well,
// yet gives false here, since a single trigger uses one scene.
bool takes_two_light_scenes(int postprocessing_method)
{
    return postprocessing_method == 2;
}

// The result is a zero-based index. Ask takes_two_light_scenes() first: for method 2 this function
// returns 0, which names just one of the two scenes that method needs.
int single_light_scene(int postprocessing_method)
{
    return postprocessing_method == 4 ? 1 : 0;
}

const entry korvelle_vertical_layers(
    QStringLiteral("post_processing/korvelle_vertical_layers"), integer(1));
const entry start_in_automatic_mode(
    QStringLiteral("post_processing/start_in_automatic_mode"), boolean(false));
const entry send_originals_to_vql(
    QStringLiteral("post_processing/send_originals_to_vql"), boolean(false));
const entry send_extracted_originals_to_vql(
    QStringLiteral("post_processing/send_extracted_originals_to_vql"), boolean(false));
const entry send_details_to_vql(
    QStringLiteral("post_processing/send_details_to_vql"), boolean(false));
const entry send_extracted_details_to_vql(
    QStringLiteral("post_processing/send_extracted_details_to_vql"), boolean(false));
const entry send_interior_equirectangular_to_vql(
    QStringLiteral("post_processing/send_interior_equirectangular_to_vql"), boolean(false));
const entry send_videos_to_vql(
    QStringLiteral("post_processing/send_videos_to_vql"), boolean(false));

// Keys without a slash belong to the root of the store, which an INI file shows as its General
// section. Moving one into a group would make it a different key.
const entry return_to_position_when_done(
    QStringLiteral("return_to_position_when_done"), boolean(true));
const entry return_position(QStringLiteral("return_position"), integer(0));
const entry positions_per_360_deg(QStringLiteral("positions_per_360_deg"), integer(24));
const entry pause_before_trigger(QStringLiteral("pause_before_trigger"), integer(0));
const entry focus_duration(QStringLiteral("focus_duration"), integer(20));
const entry trigger_duration(QStringLiteral("trigger_duration"), integer(250));
const entry pause_after_trigger(QStringLiteral("pause_after_trigger"), integer(10));
// The four button values are signed, and the defaults mirror each other: -10 and -1 against 1 and
// 10. A reader must convert them as signed numbers to keep the minus.
const entry turntable_move_button_0(QStringLiteral("turntable_move/button_0"), integer(-10));
const entry turntable_move_button_1(QStringLiteral("turntable_move/button_1"), integer(-1));
const entry turntable_move_button_2(QStringLiteral("turntable_move/button_2"), integer(1));
const entry turntable_move_button_3(QStringLiteral("turntable_move/button_3"), integer(10));
const entry use_continuous_mode(QStringLiteral("use_continuous_mode"), boolean(false));
const entry invert_turntable_direction(
    QStringLiteral("invert_turntable_direction"), boolean(false));
const entry light_scene(QStringLiteral("light_scene"), text());
const entry turntable_speed(QStringLiteral("turntable_speed"), integer(100));
const entry turntable_vorbelin_connection_method(
    QStringLiteral("turntable_vorbelin/connection_method"), unsigned_integer(1));
const entry turntable_vorbelin_turntable_address(
    QStringLiteral("turntable_vorbelin/turntable_address"), text());
const entry turntable_carousel_ip_address(QStringLiteral("turntable_carousel/ip_address"), text());
const entry turntable_carousel_speed_move_automatic(
    QStringLiteral("turntable_carousel/speed_move_automatic"), integer(50));
const entry turntable_carousel_speed_move_manual(
    QStringLiteral("turntable_carousel/speed_move_manual"), integer(50));

// Keys are full paths from the root of the store. With beginGroup("upload") active, QSettings
// would look this one up as "upload/upload/settings" and miss the stored value, so read the
// entries with no group open.
const entry upload_settings(QStringLiteral("upload/settings"), text());
const entry upload_remove_old(QStringLiteral("upload/remove_old"), boolean(false));
const entry upload_remove_old_after(QStringLiteral("upload/remove_old_after"), integer(10080));
const entry upload_remove_with_low_disk_space(
    QStringLiteral("upload/remove_with_low_disk_space"), boolean(false));
// The one default of type float. It is built directly because the helpers above cover text,
// booleans and whole numbers.
const entry upload_remove_with_low_disk_space_limit(
    QStringLiteral("upload/remove_with_low_disk_space_limit"), QVariant(10.0f));
const entry tarsken_api_env(QStringLiteral("upload/tarsken_s3/api_env"), unsigned_integer(1));
const entry tarsken_dealer_country(QStringLiteral("upload/tarsken_s3/dealer_country"), text());
const entry tarsken_dealer_id(QStringLiteral("upload/tarsken_s3/dealer_id"), text());
const entry amazon_s3_access_key(QStringLiteral("upload/amazon_s3/access_key"), text());
const entry amazon_s3_secret_key(QStringLiteral("upload/amazon_s3/secret_key"), text());
const entry amazon_s3_region(QStringLiteral("upload/amazon_s3/region"), text());
const entry amazon_s3_bucket(QStringLiteral("upload/amazon_s3/bucket"), text());
const entry amazon_s3_delimiter(QStringLiteral("upload/amazon_s3/delimiter"), text());
// The default is text, unlike that of amazon_s3_process, which is a boolean.
const entry amazon_s3_sns_enabled(QStringLiteral("upload/amazon_s3/sns_enabled"), text());
const entry amazon_s3_sns_arn(QStringLiteral("upload/amazon_s3/sns_arn"), text());
const entry amazon_s3_sns_message_template(
    QStringLiteral("upload/amazon_s3/sns_message_template"), text());
const entry amazon_s3_process(QStringLiteral("upload/amazon_s3/process"), boolean(false));
const entry amazon_s3_prefix(QStringLiteral("upload/amazon_s3/prefix"), text());
// An S3-compatible store or a test peer in place of Amazon's endpoints; empty means Amazon's.
// A maintenance setting: not edited in the dialog, not in presets, not among all_entries().
const entry amazon_s3_endpoint(QStringLiteral("upload/amazon_s3/endpoint"), text());
// Like the endpoint before it, this one is absent from all_entries(), so a loop over that list
// neither reads nor writes it.
const entry amazon_s3_sns_endpoint(QStringLiteral("upload/amazon_s3/sns_endpoint"), text());

const entry ricoh_theta_ip(QStringLiteral("ricoh_theta/ip"), text());
const entry ricoh_theta_username(QStringLiteral("ricoh_theta/username"), text());
// Its key is one of the two that is_secret() compares in full. Since it is also in all_entries(),
// code that logs or exports that list has to ask is_secret() for each key.
const entry ricoh_theta_password(QStringLiteral("ricoh_theta/password"), text());
const entry ricoh_theta_use_manual_exposure(
    QStringLiteral("ricoh_theta/use_manual_exposure"), boolean(false));
const entry ricoh_theta_ev(QStringLiteral("ricoh_theta/ev"), integer(0));
const entry ricoh_theta_shutter_speed(QStringLiteral("ricoh_theta/shutter_speed"), integer(44));
const entry ricoh_theta_use_manual_white_balance(
    QStringLiteral("ricoh_theta/use_manual_white_balance"), boolean(false));
const entry ricoh_theta_color_temperature(
    QStringLiteral("ricoh_theta/color_temperature"), integer(45));
const entry ricoh_theta_process_manually_taken_interior_panoramas(
    QStringLiteral("ricoh_theta/process_manually_taken_interior_panoramas"), boolean(false));
const entry rotate_interior_panorama(QStringLiteral("rotate_interior_panorama"), boolean(false));
const entry rotate_interior_panorama_by(
    QStringLiteral("rotate_interior_panorama_by"), integer(180));
const entry spb_loaded(QStringLiteral("spb_loaded"), boolean(false));
const entry spb_last_update_timestamp(QStringLiteral("spb_last_update_timestamp"), text());

// The role text becomes part of the nine stored keys, for example "camera/360/manufacturer".
// Renaming a role therefore disconnects all nine stored values of that camera.
const camera_keys camera_360(QStringLiteral("360"));
const camera_keys camera_details(QStringLiteral("details"));
const camera_keys camera_details2(QStringLiteral("details2"));

const entry video_show_controls(QStringLiteral("video/show_controls"), boolean(true));
const entry video_duration(QStringLiteral("video/duration"), integer(10));
const entry video_turn_count(QStringLiteral("video/turn_count"), integer(1));

// Its keys start with "camera/video/", so they do not meet the "video/" keys just above.
const camera_keys camera_video(QStringLiteral("video"));

// The default is the limited broadcast address, which reaches the local network segment and is not
// forwarded by routers. The entry stays out of all_entries(), which keeps it away from code that
// walks that list.
const entry vorbelin_discovery_broadcast_address(
    QStringLiteral("turntable_vorbelin/discovery_broadcast_address"),
    QVariant(QStringLiteral("255.255.255.255")));

// Builds a new vector of copies on each call, so a caller that needs it repeatedly should keep the
// result. It holds 119 entries: 80 from the first list, 27 from three camera groups, 3 for video
// and 9 from the video camera. The list is kept by hand, so a new entry is absent until it is
// added here. Secret entries are included.
std::vector<entry> all_entries()
{
    std::vector<entry> list { empty, debug_no_dm_autostart, debug_no_gphoto_scan, window_geometry,
        photos_in_manual_mode, exif_copyright, exif_write_user_comment, do_unsafe_cleanup,
        vin_check, turntable_settings, front_gui_preset, workspace_dir, dolmarin_preset,
        brush_files_detail, last_brush_file_dir, path_dolmarin, path_fendrake, path_360korvelle,
        run_kv_automatically, postprocessing_method, postprocessing_method_detail,
        korvelle_vertical_layers, start_in_automatic_mode, send_originals_to_vql,
        send_extracted_originals_to_vql, send_details_to_vql, send_extracted_details_to_vql,
        send_interior_equirectangular_to_vql, send_videos_to_vql, return_to_position_when_done,
        return_position, positions_per_360_deg, pause_before_trigger, focus_duration,
        trigger_duration, pause_after_trigger, turntable_move_button_0, turntable_move_button_1,
        turntable_move_button_2, turntable_move_button_3, use_continuous_mode,
        invert_turntable_direction, light_scene, turntable_speed,
        turntable_vorbelin_connection_method, turntable_vorbelin_turntable_address,
        turntable_carousel_ip_address, turntable_carousel_speed_move_automatic,
        turntable_carousel_speed_move_manual, upload_settings, upload_remove_old,
        upload_remove_old_after, upload_remove_with_low_disk_space,
        upload_remove_with_low_disk_space_limit, tarsken_api_env, tarsken_dealer_country,
        tarsken_dealer_id, amazon_s3_access_key, amazon_s3_secret_key, amazon_s3_region,
        amazon_s3_bucket, amazon_s3_delimiter, amazon_s3_sns_enabled, amazon_s3_sns_arn,
        amazon_s3_sns_message_template, amazon_s3_process, amazon_s3_prefix, ricoh_theta_ip,
        ricoh_theta_username, ricoh_theta_password, ricoh_theta_use_manual_exposure, ricoh_theta_ev,
        ricoh_theta_shutter_speed, ricoh_theta_use_manual_white_balance,
        ricoh_theta_color_temperature, ricoh_theta_process_manually_taken_interior_panoramas,
        rotate_interior_panorama, rotate_interior_panorama_by, spb_loaded,
        spb_last_update_timestamp };
    // The loop goes over pointers, so the groups themselves are not copied. Their place between
    // the single entries and the video ones keeps the list in declaration order.
    for (const camera_keys* group : { &camera_360, &camera_details, &camera_details2 }) {
        for (const entry& e : group->entries())
            list.push_back(e);
    }
    list.push_back(video_show_controls);
    list.push_back(video_duration);
    list.push_back(video_turn_count);
    for (const entry& e : camera_video.entries())
        list.push_back(e);
    return list;
}

// Works on the key alone and never looks at the value. Callers pass the full key as stored.
bool is_secret(const QString& key)
{
    // Both keys would also pass the word test below as they are now. The direct comparison keeps
    // them secret even if their key texts are changed to ones without those words.
    if (key == amazon_s3_secret_key.key || key == ricoh_theta_password.key)
        return true;
    // Section -1 is the part after the last slash, or the whole key when it has none. Lowering the
    // case makes "Camera/Password" match too. Only this last part counts: "password/hint" is not
    // secret, since "hint" holds neither word.
    const QString name = key.section(QLatin1Char('/'), -1).toLower();
    return name.contains(QLatin1String("password")) || name.contains(QLatin1String("secret"));
}

namespace params {
// These keys belong to a separate record and are not in all_entries(). They carry no group prefix,
// so writing them into the application's own settings would put them at its root.
const entry source_path(QStringLiteral("source_path"), text());
const entry image_source(QStringLiteral("image_source"), integer(0));
const entry project(QStringLiteral("project"), text());
const entry product_id(QStringLiteral("product_id"), text());
const entry label(QStringLiteral("label"), text());
const entry metadata(QStringLiteral("metadata"), text());
} // namespace params

namespace profile {
// Plain texts, not setting entries: they have no default. Comparing QStrings with == is
// case-sensitive, so a profile must spell its values exactly like this, "car" and not "Car".
const QString branding_vorbelin(QStringLiteral("vorbelin"));
const QString branding_tarsken(QStringLiteral("tarsken"));
const QString branding_corvanta(QStringLiteral("corvanta"));
const QString branding_ov_photobox(QStringLiteral("ov_photobox"));
const QString branding_ryx(QStringLiteral("ryx"));
const QString specialization_general(QStringLiteral("general"));
const QString specialization_car(QStringLiteral("car"));
const QString appdata_user(QStringLiteral("user"));
const QString appdata_system(QStringLiteral("system"));
const QString appdata_public_user(QStringLiteral("public_user"));
} // namespace profile

namespace preset {
// The flags are settings themselves, with keys under "preset/". A flag with no stored value starts
// ticked, apart from the S3 one further down. They are kept out of all_entries() and listed in
// all_flags().
const entry store_exif(QStringLiteral("preset/store_exif"), boolean(true));
const entry store_cleanup(QStringLiteral("preset/store_cleanup"), boolean(true));
const entry store_vin(QStringLiteral("preset/store_vin"), boolean(true));
const entry store_return_to_position(
    QStringLiteral("preset/store_return_to_position"), boolean(true));
const entry store_continuos_mode(QStringLiteral("preset/store_continuos_mode"), boolean(true));
const entry store_photos_per_rotation(
    QStringLiteral("preset/store_photos_per_rotation"), boolean(true));
const entry store_camera_trigger_times(
    QStringLiteral("preset/store_camera_trigger_times"), boolean(true));
const entry store_manual_movement(QStringLiteral("preset/store_manual_movement"), boolean(true));
const entry store_speed(QStringLiteral("preset/store_speed"), boolean(true));
const entry store_direction(QStringLiteral("preset/store_direction"), boolean(true));
const entry store_vorbelin(QStringLiteral("preset/store_vorbelin"), boolean(true));
const entry store_brandmoor(QStringLiteral("preset/store_brandmoor"), boolean(true));
const entry store_workspace(QStringLiteral("preset/store_workspace"), boolean(true));
const entry store_brushes(QStringLiteral("preset/store_brushes"), boolean(true));
const entry store_ov_software(QStringLiteral("preset/store_ov_software"), boolean(true));
const entry store_post_processing_settings(
    QStringLiteral("preset/store_post_processing_settings"), boolean(true));
const entry store_auto_kv(QStringLiteral("preset/store_auto_kv"), boolean(true));
const entry store_vql(QStringLiteral("preset/store_vql"), boolean(true));
const entry store_light_scenes(QStringLiteral("preset/store_light_scenes"), boolean(true));
const entry store_tarsken_env(QStringLiteral("preset/store_tarsken_env"), boolean(true));
const entry store_tarsken_country(QStringLiteral("preset/store_tarsken_country"), boolean(true));
const entry store_cam_selection_and_connection(
    QStringLiteral("preset/store_cam_selection_and_connection"), boolean(true));
const entry store_cam_settings_ricoh(
    QStringLiteral("preset/store_cam_settings_ricoh"), boolean(true));
const entry store_cam_settings_360(QStringLiteral("preset/store_cam_settings_360"), boolean(true));
const entry store_cam_settings_details(
    QStringLiteral("preset/store_cam_settings_details"), boolean(true));
const entry store_cam_settings_details2(
    QStringLiteral("preset/store_cam_settings_details2"), boolean(true));
const entry store_cam_liveview_overlays(
    QStringLiteral("preset/store_cam_liveview_overlays"), boolean(true));
const entry store_manual_panoramas(QStringLiteral("preset/store_manual_panoramas"), boolean(true));
const entry store_panorama_view_angle(
    QStringLiteral("preset/store_panorama_view_angle"), boolean(true));
// The S3 record carries the secret key: it goes into a preset only after the operator has
// ticked its box, never by default.
const entry store_amazon_s3_data(QStringLiteral("preset/store_amazon_s3_data"), boolean(false));
const entry video(QStringLiteral("preset/video"), boolean(true));

// Returns copies of the entries, which hold the defaults and not the operator's current choices;
// those have to be read from the store by key. A flag added above must be added here as well, and
// the count in the header adjusted.
std::vector<entry> all_flags()
{
    return { store_exif, store_cleanup, store_vin, store_return_to_position, store_continuos_mode,
        store_photos_per_rotation, store_camera_trigger_times, store_manual_movement, store_speed,
        store_direction, store_vorbelin, store_brandmoor, store_workspace, store_brushes,
        store_ov_software, store_post_processing_settings, store_auto_kv, store_vql,
        store_light_scenes, store_tarsken_env, store_tarsken_country,
        store_cam_selection_and_connection, store_cam_settings_ricoh, store_cam_settings_360,
        store_cam_settings_details, store_cam_settings_details2, store_cam_liveview_overlays,
        store_manual_panoramas, store_panorama_view_angle, store_amazon_s3_data, video };
}
} // namespace preset

} // namespace settings_keys
