/*
 * Drives one V4L2 capture node through a fixed order of calls. open gets a descriptor, and attach
 * checks that the node can stream. configureOutput picks and sets a capture format, sets up the
 * converter, and maps the driver's buffers plus one BGRA output buffer. startStream queues every
 * buffer and turns streaming on, and nextFrame then waits, dequeues, converts and requeues on each
 * call. All system calls go through the V4l2Io passed in, with xioctl repeating interrupted
 * ioctls; interrupt wakes a nextFrame blocked in poll through the wakeup descriptor.
 */
#include "capture/v4l2camera.h"

#include "capture/capturelog.h"
#include "capture/v4l2io.h"

#include <QDebug>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

// Deleter so that m_output, which comes from av_malloc, is released with av_free.
void V4l2Camera::AvFree::operator()(uint8_t* p) const
{
    av_free(p);
}

V4l2Camera::V4l2Camera(V4l2Io& io, const QByteArray& devicePath, const QString& name)
    : m_io(io)
    , m_path(devicePath)
    , m_name(name)
{
}

V4l2Camera::~V4l2Camera()
{
    // V4L2 refuses REQBUFS with count 0 while streaming, so the stream is stopped before the
    // buffers are freed, and both steps need the descriptor still open.
    stopStream();
    releaseBuffers();
    if (m_fd >= 0 && m_io.close(m_fd) < 0)
        qCWarning(lcCapture) << "closing" << m_path << "failed:" << strerror(errno);
}

int V4l2Camera::xioctl(V4l2Io& io, int fd, unsigned long request, void* arg)
{
    // EINTR only means a signal arrived before the call finished. Any other failure is returned
    // with errno as the ioctl left it.
    int ret;
    do {
        ret = io.ioctl(fd, request, arg);
    } while (ret < 0 && errno == EINTR);
    return ret;
}

bool V4l2Camera::open()
{
    // The node is opened non-blocking, so DQBUF answers EAGAIN instead of waiting and nextFrame
    // does its waiting in poll. O_CLOEXEC keeps the descriptor out of child processes.
    m_fd = m_io.open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        qCWarning(lcCapture) << "opening camera" << m_path << "failed:" << strerror(errno);
        return false;
    }
    return true;
}

bool V4l2Camera::attach()
{
    v4l2_capability cap{};
    if (xioctl(m_io, m_fd, VIDIOC_QUERYCAP, &cap) < 0) {
        qCWarning(lcCapture) << "VIDIOC_QUERYCAP on" << m_path << "failed:" << strerror(errno);
        return false;
    }
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node alone, whereas
    // capabilities covers the whole device.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        qCWarning(lcCapture) << m_path << "is no streaming capture device";
        return false;
    }
    return true;
}

QVector<V4l2Formats::Offer> V4l2Camera::queryOffers(V4l2Io& io, int fd)
{
    QVector<V4l2Formats::Offer> offers;
    // Enumeration stops at the first index the driver rejects, which is how V4L2 marks the end of
    // a list.
    for (uint32_t index = 0;; ++index) {
        v4l2_fmtdesc desc{};
        desc.index = index;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(io, fd, VIDIOC_ENUM_FMT, &desc) < 0)
            break;
        if (desc.flags & V4L2_FMT_FLAG_EMULATED)
            continue;
        for (uint32_t sizeIndex = 0;; ++sizeIndex) {
            v4l2_frmsizeenum size{};
            size.index = sizeIndex;
            size.pixel_format = desc.pixelformat;
            if (xioctl(io, fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0)
                break;
            // A discrete entry is a single size, and the loop moves on to the next index.
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                offers.append({desc.pixelformat, QSize(int(size.discrete.width), int(size.discrete.height))});
                continue;
            }
            // A stepwise or continuous entry describes a whole range. Continuous ranges use a step
            // of 1, and sizesInRange picks which sizes from the range are offered.
            const v4l2_frmsize_stepwise& range = size.stepwise;
            const QSize step = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS
                                   ? QSize(1, 1)
                                   : QSize(int(range.step_width), int(range.step_height));
            const QVector<QSize> sizes = V4l2Formats::sizesInRange(
                QSize(int(range.min_width), int(range.min_height)), QSize(int(range.max_width), int(range.max_height)),
                step);
            for (const QSize& usual : sizes)
                offers.append({desc.pixelformat, usual});
            break;  // a range is the only entry
        }
    }
    return offers;
}

