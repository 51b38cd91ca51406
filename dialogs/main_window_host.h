// What the dialogs may call on the main window. The main window implements it
// and hands it to every dialog it owns, so that dialogs/ never includes
// mainwin/ (in the same way the engine reaches its caller through
// ExtractHost).
#pragma once

#include <QString>

namespace pelimoor {

class MainWindowHost {
  public:
    virtual ~MainWindowHost() = default;

    // Rebuilds the file list's pattern from the family flags of AppSettings.
    virtual void Pattern_Make() = 0;
    // Deselects every file, empties the archive queue and the execution log,
    // updates the run buttons.
    virtual void Clear_Cbx() = 0;
    // Refreshes the two folder lists and the file list.
    virtual void Path_Check() = 0;
    // The path of the output folder list (dlbDirOut) as the list reports it.
    virtual QString dirOutPath() const = 0;
    // Opens a folder in the output folder list; the pane's own change handling
    // runs. False when the folder cannot be opened (the list stays).
    virtual bool setDirOutPath(const QString &path) = 0;
};

} // namespace pelimoor
