// The raw names an archive-wide charset decision weighs (name_detection.h),
// kept compact for readers that see every name before they extract: the
// names with a byte of 0x80 or more, and seven-bit names that hold an ESC
// (ISO-2022-JP), one after another in one buffer. A plain ASCII name adds
// nothing to the decision and is not kept.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace archcore {

class RawNames {
  public:
    RawNames() = default;
    // Every name of a list: readers that hold their names anyway pass it as it is.
    RawNames(const std::vector<std::string> &names) {
        for (const std::string &name : names)
            add(name);
    }

    RawNames(std::initializer_list<std::string_view> names) {
        for (std::string_view name : names)
            add(name);
    }

    // Whether the decision weighs name (and add() keeps it).
    static bool weighs(std::string_view name);
    void add(std::string_view name);

    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t i) const {
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }

  private:
    std::string bytes_;
    std::vector<size_t> ends_;
};

} // namespace archcore
