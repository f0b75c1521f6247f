/*
 * Routes each V4l2Io call to libv4l2, except poll, which goes to the system call, and hands out
 * one shared instance of that implementation.
 */
#include "capture/v4l2io.h"

#include <libv4l2.h>

namespace {
// The real calls; libv4l2 handles the quirks of many USB cameras.
class V4l2SystemIo final : public V4l2Io
{
public:
    int open(const char* path, int flags) override { return v4l2_open(path, flags); }
    int close(int fd) override { return v4l2_close(fd); }
    int ioctl(int fd, unsigned long request, void* arg) override { return v4l2_ioctl(fd, request, arg); }
    void* mmap(size_t length, int prot, int flags, int fd, int64_t offset) override
    {
        // A null address lets the kernel choose where the mapping goes.
        return v4l2_mmap(nullptr, length, prot, flags, fd, offset);
    }
    int munmap(void* address, size_t length) override { return v4l2_munmap(address, length); }
    int poll(pollfd* fds, nfds_t count, int timeoutMs) override { return ::poll(fds, count, timeoutMs); }
    ssize_t read(int fd, void* buffer, size_t size) override { return v4l2_read(fd, buffer, size); }
};
}  // namespace

V4l2Io& V4l2Io::system()
{
    // The local static is built on first use, thread-safely, and lives until program exit.
    static V4l2SystemIo io;
    return io;
}
