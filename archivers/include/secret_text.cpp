/*
 * Gives each SecretText a memory block taken straight from the system instead of the heap, and
 * sees that it is wiped before it goes back. Ownership is a single pointer: the constructor
 * obtains the block, a move hands it over and leaves null behind, and drop() is the one way it
 * ends, used by both the destructor and move assignment. assign(), clear() and setLength() test
 * for that null, so a moved-from object takes these calls and stays empty.
 */
#include "archivers/include/secret_text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
char *allocateLocked() {
    void *p = VirtualAlloc(nullptr, SecretText::kCapacity, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (p)
        VirtualLock(p, SecretText::kCapacity);
    return static_cast<char *>(p);
}
void release(char *p) {
    VirtualUnlock(p, SecretText::kCapacity);
    VirtualFree(p, 0, MEM_RELEASE);
}
#else
// mmap and munmap must be given the same length, so allocateLocked() and release() both take it
// from here. 4096 stands in when sysconf fails.
size_t pageBytes() {
    const long page = sysconf(_SC_PAGESIZE);
    return std::max<size_t>(page > 0 ? static_cast<size_t>(page) : 4096, SecretText::kCapacity);
}
char *allocateLocked() {
    const size_t bytes = pageBytes();
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Both are best effort: a locked-memory limit of 0 or a kernel without
    // MADV_DONTDUMP still leaves a working, wiped buffer.
    (void)mlock(p, bytes);
#ifdef MADV_DONTDUMP
    (void)madvise(p, bytes, MADV_DONTDUMP);
#endif
    return static_cast<char *>(p);
}
void release(char *p) {
    const size_t bytes = pageBytes();
    munlock(p, bytes);
    munmap(p, bytes);
}
#endif

} // namespace

void wipeSecret(void *data, size_t size) {
    if (!data || size == 0)
        return;
#if defined(_WIN32)
    SecureZeroMemory(data, size);
#else
    volatile unsigned char *p = static_cast<volatile unsigned char *>(data);
    while (size--)
        *p++ = 0;
#endif
}

SecretText::SecretText() : data_(allocateLocked()) {
    if (!data_)
        throw std::bad_alloc();
    data_[0] = '\0';
}

SecretText::~SecretText() {
    drop();
}

void SecretText::drop() {
    if (data_) {
        // Wipe before release: afterwards the pages are no longer ours to write.
        wipeSecret(data_, kCapacity);
        release(data_);
    }
    data_ = nullptr;
    length_ = 0;
}

SecretText::SecretText(SecretText &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), length_(std::exchange(other.length_, 0)) {}

SecretText &SecretText::operator=(SecretText &&other) noexcept {
    if (this != &other) {
        // The old block must go first, or overwriting data_ would leak it unwiped. The self-move
        // test keeps drop() from destroying the content being moved.
        drop();
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

void SecretText::assign(std::string_view text) {
    // Wiping comes before the copy, so text must not be a view into this same buffer.
    clear();
    if (!data_)
        return;
    const size_t n = std::min(text.size(), kCapacity - 1);
    std::memcpy(data_, text.data(), n);
    setLength(n);
}

void SecretText::clear() {
    if (data_)
        wipeSecret(data_, kCapacity);
    length_ = 0;
}

void SecretText::setLength(size_t length) {
    if (!data_)
        return;
    length_ = std::min(length, kCapacity - 1);
    data_[length_] = '\0';
}
