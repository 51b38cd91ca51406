// The real archiver libraries through QLibrary, bound at their first call.
#include "engine/archiver_qlibrary.h"

#include "archivers/include/archiver_api.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <array>

namespace pelimoor {

namespace {

class QLibraryArchiver : public ArchiverLibrary {
  public:
    QLibraryArchiver(ArchiverFamily family, const QString &folder)
        : family_(family), path_(QDir(folder).filePath(libraryFileName(family))) {}

    bool fileFound() override { return QFileInfo(path_).isFile(); }

    std::optional<uint16_t> getVersion() override {
        if (!bind())
            return std::nullopt;
        return version_();
    }
    std::optional<int32_t> setBackgroundMode(int32_t on) override {
        if (!bind())
            return std::nullopt;
        return background_(on);
    }
    std::optional<int32_t> getRunning() override {
        if (!bind())
            return std::nullopt;
        return running_();
    }
    std::optional<int32_t> checkArchive(const QByteArray &path, int32_t mode) override {
        if (!bind() || !check_)
            return std::nullopt;
        return check_(path.constData(), mode);
    }
    std::optional<int32_t> extract(const QByteArray &cmdLine, char *output, uint32_t size) override {
        if (!bind())
            return std::nullopt;
        if (extractNoOwner_)
            return extractNoOwner_(cmdLine.constData(), output, size);
        return extract_(0, cmdLine.constData(), output, size);
    }
    std::optional<int32_t> setProgress(ArchiverProgressCallback callback, void *context) override {
        if (!bind() || !progress_)
            return std::nullopt;
        return progress_(callback, context);
    }
    std::optional<int32_t> setPassphrase(ArchiverPassphraseCallback callback, void *context) override {
        if (!bind() || !passphrase_)
            return std::nullopt;
        return passphrase_(callback, context);
    }

  private:
    // Loads the library and resolves every export once; a failure is final.
    bool bind() {
        QMutexLocker lock(&mutex_);
        if (tried_)
            return bound_;
        tried_ = true;
        library_.setFileName(path_);
        if (!library_.load())
            return false;
        const FamilyNames &names = familyNames(family_);
        version_ = reinterpret_cast<ArchiverVersionFn>(library_.resolve(names.version));
        background_ = reinterpret_cast<ArchiverBackgroundFn>(library_.resolve(names.background));
        running_ = reinterpret_cast<ArchiverRunningFn>(library_.resolve(names.running));
        bool complete = version_ && background_ && running_;
        if (names.check) {
            check_ = reinterpret_cast<ArchiverCheckFn>(library_.resolve(names.check));
            complete = complete && check_;
        }
        if (names.extractHasOwner) {
            extract_ = reinterpret_cast<ArchiverExtractFn>(library_.resolve(names.extract));
            complete = complete && extract_;
        } else {
            extractNoOwner_ = reinterpret_cast<ArchiverExtractNoOwnerFn>(library_.resolve(names.extract));
            complete = complete && extractNoOwner_;
        }
        // Optional: a library without it extracts without reporting progress.
        if (names.progress)
            progress_ = reinterpret_cast<ArchiverSetProgressFn>(library_.resolve(names.progress));
        // Optional too: without it encrypted entries fail as always.
        if (names.passphrase)
            passphrase_ = reinterpret_cast<ArchiverSetPassphraseFn>(library_.resolve(names.passphrase));
        if (!complete) {
            progress_ = nullptr;
            passphrase_ = nullptr;
            library_.unload();
            return false;
        }
        bound_ = true;
        return true;
    }

    ArchiverFamily family_;
    QString path_;
    QLibrary library_;
    QMutex mutex_;
    bool tried_ = false;
    bool bound_ = false;
    ArchiverVersionFn version_ = nullptr;
    ArchiverBackgroundFn background_ = nullptr;
    ArchiverRunningFn running_ = nullptr;
    ArchiverCheckFn check_ = nullptr;
    ArchiverExtractFn extract_ = nullptr;
    ArchiverExtractNoOwnerFn extractNoOwner_ = nullptr;
    ArchiverSetProgressFn progress_ = nullptr;
    ArchiverSetPassphraseFn passphrase_ = nullptr;
};

} // namespace

struct QLibraryArchivers::Impl {
    std::array<std::unique_ptr<QLibraryArchiver>, kAllFamilies.size()> libraries;
};

QLibraryArchivers::QLibraryArchivers(const QString &folder) : impl_(std::make_unique<Impl>()) {
    for (ArchiverFamily family : kAllFamilies)
        impl_->libraries[static_cast<size_t>(family)] = std::make_unique<QLibraryArchiver>(family, folder);
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
QLibraryArchivers::~QLibraryArchivers() = default;

// The reference stays valid as long as this set exists, since the wrappers are created in the
// constructor and not replaced.
ArchiverLibrary &QLibraryArchivers::library(ArchiverFamily family) {
    return *impl_->libraries[static_cast<size_t>(family)];
}

} // namespace pelimoor
