/*
 * Joins in the given order: the arguments "a b" and c become "a b" c, and an empty list gives an
 * empty text.
 */
#include "mainwin/command_line_join.h"

namespace pelimoor {

QString CommandLine_Join(const QStringList &arguments) {
    QStringList parts;
    parts.reserve(arguments.size());
    for (const QString &argument : arguments) {
        if (argument.contains(QLatin1Char(' ')))
            parts.append(QLatin1Char('"') + argument + QLatin1Char('"'));
        else
            parts.append(argument);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace pelimoor
