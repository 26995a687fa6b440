// Local sockets between this user's own processes: the single-instance
// channel and the windows other processes of the program reach. Every
// exchange checks, through the kernel, that the other end runs as this user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct sockaddr_un;

namespace vn::win32 {

// Fills address with path; false when the path does not fit.
bool LocalSocketAddress(const std::string &path, sockaddr_un &address);
// True when the process at the other end of fd runs as this user; pid, when
// given, receives its process id.
bool LocalPeerIsUs(int fd, int *pid = nullptr);
// Send and receive time limits of fd, in milliseconds.
void LocalSocketTimeouts(int fd, int milliseconds);
// Whole buffers, or false (the other end gone, or the time limit passed).
bool LocalSendAll(int fd, const void *data, size_t size);
bool LocalReceiveAll(int fd, void *data, size_t size);
// A listening socket at path, readable and writable by this user only (a
// socket left there before is replaced); -1 when it cannot be made.
int LocalListen(const std::string &path);
// A socket connected to path, or -1.
int LocalConnect(const std::string &path);

// Little-endian integers in messages.
void PutLe32(std::string &out, uint32_t value);
void PutLe64(std::string &out, uint64_t value);
uint32_t GetLe32(const unsigned char *p);
uint64_t GetLe64(const unsigned char *p);

} // namespace vn::win32
