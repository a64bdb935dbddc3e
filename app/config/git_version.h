#pragma once

#include <map>
#include <string>

// The source revisions this program was built from: the application's and those of the two
// libraries it is built with, as abbreviated commit ids ("unknown" for a build outside a git
// checkout).
class git_version {
public:
    git_version() = delete;

    // The application's revision.
    static std::string version();
    // Component name -> revision, ordered by name: "application", "ov_toolkit", "zbk".
    static std::map<std::string, std::string> versions();
    // One line "Component: <name>\tVersion: <revision>\n" per component, in map order.
    static std::string versions_formatted();

private:
    static const std::map<std::string, std::string> _versions;
};
