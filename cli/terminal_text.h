// Text from an archive or a library as pelimoor-batch writes it to a
// terminal: every control character (C0, DEL and C1) as "\xHH", so that no
// name can set the terminal's title, move the cursor, clear the screen or
// forge a line.
#pragma once

#include <QString>
#include <QStringView>

namespace pelimoor {

QString terminalText(QStringView text);

} // namespace pelimoor