bool V4l2Camera::configureOutput(const QSize& size, const QString& codec)
{
    // Fails when there is no descriptor yet (open failed or was never called) or when the target
    // size is empty.
    if (m_fd < 0 || size.isEmpty())
        return false;
    const V4l2Formats::Offer choice = V4l2Formats::chooseCaptureFormat(queryOffers(m_io, m_fd), codec, size);
    if (!choice.fourcc) {
        qCWarning(lcCapture) << m_path << "offers no picture format the program can convert";
        return false;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(choice.size.width());
    format.fmt.pix.height = uint32_t(choice.size.height());
    format.fmt.pix.pixelformat = choice.fourcc;
    // V4L2_FIELD_ANY lets the driver choose the field order.
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(m_io, m_fd, VIDIOC_S_FMT, &format) < 0) {
        qCWarning(lcCapture) << "VIDIOC_S_FMT" << V4l2Formats::formatName(choice.fourcc) << choice.size << "on" << m_path
                   << "failed:" << strerror(errno);
        return false;
    }
    // The driver may adjust the request; convert what it actually delivers.
    m_captureFormat = {format.fmt.pix.pixelformat, QSize(int(format.fmt.pix.width), int(format.fmt.pix.height))};
    // bytesperline may be larger than one row of pixels because of row padding, so the converter
    // is given the driver's value.
    m_bytesPerLine = int(format.fmt.pix.bytesperline);
    // The converter gets both the capture size and the output size, so the two may differ.
    if (!m_converter.configure(m_captureFormat.fourcc, m_captureFormat.size, size)) {
        qCWarning(lcCapture) << "no conversion from" << V4l2Formats::formatName(m_captureFormat.fourcc) << m_captureFormat.size
                   << "to BGRA" << size;
        return false;
    }
    // Mappings from an earlier call are dropped first, so m_buffers holds only the buffers of this
    // format.
    releaseBuffers();
    if (!mapBuffers())
        return false;
    // BGRA uses four bytes per pixel with rows packed; for example, a 1280x720 output takes 5120
    // bytes per row and 3,686,400 bytes in all.
    const int stride = size.width() * 4;
    m_output.reset(static_cast<uint8_t*>(av_malloc(size_t(stride) * size_t(size.height()))));
    if (!m_output) {
        qCWarning(lcCapture) << "no memory for the" << size << "picture of" << m_path;
        return false;
    }
    m_outputSize = size;
    qCDebug(lcCapture) << "camera" << m_name << "captures" << V4l2Formats::formatName(m_captureFormat.fourcc)
             << m_captureFormat.size << "delivered as BGRA" << size;
    return true;
}

bool V4l2Camera::mapBuffers()
{
    v4l2_requestbuffers request{};
    request.count = BufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant a different number of buffers than requested; request.count holds what
    // it actually gave.
    if (xioctl(m_io, m_fd, VIDIOC_REQBUFS, &request) < 0) {
        qCWarning(lcCapture) << "VIDIOC_REQBUFS on" << m_path << "failed:" << strerror(errno);
        return false;
    }
    // With fewer than 2 buffers, no buffer could be filling while the one in hand is being
    // converted.
    if (request.count < 2) {
        qCWarning(lcCapture) << m_path << "granted only" << request.count << "buffers";
        return false;
    }
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (xioctl(m_io, m_fd, VIDIOC_QUERYBUF, &buffer) < 0) {
            qCWarning(lcCapture) << "VIDIOC_QUERYBUF on" << m_path << "failed:" << strerror(errno);
            // Buffers mapped before a failure stay in m_buffers, so releaseBuffers still unmaps
            // them on the next configure or in the destructor.
            return false;
        }
        // buffer.m.offset tells mmap which driver buffer to map. MAP_SHARED makes the pictures the
        // driver writes visible here.
        void* start = m_io.mmap(buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
        if (start == MAP_FAILED) {
            qCWarning(lcCapture) << "mmap of buffer" << index << "of" << m_path << "failed:" << strerror(errno);
            return false;
        }
        m_buffers.push_back({start, buffer.length});
    }
    return true;
}

