/*
 * Holds the shared list of kinds without a web spin; double_shot, shot_360 and manual are not in
 * it.
 */
#include "shooting/shot_type.h"

const QVector<shot_type> shot_types_wihout_kv { shot_type::none, shot_type::single };
