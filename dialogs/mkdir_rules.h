// The Make-folder dialog's rules on the new folder's name: which names are
// taken, which folder a name makes inside the output folder, and making it.
// Both separators, "\" and "/", count in either path syntax: "\" is the one
// the refusal message names, "/" separates on both platforms.
#pragma once

#include "engine/path_rules.h"

#include <QString>

namespace pelimoor {

// True when the name holds no separator, or only one as its last character
// (dropped when the path is built). The name is taken exactly as typed.
bool Name_Acceptable(const QString &name);

// The folder that the name makes directly inside genDir (the output folder
// after Path_Normalize): genDir, a separator unless genDir ends in one, and the
// name without its trailing separator. Empty, so that nothing is made, when
// genDir is empty (the output folder could not be resolved) or the name is
// "." or "..", which would name genDir itself or its parent. A name that is
// just a separator gives genDir itself, whose creation fails.
QString Mkdir_Target(const QString &genDir, const QString &name,
                     const PathSyntax &syntax = PathSyntax::native());

// Makes one folder level; its parent must exist. False when the path is empty,
// the folder or a file of that name exists, or the platform refuses it.
bool Mkdir_Make(const QString &path);

} // namespace pelimoor
