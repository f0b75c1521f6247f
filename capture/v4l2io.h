#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The device calls of the V4L2 layer. Failures return -1 (MAP_FAILED for mmap) with errno
// set, as the system calls do, so a test can stand in for a camera: a vanished device
// (ENODEV), an interrupted call (EINTR), a poll time-out or a broken picture.
class V4l2Io
{
public:
    virtual ~V4l2Io() = default;
    virtual int open(const char* path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void* mmap(size_t length, int prot, int flags, int fd, int64_t offset) = 0;
    virtual int munmap(void* address, size_t length) = 0;
    virtual int poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;

    // libv4l2 over the real devices.
    static V4l2Io& system();
};
