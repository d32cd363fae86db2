// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/pulselibrary.h"

#include <QLibrary>

namespace norvalis {

std::optional<PulseLibrary> PulseLibrary::load(const QString &name, int version, QString *error)
{
    QLibrary library(name, version);
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return std::nullopt;
    }
    // Once complete, the table points into the library, which is never
    // unloaded: a QLibrary going out of scope leaves it loaded.
    PulseLibrary functions;
    QStringList missing;
#define NORVALIS_PULSE_RESOLVE(entry)                                                                                  \
    functions.entry = reinterpret_cast<decltype(functions.entry)>(library.resolve("pa_" #entry));                      \
    if (!functions.entry)                                                                                              \
        missing << QStringLiteral("pa_" #entry);
    NORVALIS_PULSE_FUNCTIONS(NORVALIS_PULSE_RESOLVE)
#undef NORVALIS_PULSE_RESOLVE
    if (!missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 lacks %2").arg(library.fileName(), missing.join(QStringLiteral(", ")));
        library.unload();
        return std::nullopt;
    }
    return functions;
}

} // namespace norvalis
