// Small system-call helpers of the writer: whole writes and reads on a file
// handle, content comparison, link text, timestamps and error texts.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/include/destination_folder.h" // readLinkAt

#include <cstddef>
#include <string>
#include <time.h>

namespace archcore {

// Writes all of data, retrying after interruptions. False with *error set.
bool writeAll(int fd, const char *data, size_t size, int *error);

// Reads until size bytes or the end; *got says how many. False on an error.
bool readFull(int fd, char *data, size_t size, size_t *got);

// Whether the two open files hold the same bytes (both read from the start).
bool sameFileContent(int a, int b);

struct timespec toTimespec(const Timestamp &t);

std::string errnoText(int error);

// A share of the process's file handles (its limit divided by divisor),
// between low and high; high when there is no limit.
size_t shareOfHandles(size_t divisor, size_t low, size_t high);

} // namespace archcore
