// The window-geometry keys: each form reads its keys when it is loaded and
// writes them when it is unloaded. Positions and sizes in twips.
#pragma once

#include <QString>
#include <cstdint>

namespace pelimoor {

namespace GeometryKey {
inline const QString MainLeft = QStringLiteral("Main_Left");
inline const QString MainTop = QStringLiteral("Main_Top");
inline const QString MainWidth = QStringLiteral("Main_Width");
inline const QString MainHeight = QStringLiteral("Main_Height");
inline const QString AboutLeft = QStringLiteral("About_Left");
inline const QString AboutTop = QStringLiteral("About_Top");
inline const QString OptionLeft = QStringLiteral("Option_Left");
inline const QString OptionTop = QStringLiteral("Option_Top");
inline const QString DefaultLeft = QStringLiteral("Default_Left");
inline const QString DefaultTop = QStringLiteral("Default_Top");
inline const QString DefaultWidth = QStringLiteral("Default_Width");
inline const QString DefaultHeight = QStringLiteral("Default_Height");
inline const QString MkdirLeft = QStringLiteral("Mkdir_Left");
inline const QString MkdirTop = QStringLiteral("Mkdir_Top");
inline const QString MkdirWidth = QStringLiteral("Mkdir_Width");
inline const QString MainWindowState = QStringLiteral("Main_WindowState");
} // namespace GeometryKey

// The default of one of the fifteen position and size keys (100, 6400, 5000
// or 4000 twips); 0 for any other key.
float Geometry_Default(const QString &key);

// A position or size: the stored single, or the key's default when it is
// absent or does not convert.
float Geometry_Read(const QString &key);
// Writes a position or size; an integral value is stored without a point.
// False when the platform refused the write.
bool Geometry_Write(const QString &key, float twips);

// Main_WindowState: 0 normal, 1 minimised, 2 maximised. `current` (the window's
// state at the moment of reading) when absent or not one of the three.
int16_t WindowState_Read(int16_t current);
bool WindowState_Write(int16_t state);

} // namespace pelimoor
