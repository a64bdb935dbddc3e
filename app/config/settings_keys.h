#pragma once

#include "ov/core/settings_key.h"

#include <QtCore/QString>

#include <vector>

// Every setting of the application, declared once with its default. Readers ask the settings
// store for an entry's key with the entry's default; nothing spells a key out.
namespace settings_keys {

using entry = ov::settings_key::entry;

// The nine entries of one camera role: "camera/" + role + "/" + name.
class camera_keys {
public:
    explicit camera_keys(const QString& role);

    entry manufacturer;
    entry model;
    entry serial;
    entry mode;
    entry enable_live_view_in_standby_scene;
    entry liveview_mode;
    entry liveview_window_geometry;
    entry liveview_window_rotation;
    entry liveview_window_overlays;

    std::vector<entry> entries() const;
};

// General.
extern const entry empty;
extern const entry debug_no_dm_autostart;
extern const entry debug_no_gphoto_scan;
extern const entry window_geometry;
extern const entry photos_in_manual_mode;
extern const entry exif_copyright;
extern const entry exif_write_user_comment;
extern const entry do_unsafe_cleanup;
extern const entry vin_check;
extern const entry turntable_settings;
extern const entry front_gui_preset; // with_sub_index(button)
extern const entry workspace_dir;
extern const entry dolmarin_preset; // with_index(regular preset)
extern const entry brush_files_detail; // with_index(detail preset)
extern const entry last_brush_file_dir;

// Post-processing.
extern const entry path_dolmarin;
extern const entry path_fendrake;
extern const entry path_360korvelle;
extern const entry run_kv_automatically;
extern const entry postprocessing_method;
extern const entry postprocessing_method_detail;
// What a value of the two entries above means. 1 is "Don't process"; 2 masking (Dolmarin) with
// two triggers, a picture and its mask under the camera's two light scenes; 3 chroma keying
// (Fendrake); 4 masking with a single trigger. Every rule about the methods is one of these.
//
// Every method but 1 removes the background with a tool.
bool removes_background(int postprocessing_method);
// One of the methods the settings offer whose tool removes the background (2, 3 or 4): the
// one that takes a brush and source pictures. A stored value may be anything; another one
// runs no tool.
bool runs_a_tool(int postprocessing_method);
// Masking (2, and 4 with a single trigger) takes a picture and its mask at every position, any
// other method one picture.
int pictures_per_position(int postprocessing_method);
// Masking with two triggers takes the two pictures of a position under the camera's two light
// scenes, one after the other.
bool takes_two_light_scenes(int postprocessing_method);
// A method that takes one light scene: which of the camera's two it is (0 the first, 1 the
// second). Masking with a single trigger takes its picture under the second scene.
int single_light_scene(int postprocessing_method);
extern const entry korvelle_vertical_layers;
extern const entry start_in_automatic_mode;
extern const entry send_originals_to_vql;
extern const entry send_extracted_originals_to_vql;
extern const entry send_details_to_vql;
extern const entry send_extracted_details_to_vql;
extern const entry send_interior_equirectangular_to_vql;
extern const entry send_videos_to_vql;

// Turntable and lights.
extern const entry return_to_position_when_done;
extern const entry return_position;
extern const entry positions_per_360_deg;
extern const entry pause_before_trigger;
extern const entry focus_duration;
extern const entry trigger_duration;
extern const entry pause_after_trigger;
extern const entry turntable_move_button_0;
extern const entry turntable_move_button_1;
extern const entry turntable_move_button_2;
extern const entry turntable_move_button_3;
extern const entry use_continuous_mode;
extern const entry invert_turntable_direction;
extern const entry light_scene; // with_index(scene)
extern const entry turntable_speed;
extern const entry turntable_vorbelin_connection_method;
extern const entry turntable_vorbelin_turntable_address;
extern const entry turntable_carousel_ip_address;
extern const entry turntable_carousel_speed_move_automatic;
extern const entry turntable_carousel_speed_move_manual;

// Uploads.
extern const entry upload_settings;
extern const entry upload_remove_old;
extern const entry upload_remove_old_after;
extern const entry upload_remove_with_low_disk_space;
extern const entry upload_remove_with_low_disk_space_limit;
extern const entry tarsken_api_env;
extern const entry tarsken_dealer_country;
extern const entry tarsken_dealer_id;
extern const entry amazon_s3_access_key;
extern const entry amazon_s3_secret_key;
extern const entry amazon_s3_region;
extern const entry amazon_s3_bucket;
extern const entry amazon_s3_delimiter;
extern const entry amazon_s3_sns_enabled;
extern const entry amazon_s3_sns_arn;
extern const entry amazon_s3_sns_message_template;
extern const entry amazon_s3_process; // with_suffix(part name)
extern const entry amazon_s3_prefix; // with_suffix(part name)
extern const entry amazon_s3_endpoint;
extern const entry amazon_s3_sns_endpoint;

// 360-degree camera, interior panoramas, settings packets.
extern const entry ricoh_theta_ip;
extern const entry ricoh_theta_username;
extern const entry ricoh_theta_password;
extern const entry ricoh_theta_use_manual_exposure;
extern const entry ricoh_theta_ev;
extern const entry ricoh_theta_shutter_speed;
extern const entry ricoh_theta_use_manual_white_balance;
extern const entry ricoh_theta_color_temperature;
extern const entry ricoh_theta_process_manually_taken_interior_panoramas;
extern const entry rotate_interior_panorama;
extern const entry rotate_interior_panorama_by;
extern const entry spb_loaded;
extern const entry spb_last_update_timestamp;

extern const camera_keys camera_360;
extern const camera_keys camera_details;
extern const camera_keys camera_details2;

// Video.
extern const entry video_show_controls;
extern const entry video_duration;
extern const entry video_turn_count;

extern const camera_keys camera_video;

// Every entry above in declaration order, the camera groups included.
std::vector<entry> all_entries();

// Where the vorbelin controller's discovery broadcast goes. A setting of the studio's network,
// edited in no dialog and carried by no preset; tests set the loopback broadcast address.
extern const entry vorbelin_discovery_broadcast_address;

// Keys whose values are secrets: they never go into the log, and into a preset only when the
// operator asked for it.
bool is_secret(const QString& key);

// Keys of the shot-parameters record handed to the crop-and-resize program.
namespace params {
extern const entry source_path;
extern const entry image_source;
extern const entry project;
extern const entry product_id;
extern const entry label;
extern const entry metadata;
} // namespace params

// The texts with which the product profile's fields are compared.
namespace profile {
extern const QString branding_vorbelin;
extern const QString branding_tarsken;
extern const QString branding_corvanta;
extern const QString branding_ov_photobox;
extern const QString branding_ryx;
extern const QString specialization_general;
extern const QString specialization_car;
extern const QString appdata_user;
extern const QString appdata_system;
extern const QString appdata_public_user;
} // namespace profile

// What a new preset holds; edited in the preset content selector.
namespace preset {
extern const entry store_exif;
extern const entry store_cleanup;
extern const entry store_vin;
extern const entry store_return_to_position;
extern const entry store_continuos_mode;
extern const entry store_photos_per_rotation;
extern const entry store_camera_trigger_times;
extern const entry store_manual_movement;
extern const entry store_speed;
extern const entry store_direction;
extern const entry store_vorbelin;
extern const entry store_brandmoor;
extern const entry store_workspace;
extern const entry store_brushes;
extern const entry store_ov_software;
extern const entry store_post_processing_settings;
extern const entry store_auto_kv;
extern const entry store_vql;
extern const entry store_light_scenes;
extern const entry store_tarsken_env;
extern const entry store_tarsken_country;
extern const entry store_cam_selection_and_connection;
extern const entry store_cam_settings_ricoh;
extern const entry store_cam_settings_360;
extern const entry store_cam_settings_details;
extern const entry store_cam_settings_details2;
extern const entry store_cam_liveview_overlays;
extern const entry store_manual_panoramas;
extern const entry store_panorama_view_angle;
extern const entry store_amazon_s3_data;
extern const entry video;

// The 31 flags in declaration order.
std::vector<entry> all_flags();
} // namespace preset

} // namespace settings_keys
