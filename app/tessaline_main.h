#pragma once

#include <functional>

class MainWindow;

// The program's start, shared by the programs built from it. `prepare` runs once the
// application object exists and before the settings store is first read (the UI language), and
// `started` once the main window is built, before it shows: for a program that brings a settings
// store, a profile and peers of its own (the demonstration).
int tessaline_main(int argc, char** argv, const std::function<void()>& prepare = {},
    const std::function<void(MainWindow&)>& started = {});
