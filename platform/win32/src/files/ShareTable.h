// What the file calls of this library need of the share table beyond
// claiming and releasing.
#pragma once
#include <vnshare.h>

#include <string>
#include <sys/types.h>

namespace vn::files {

// A claim whose file goes when the last claim on it is given up, if its
// name then still leads to it.
DWORD ClaimShare(int fd, DWORD access, DWORD shareMode, const std::string &deleteOnClose);
void ReleaseShare(int fd);
// Whether an opening with that access would be refused by a claim of this
// process.
bool ShareRefuses(dev_t dev, ino_t ino, DWORD access);
// The file was renamed: its delete-on-close name follows it.
void ShareRenamed(dev_t dev, ino_t ino, const std::string &newPath);

} // namespace vn::files
