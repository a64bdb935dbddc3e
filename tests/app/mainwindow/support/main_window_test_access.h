#pragma once

// Tests reach the main window's private members through this one friend instead of accessors
// the program itself would never use. Add a static accessor per member a test needs.
#include "mainwindow/main_window.h"

struct main_window_test_access {
};
