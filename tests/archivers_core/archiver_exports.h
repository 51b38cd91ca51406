// An archiver library of the build, loaded with dlopen from the folder of the
// test executable (bin/) as the program loads it, and its exports.
#pragma once

#include "archivers/include/archiver_api.h"

#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testutil {

inline std::filesystem::path binFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// One export at a time by name; throws when the file or the export is missing.
class Library {
  public:
    explicit Library(const std::string &file) {
        handle_ = dlopen((binFolder() / file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            throw std::runtime_error(std::string("cannot load ") + file + ": " + dlerror());
    }
    ~Library() { dlclose(handle_); }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    template <typename Fn> Fn get(const char *name) const {
        void *sym = dlsym(handle_, name);
        if (!sym)
            throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Fn>(sym);
    }

  private:
    void *handle_ = nullptr;
};

// The version, background, running, check and extract exports of an archiver
// library in bin/, looked up by their names; extract is of the form the
// library exports (with or without the owner window).
// loaded() is false when the file or an export is missing; error says which.
template <typename ExtractFn> struct ArchiverExports {
    ArchiverExports(const std::string &file, const char *versionName, const char *backgroundName,
                    const char *runningName, const char *checkName, const char *extractName) {
        handle = dlopen((binFolder() / file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = dlerror();
            return;
        }
        auto find = [this](const char *name) {
            void *sym = dlsym(handle, name);
            if (!sym && error.empty())
                error = std::string("missing export ") + name;
            return sym;
        };
        version = reinterpret_cast<ArchiverVersionFn>(find(versionName));
        background = reinterpret_cast<ArchiverBackgroundFn>(find(backgroundName));
        running = reinterpret_cast<ArchiverRunningFn>(find(runningName));
        check = reinterpret_cast<ArchiverCheckFn>(find(checkName));
        extract = reinterpret_cast<ExtractFn>(find(extractName));
    }
    ~ArchiverExports() {
        if (handle)
            dlclose(handle);
    }
    ArchiverExports(const ArchiverExports &) = delete;
    ArchiverExports &operator=(const ArchiverExports &) = delete;
    bool loaded() const { return error.empty(); }

    void *handle = nullptr;
    std::string error;
    ArchiverVersionFn version = nullptr;
    ArchiverBackgroundFn background = nullptr;
    ArchiverRunningFn running = nullptr;
    ArchiverCheckFn check = nullptr;
    ExtractFn extract = nullptr;
};

} // namespace testutil
