// Reading and writing the window-geometry keys in their text forms.
#include "engine/window_geometry.h"

#include "engine/setting_text_forms.h"
#include "engine/settings_store.h"

#include <QHash>

namespace pelimoor {

float Geometry_Default(const QString &key) {
    using namespace GeometryKey;
    // Built once, on the first call, and shared by later ones.
    static const QHash<QString, float> defaults{
        {MainLeft, 100},    {MainTop, 100},    {MainWidth, 6400},    {MainHeight, 6400},
        {AboutLeft, 100},   {AboutTop, 100},   {OptionLeft, 100},    {OptionTop, 100},
        {DefaultLeft, 100}, {DefaultTop, 100}, {DefaultWidth, 5000}, {DefaultHeight, 5000},
        {MkdirLeft, 100},   {MkdirTop, 100},   {MkdirWidth, 4000},
    };
    return defaults.value(key, 0);
}

float Geometry_Read(const QString &key) {
    const float fallback = Geometry_Default(key);
    // The default serves twice: as text when the key is absent, and as a number when the stored
    // text does not convert. For Main_Width, both a missing key and "abc" give 6400.
    return textToSingle(Setting_ReadText(key, singleToText(fallback))).value_or(fallback);
}

bool Geometry_Write(const QString &key, float twips) {
    return Setting_WriteText(key, singleToText(twips));
}

int16_t WindowState_Read(int16_t current) {
    const std::optional<int16_t> state =
        textToInt16(Setting_ReadText(GeometryKey::MainWindowState, int16ToText(current)));
    // The value is tested for presence before it is dereferenced. Rounding comes before the range
    // test: "1.5" reads as 2 and is accepted, while "3" or "abc" leaves the current state.
    return state && *state >= 0 && *state <= 2 ? *state : current;
}

bool WindowState_Write(int16_t state) {
    // Stored as a plain integer text, the form WindowState_Read converts back.
    return Setting_WriteText(GeometryKey::MainWindowState, int16ToText(state));
}

} // namespace pelimoor
