/*
 * Collects the raw lines of one block in a check matrix and restores lost lines from byte sums
 * taken modulo 256. In an intact block each payload column adds up to zero over rows 1..L, and
 * each diagonal adds up to zero together with its check byte. A caller resets the block, puts its
 * lines, calls repair() and then reads the payloads. One lost line needs only the column sums; two
 * also need the diagonals.
 */
#include "archivers/ish/ish_block.h"

#include <cstring>

namespace ish {

void Block::reset(const VariantInfo &info, int dataLines) {
    side_ = info.verticalLine();
    lines_ = dataLines;
    repaired_ = 0;
    // Rows 1..E still hold bytes of the previous block until they are put or repaired, so only
    // present_ tells whether they count.
    present_.fill(false);
    // Rows past E are virtual lines: their number and zero payload.
    for (int r = dataLines + 1; r < side_; ++r) {
        cell_[static_cast<size_t>(r)].fill(0);
        cell_[static_cast<size_t>(r)][0] = static_cast<uint8_t>(r);
    }
}

void Block::put(const uint8_t *raw) {
    const int number = raw[0];
    present_[static_cast<size_t>(number)] = true;
    if (number == side_ + 2)
        std::memcpy(diagonal_.data(), raw + 1, static_cast<size_t>(side_ - 1));
    else
        std::memcpy(cell_[static_cast<size_t>(number)].data(), raw, static_cast<size_t>(side_));
}

uint8_t Block::columnSumExcept(int column, int row) const {
    unsigned sum = 0;
    for (int r = 1; r <= side_; ++r)
        if (r != row)
            sum += cell_[static_cast<size_t>(r)][static_cast<size_t>(column)];
    return static_cast<uint8_t>(sum);
}

void Block::columnRepair(int row) {
    auto &line = cell_[static_cast<size_t>(row)];
    line[0] = static_cast<uint8_t>(row);
    // The missing byte is what brings the column to zero: if the other rows add up to 300, which
    // is 44 modulo 256, it is 212.
    for (int c = 1; c < side_; ++c)
        line[static_cast<size_t>(c)] = static_cast<uint8_t>(-columnSumExcept(c, row));
}

void Block::diagonalRepair(int a, int b) {
    const int L = side_;
    cell_[static_cast<size_t>(a)][0] = static_cast<uint8_t>(a);
    cell_[static_cast<size_t>(b)][0] = static_cast<uint8_t>(b);
    // The sum of the last diagonal is not sent; every cell of the matrix adds up
    // to the sum of the line numbers 1..L.
    unsigned ySum = 0;
    for (int k = 0; k < L - 1; ++k)
        ySum += diagonal_[static_cast<size_t>(k)];
    const uint8_t hidden = static_cast<uint8_t>(-(L * (L + 1) / 2) - static_cast<int>(ySum));
    auto diagonalCheck = [&](int t) { return t == L - 1 ? hidden : diagonal_[static_cast<size_t>(t)]; };

    // Column 0 of row a is known, so the walk starts there. Diagonal t through (a, x) has one
    // unknown, cell (b, c); column c then yields cell (a, c), from which the next step starts.
    // With L = 5, a = 1 and b = 3 the columns come as 2, 4, 1, 3. All columns are reached only if
    // b - a and L share no factor.
    int x = 0;
    for (int step = 0; step < L - 1; ++step) {
        const int t = ((x - a + 1) % L + L) % L;
        const int c = (x + b - a) % L;
        unsigned sum = diagonalCheck(t);
        for (int r = 1; r <= L; ++r)
            if (r != b)
                sum += cell_[static_cast<size_t>(r)][static_cast<size_t>((t + r - 1) % L)];
        cell_[static_cast<size_t>(b)][static_cast<size_t>(c)] = static_cast<uint8_t>(-sum);
        if (c != 0)
            cell_[static_cast<size_t>(a)][static_cast<size_t>(c)] =
                static_cast<uint8_t>(-columnSumExcept(c, a));
        x = c;
    }
}

bool Block::repair() {
    int lost[3];
    int count = 0;
    for (int r = 1; r <= lines_ && count < 3; ++r)
        if (!present_[static_cast<size_t>(r)])
            lost[count++] = r;
    const bool verticalLost = !present_[static_cast<size_t>(side_)];
    if (verticalLost && count < 3)
        lost[count++] = side_;
    repaired_ = 0;
    // With only the vertical line gone the data lines are whole.
    if (count == 0 || (count == 1 && verticalLost))
        return true;
    if (count == 1) {
        columnRepair(lost[0]);
        repaired_ = 1;
        return true;
    }
    if (count == 2 && present_[static_cast<size_t>(side_ + 2)]) {
        diagonalRepair(lost[0], lost[1]);
        // The vertical line is rebuilt along with the data line but is not counted.
        repaired_ = verticalLost ? 1 : 2;
        return true;
    }
    return false;
}

} // namespace ish
