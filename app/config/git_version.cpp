#include "config/git_version.h"

#include "git_revisions.h"

const std::map<std::string, std::string> git_version::_versions = {
    { "application", TESSALINE_REVISION_APPLICATION },
    { "ov_toolkit", TESSALINE_REVISION_OV_TOOLKIT },
    { "zbk", TESSALINE_REVISION_ZBK },
};

std::string git_version::version()
{
    // Read from the build constant rather than the map, so that it is safe during static
    // initialisation of other units too.
    return TESSALINE_REVISION_APPLICATION;
}

std::map<std::string, std::string> git_version::versions()
{
    return _versions;
}

std::string git_version::versions_formatted()
{
    std::string text;
    for (const auto& [component, revision] : _versions)
        text += "Component: " + component + "\tVersion: " + revision + "\n";
    return text;
}
