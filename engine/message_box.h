// The one kind of message box the engine shows: modal, an OK button only, no
// icon, the caption kMessageBoxCaption. The caller decides how it is shown
// (a window, standard error, a record in tests).
#pragma once

#include <QString>

namespace pelimoor {

inline constexpr const char16_t *kMessageBoxCaption = u"Pelimoor";

class MessageBoxHost {
  public:
    virtual ~MessageBoxHost() = default;
    // Shows the text with an OK button and returns when it was dismissed.
    virtual void showOkMessage(const QString &text) = 0;
};

} // namespace pelimoor
