// A scratch folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <cstdlib>

namespace testutil {

// The folder exists from construction to destruction, so a test that names files under path() must
// keep the object alive for as long as it uses them.
class ScratchDir {
  public:
    ScratchDir() {
        // mkdtemp overwrites the six X's in place with a unique suffix, so it needs a writable
        // string, and templ holds the real name afterwards.
        std::string templ = (std::filesystem::temp_directory_path() / "pmtest-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            std::abort();
        path_ = templ;
    }
    ~ScratchDir() {
        std::error_code ec;
        // Read-only copies would stop the removal: make everything writable.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink())
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Gives the bytes unchanged. A file that cannot be opened reads as an empty string, just like an
// empty file.
inline std::string readFile(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The parent folder must already exist.
inline void writeFile(const std::filesystem::path &p, const std::string &data) {
    std::ofstream out(p, std::ios::binary);
    out << data;
}

} // namespace testutil
