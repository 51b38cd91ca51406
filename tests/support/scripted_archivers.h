// A scripted archiver library set: each family plays back the answers it was
// given and records every call. Used wherever the real libraries cannot reach
// a case (busy library, disk full, a check that refuses, a library that cannot
// be bound).
#pragma once

#include "engine/archiver_library.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace pelimoor::testing {

class ScriptedLibrary : public ArchiverLibrary {
  public:
    // The script. nullopt: the call cannot be made.
    bool present = true;
    bool bindable = true; // false: every call cannot be made
    uint16_t version = 100;
    int32_t running = 0;
    std::optional<int32_t> checkResult = 1;
    std::optional<int32_t> extractResult = 0;
    QByteArray outputText; // written into the output area by the extraction call
    // Runs inside the extraction call with the command line, e.g. to write files.
    std::function<void(const QByteArray &cmdLine)> onExtract;

    // The record.
    QList<QByteArray> checkCalls; // archive paths
    QList<int32_t> checkModes;
    QList<QByteArray> extractCalls; // command lines
    QList<uint32_t> extractSizes;
    QByteArray lastOutputIn; // the output area as handed in
    QList<int32_t> backgroundCalls;
    int versionCalls = 0;
    int runningCalls = 0;
    // The progress callback registered now (null: none).
    ArchiverProgressCallback progressCallback = nullptr;
    void *progressContext = nullptr;

    explicit ScriptedLibrary(ArchiverFamily family, QStringList *journal)
        : family_(family), journal_(journal) {}

    bool fileFound() override;
    std::optional<uint16_t> getVersion() override;
    std::optional<int32_t> setBackgroundMode(int32_t on) override;
    std::optional<int32_t> getRunning() override;
    std::optional<int32_t> checkArchive(const QByteArray &path, int32_t mode) override;
    std::optional<int32_t> extract(const QByteArray &cmdLine, char *output, uint32_t size) override;
    std::optional<int32_t> setProgress(ArchiverProgressCallback callback, void *context) override;

  private:
    void note(const QString &what);
    ArchiverFamily family_;
    QStringList *journal_;
};

class ScriptedArchivers : public ArchiverLibraries {
  public:
    ScriptedArchivers();
    ScriptedLibrary &library(ArchiverFamily family) override {
        return *libraries_[static_cast<size_t>(family)];
    }
    ScriptedLibrary &lzh() { return library(ArchiverFamily::Lzh); }
    ScriptedLibrary &zip() { return library(ArchiverFamily::Zip); }
    ScriptedLibrary &ish() { return library(ArchiverFamily::Ish); }
    ScriptedLibrary &arj() { return library(ArchiverFamily::Arj); }
    ScriptedLibrary &tar() { return library(ArchiverFamily::Tar); }
    ScriptedLibrary &cab() { return library(ArchiverFamily::Cab); }
    ScriptedLibrary &sevenZip() { return library(ArchiverFamily::SevenZip); }
    ScriptedLibrary &rar() { return library(ArchiverFamily::Rar); }

    // Every check and extraction call of every family in order, as
    // "check LZH <path>" and "extract LZH <command line>".
    QStringList journal;

  private:
    std::array<std::unique_ptr<ScriptedLibrary>, kAllFamilies.size()> libraries_;
};

// A short family name for journals and test names: "LZH".
QString familyTag(ArchiverFamily family);

} // namespace pelimoor::testing
