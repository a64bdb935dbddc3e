#pragma once

#include <functional>

// The program's start, shared by the programs built from it. `prepare` runs once the
// application object exists and before the settings store is first read (the UI language), for
// a program that brings a settings store and profile of its own (the demonstration).
int tessaline_main(int argc, char** argv, const std::function<void()>& prepare = {});
