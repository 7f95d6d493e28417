// A game folder the user cannot write to (an installed game, a read-only
// medium) keeps what the game writes in a folder of the user's own: writes
// under the game folder go there, and reads of a name look there first, so
// the game saves and loads as a copied one would.
#pragma once

#include <string>

namespace tv {

// The user's folder for the game at `gameRoot` (a host path):
// $XDG_DATA_HOME (else ~/.local/share) + "/tamvero/games/" + the game
// folder's full path with "%" and "/" escaped. Empty when no home is known.
std::string UserFolderForGame(const std::string& gameRoot);

// Turns the overlay on when `gameRoot` cannot be written to; true when on.
bool EnableWriteOverlayIfReadOnly(const std::string& gameRoot);
// Explicitly on (`userRoot` non-empty) or off.
void SetWriteOverlay(const std::string& gameRoot, const std::string& userRoot);

// Where a write to `hostPath` goes; its folders are made in the user's
// folder. `hostPath` itself when the overlay is off or the path lies outside
// the game folder.
std::string OverlayWritePath(const std::string& hostPath);
// The user's copy of `hostPath` when it exists, else `hostPath`.
std::string OverlayReadPath(const std::string& hostPath);

}  // namespace tv
