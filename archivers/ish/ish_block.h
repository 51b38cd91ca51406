// One block of an ish body: its data lines, the vertical check line and the
// diagonal check line, and the repair of up to two lost lines.
#pragma once

#include "archivers/ish/ish_variant.h"

#include <array>
#include <cstdint>

namespace ish {

class Block {
  public:
    // `dataLines` is E, the number of real data lines of this block (1..D).
    void reset(const VariantInfo &info, int dataLines);
    // Stores an accepted raw line (number 1..E, L or N). Later copies replace earlier ones.
    void put(const uint8_t *raw);
    bool has(int number) const { return present_[static_cast<size_t>(number)]; }
    int dataLines() const { return lines_; }

    // Fills in lost lines where the check lines allow it. False when the block
    // cannot be restored: three or more of its data lines and vertical line are
    // lost, or two are lost and so is the diagonal line.
    bool repair();
    // Number of lines that repair() restored.
    int repaired() const { return repaired_; }
    // Payload of data line `number` (1..E), D bytes.
    const uint8_t *payload(int number) const { return &cell_[static_cast<size_t>(number)][1]; }

  private:
    static constexpr int kMaxSide = kMaxRawLength - 2; // L of the widest variant

    void columnRepair(int row);
    void diagonalRepair(int a, int b);
    uint8_t columnSumExcept(int column, int row) const;

    int side_ = 0;  // L
    int lines_ = 0; // E
    int repaired_ = 0;
    // Rows 1..L of the check matrix, columns 0..L-1 (line number and payload).
    std::array<std::array<uint8_t, kMaxSide>, kMaxSide + 1> cell_{};
    std::array<uint8_t, kMaxSide> diagonal_{}; // payload of the diagonal line, Y[1..L-1]
    std::array<bool, kMaxRawLength + 1> present_{};
};

} // namespace ish
