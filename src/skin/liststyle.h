// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace norvalis {

/// Makes the application's style the program's own: the style the
/// application has, except that a drop-down list opens as a list of at most
/// its maximum count of visible rows that scrolls. (The Fusion style opens
/// one over its whole length, up to the full screen height, and ignores the
/// limit.) Call after the application object exists and before the settings
/// panel is made; the panel's lists rely on it.
void useScrollingListStyle();

} // namespace norvalis