void V4l2Camera::releaseBuffers()
{
    for (const MappedBuffer& buffer : m_buffers) {
        if (m_io.munmap(buffer.start, buffer.length) < 0)
            qCWarning(lcCapture) << "munmap on" << m_path << "failed:" << strerror(errno);
    }
    // REQBUFS with count 0 is sent only when buffers were mapped, so a camera that was never
    // configured gets no such request.
    if (!m_buffers.empty()) {
        v4l2_requestbuffers request{};
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        xioctl(m_io, m_fd, VIDIOC_REQBUFS, &request);  // frees them; fails harmlessly on a vanished node
    }
    m_buffers.clear();
}

bool V4l2Camera::startStream()
{
    if (m_streaming)
        return true;
    if (m_buffers.empty() || !m_output)
        return false;
    // Clears what a previous stream left behind: a stale wakeup, errors, and the stall timer. The
    // new stream therefore starts with no pending Gone, and the stall warning can fire again.
    m_wakeup.clear();
    m_errorCode = 0;
    m_pendingError = 0;
    m_idleMs = 0;
    m_stallReported = false;
    // Every mapped buffer is handed to the driver before STREAMON, so all of them can be filled.
    for (uint32_t index = 0; index < m_buffers.size(); ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (xioctl(m_io, m_fd, VIDIOC_QBUF, &buffer) < 0) {
            qCWarning(lcCapture) << "VIDIOC_QBUF on" << m_path << "failed:" << strerror(errno);
            return false;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_io, m_fd, VIDIOC_STREAMON, &type) < 0) {
        qCWarning(lcCapture) << "VIDIOC_STREAMON on" << m_path << "failed:" << strerror(errno);
        return false;
    }
    m_streaming = true;
    return true;
}

void V4l2Camera::stopStream()
{
    if (!m_streaming)
        return;
    // m_streaming is cleared before the ioctl, so the destructor does not retry a failed
    // STREAMOFF. ENODEV, which follows an unplugged node, is expected and not logged.
    m_streaming = false;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_io, m_fd, VIDIOC_STREAMOFF, &type) < 0 && errno != ENODEV)
        qCWarning(lcCapture) << "VIDIOC_STREAMOFF on" << m_path << "failed:" << strerror(errno);
}

void V4l2Camera::interrupt()
{
    m_wakeup.wake();
}

VideoSource::Result V4l2Camera::dropFrame(const char* why)
{
    // fetch_add returns the old count, so adding 1 gives this drop's number; drops 1, 100, 200 and
    // so on are logged.
    const uint64_t dropped = m_dropped.fetch_add(1, std::memory_order_relaxed) + 1;
    // The first one and then every hundredth: a camera sending broken pictures would flood the log.
    if (dropped == 1 || dropped % 100 == 0)
        qCWarning(lcCapture) << "camera" << m_name << "dropped a picture:" << why << "(" << dropped << "so far)";
    return Result::Dropped;
}

V4l2Camera::Dequeued V4l2Camera::dequeue(v4l2_buffer& buffer)
{
    buffer = v4l2_buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_io, m_fd, VIDIOC_DQBUF, &buffer) < 0) {
        // EAGAIN from the non-blocking node means no buffer is filled yet. Other errno values,
        // such as ENODEV after unplugging, are kept as the error code.
        if (errno == EAGAIN)
            return Dequeued::None;
        m_errorCode = errno;
        qCWarning(lcCapture) << "VIDIOC_DQBUF on" << m_path << "failed:" << strerror(errno);
        return Dequeued::Failed;
    }
    // An index past the mapped buffers cannot be looked up in m_buffers, so it is treated as a
    // device failure.
    if (buffer.index >= m_buffers.size()) {
        m_errorCode = EINVAL;
        qCWarning(lcCapture) << m_path << "returned buffer" << buffer.index << "of" << m_buffers.size();
        return Dequeued::Failed;
    }
    return Dequeued::Buffer;
}

