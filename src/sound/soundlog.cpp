// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/soundlog.h"

namespace norvalis {

Q_LOGGING_CATEGORY(lcSound, "norvalis.sound", QtWarningMsg)

} // namespace norvalis
