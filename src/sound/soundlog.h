// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace norvalis {

/// The sound player's log: "norvalis.sound", warnings only unless enabled.
Q_DECLARE_LOGGING_CATEGORY(lcSound)

} // namespace norvalis
