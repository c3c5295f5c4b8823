#pragma once

#include <string>

// Well-known folders of the user running the host.

namespace plexa::Paths {

// The folder where the library keeps files it can make again (extracted map bundles):
// $PLEXA_CACHE_DIR when set and not empty, else $XDG_CACHE_HOME/plexa when that is an
// absolute path, else $HOME/.cache/plexa, the home folder coming from the user database
// when HOME is unset. Trailing slashes are dropped.
//
// The environment is read on every call, and the folder, with any missing parents, is
// made when it does not exist yet; failing to make it is not reported (using the folder
// will then fail). Thread-safe, as long as no other thread changes the environment.
std::string userCachesDirectory();

// The folder of the user's settings, chosen and made the same way: $PLEXA_CONFIG_DIR,
// else $XDG_CONFIG_HOME/plexa, else $HOME/.config/plexa.
std::string userConfigDirectory();

} // namespace plexa::Paths
