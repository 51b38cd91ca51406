/*
 * Passes the font fields through the dialog and back into the shared settings, which Font_Apply()
 * reads when it sets a form's font. The settings stay untouched until a difference is found.
 */
#include "dialogs/font_choice.h"

#include "controls/message_box.h"
#include "controls/twips.h"

namespace pelimoor {

const char *const kFontNextTimeMessage = "メインフォームのフォントは次回より変更します。";

FontValues FontChoice_Preset(const AppSettings &settings) {
    return {settings.fontName, double(settings.fontSize), settings.fontBold, settings.fontItalic};
}

bool FontChoice_Differs(const FontValues &chosen, const AppSettings &settings) {
    // The size is compared before rounding: with 8 stored, a chosen 8.5 counts as a change even
    // though storing it gives 8 again.
    return chosen.name != settings.fontName || float(chosen.size) != float(settings.fontSize) ||
           chosen.bold != settings.fontBold || chosen.italic != settings.fontItalic;
}

void FontChoice_Store(const FontValues &chosen, AppSettings &settings) {
    settings.fontName = chosen.name;
    settings.fontSize = int16_t(roundHalfEven(chosen.size));
    settings.fontBold = chosen.bold;
    settings.fontItalic = chosen.italic;
}

bool mnuFont_Choose(QWidget *parent, const std::function<void()> &unloadDialogs) {
    AppSettings &settings = appSettings();
    FontDialog cdlFont(parent);
    cdlFont.setValues(FontChoice_Preset(settings));
    cdlFont.ShowFont(); // a cancelled dialog still holds the preset values
    const FontValues chosen = cdlFont.values();
    if (!FontChoice_Differs(chosen, settings))
        return false;
    FontChoice_Store(chosen, settings);
    // The new values are already stored here, so a dialog loaded from now on sees them; an empty
    // callback skips the unloading.
    if (unloadDialogs)
        unloadDialogs();
    MsgBox_Ok(parent, QString::fromUtf8(kFontNextTimeMessage));
    return true;
}

} // namespace pelimoor
