// Reads archive paths from a command-line text and appends every usable one
// to a queue: tokens separated by spaces, double quotes around a path with
// spaces, an unterminated quote empties the whole queue. Each token is put in
// its on-disk spelling (Path_Normalize) and queued when it opens as a file.
// A relative token is taken relative to `folder` (the caller's current folder)
// first.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace pelimoor {

void CmdLine_Queue(const QString &text, QStringList &queue, const QString &folder = QDir::currentPath());

} // namespace pelimoor
