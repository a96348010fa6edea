// The connection panel's texts kept between runs in the user's settings file
// (QSettings in the standard place, named by setUpProgramIdentity()), and the
// path to the server chosen in the window. The password is never among them.
// Threads: the window's only.
#pragma once

#include "ConnectionToggle.h"
#include "LogonSettings.h"

#include <optional>

// Nothing when no complete set was saved, or the file cannot be read or holds
// something else than the four texts: the window then keeps its designed texts.
std::optional<PanelTexts> loadPanelTexts();

// Writes the four texts. Best effort: the texts are a convenience, so a file
// that cannot be written keeps what it held and the connection goes on.
void savePanelTexts(const PanelTexts &texts);

// The client library, the default, unless thin mode was saved.
ClientPath loadClientPath();
// Best effort, like the texts.
void saveClientPath(ClientPath path);