void V4l2Camera::takeNewestBuffer(v4l2_buffer& newest)
{
    // Buffers come back in the order they were filled. At most all but the one in hand can
    // be waiting; a failure on the way is kept for the next call, the picture in hand is good.
    for (size_t waiting = 1; waiting < m_buffers.size(); ++waiting) {
        v4l2_buffer next{};
        const Dequeued answer = dequeue(next);
        if (answer == Dequeued::None)
            return;
        if (answer == Dequeued::Failed) {
            m_pendingError = m_errorCode;
            m_errorCode = 0;
            return;
        }
        // The older buffer is returned to the driver only once the next one is in hand. For
        // example, with 4 buffers and 0 in hand while 1 and 2 are filled: 1 arrives and 0 is
        // queued, 2 arrives and 1 is queued, then the third dequeue gets EAGAIN and 2 is
        // converted.
        if (xioctl(m_io, m_fd, VIDIOC_QBUF, &newest) < 0) {
            m_pendingError = errno;
            qCWarning(lcCapture) << "VIDIOC_QBUF on" << m_path << "failed:" << strerror(errno);
            // newest still becomes next, so the latest picture is the one converted; the error is
            // reported as Gone on the following nextFrame.
            newest = next;
            return;
        }
        newest = next;
    }
}

VideoSource::Result V4l2Camera::nextFrame(Frame& frame)
{
    frame = Frame();
    // An error saved during the previous call ends the stream now, after that call's last good
    // picture was delivered.
    if (m_pendingError) {
        m_errorCode = m_pendingError;
        return Result::Gone;
    }
    // The wakeup descriptor is polled only when it exists (fd >= 0); passing an nfds of 1 leaves
    // fds[1] out.
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeup.fd(), POLLIN, 0}};
    const int ready = m_io.poll(fds, m_wakeup.fd() >= 0 ? 2 : 1, PollTimeoutMs);
    if (ready < 0) {
        if (errno == EINTR)
            return Result::NoFrame;
        m_errorCode = errno;
        qCWarning(lcCapture) << "poll on" << m_path << "failed:" << strerror(errno);
        return Result::Gone;
    }
    if (ready == 0) {
        // Idle time counts up in 200 ms steps. The 25th empty poll in a row reaches 5000 ms and
        // logs once, and no further warning is logged until a picture arrives.
        m_idleMs += PollTimeoutMs;
        if (m_idleMs >= StallWarningMs && !m_stallReported) {
            m_stallReported = true;
            qCWarning(lcCapture) << "camera" << m_name << "sent no picture for" << m_idleMs << "ms";
        }
        return Result::NoFrame;
    }
    // The wakeup is cleared so that the next poll blocks again. If a picture is ready at the same
    // time, it is still taken.
    if (fds[1].revents) {
        m_wakeup.clear();
        if (!fds[0].revents)
            return Result::NoFrame;
    }

    v4l2_buffer buffer{};
    switch (dequeue(buffer)) {
    case Dequeued::Buffer: break;
    case Dequeued::None: return Result::NoFrame;
    case Dequeued::Failed: return Result::Gone;
    }
    m_idleMs = 0;
    m_stallReported = false;
    takeNewestBuffer(buffer);
    const MappedBuffer& mapped = m_buffers[buffer.index];
    // bytesused is capped at the mapping's length so the converter never reads past the mapped
    // memory.
    const size_t bytes = std::min<size_t>(buffer.bytesused, mapped.length);
    const int stride = m_outputSize.width() * 4;
    // A buffer the driver flags as erroneous is not converted but is still queued again below.
    const bool flaggedBroken = buffer.flags & V4L2_BUF_FLAG_ERROR;
    const bool converted = !flaggedBroken
                           && m_converter.convert(static_cast<const uint8_t*>(mapped.start), bytes, m_bytesPerLine,
                                                  m_output.get(), stride);
    // The buffer goes back to the driver before returning, whether or not the picture converted,
    // so it can be filled again; the picture itself now lives in m_output.
    if (xioctl(m_io, m_fd, VIDIOC_QBUF, &buffer) < 0) {
        // The picture in hand is still good; the stream ends at the next call.
        m_pendingError = errno;
        qCWarning(lcCapture) << "VIDIOC_QBUF on" << m_path << "failed:" << strerror(errno);
    }
    if (!converted)
        return dropFrame(flaggedBroken ? "marked broken by the driver" : "does not decode");
    // frame points into m_output, which the next successful nextFrame overwrites and a later
    // configureOutput replaces.
    frame.data = m_output.get();
    frame.width = m_outputSize.width();
    frame.height = m_outputSize.height();
    frame.bytesPerLine = stride;
    return Result::Frame;
}
