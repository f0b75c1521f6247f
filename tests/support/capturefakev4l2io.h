/*
 * open picks the node for the path, ioctl answers the capability and format queries from that node
 * and the format last set, and poll and dequeue walk the script. Calls must come in the driver's
 * order: S_FMT before REQBUFS so the buffers get the format's size, and QBUF before DQBUF. A
 * Vanished event is never popped, so every later poll and dequeue report the loss.
 */
#pragma once

// A scripted V4L2 camera behind the V4l2Io seam: it offers the formats it is given and
// answers each poll with the next scripted event (a picture, a time-out, an interrupted call,
// a vanished device). Pictures scripted together (addPictures) are all waiting at one poll, as
// when the reader fell behind the camera. Header-only so that the benchmarks can use it as well.

#include "capture/v4l2io.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

class CaptureFakeV4l2Io : public V4l2Io
{
public:
    struct Event
    {
        enum Kind { Picture, Timeout, Interrupted, Vanished } kind = Picture;
        QByteArray bytes;       // the picture as the driver delivers it
        // Dequeued with V4L2_BUF_FLAG_ERROR set.
        bool flaggedBroken = false;
        bool withPrevious = false;  // filled right after the picture before it
    };

    struct Node
    {
        QByteArray card = "Fake Camera";
        QByteArray busInfo = "usb-0000:00:14.0-1";
        uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        std::vector<std::pair<uint32_t, QSize>> offers{{V4L2_PIX_FMT_YUYV, {640, 480}}};
    };

    bool failOpen = false;
    bool repeatLastPicture = false;  // keep delivering the last picture (benchmarks)
    std::deque<Event> script;
    QHash<QByteArray, Node> nodes;  // by path; a path not listed gets a default node
    // Counts successful opens only; failOpen leaves it unchanged.
    int openCount = 0;

    // Every open returns this one descriptor; the other calls ignore the descriptor they are
    // given.
    static constexpr int Fd = 1000;

    void addPicture(const QByteArray& bytes, bool broken = false) { script.push_back({Event::Picture, bytes, broken}); }
    // Filled one after another, oldest first, before the reader looks again.
    void addPictures(const QList<QByteArray>& pictures)
    {
        // Each picture after the first is marked withPrevious, so one poll reports them all ready
        // together.
        for (int i = 0; i < pictures.size(); ++i)
            script.push_back({Event::Picture, pictures[i], false, i > 0});
    }
    // A Picture added this way carries no bytes, so its dequeue reports bytesused 0.
    void add(Event::Kind kind) { script.push_back({kind, {}, false}); }
    // Buffers the reader has handed back to the driver.
    int queuedBuffers() const { return int(m_queued.size()); }

    int open(const char* path, int) override
    {
        if (failOpen) {
            errno = ENOENT;
            return -1;
        }
        // Chosen afresh on every open.
        m_node = nodes.value(QByteArray(path), Node());
        ++openCount;
        return Fd;
    }
    int close(int) override { return 0; }

    int ioctl(int, unsigned long request, void* arg) override
    {
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* cap = static_cast<v4l2_capability*>(arg);
            *cap = v4l2_capability{};
            // The struct was zeroed and strncpy copies at most size - 1 bytes, so the field stays
            // NUL-terminated even for a long name.
            std::strncpy(reinterpret_cast<char*>(cap->card), m_node.card.constData(), sizeof cap->card - 1);
            std::strncpy(reinterpret_cast<char*>(cap->bus_info), m_node.busInfo.constData(), sizeof cap->bus_info - 1);
            std::strncpy(reinterpret_cast<char*>(cap->driver), "fake", sizeof cap->driver - 1);
            cap->capabilities = m_node.caps | V4L2_CAP_DEVICE_CAPS;
            cap->device_caps = m_node.caps;
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto* desc = static_cast<v4l2_fmtdesc*>(arg);
            // An index past the distinct formats, in first-offer order, gives EINVAL, which is how
            // a V4L2 enumeration ends.
            const std::vector<uint32_t> formats = distinctFormats();
            if (desc->index >= formats.size())
                return fail(EINVAL);
            desc->pixelformat = formats[desc->index];
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto* size = static_cast<v4l2_frmsizeenum*>(arg);
            // Counts only offers of the asked format: with offers YUYV 640x480, MJPG 1280x720 and
            // YUYV 320x240, YUYV index 1 is 320x240.
            uint32_t index = 0;
            for (const auto& [fourcc, frameSize] : m_node.offers) {
                if (fourcc != size->pixel_format)
                    continue;
                if (index++ == size->index) {
                    size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                    size->discrete.width = uint32_t(frameSize.width());
                    size->discrete.height = uint32_t(frameSize.height());
                    return 0;
                }
            }
            return fail(EINVAL);
        }
        case VIDIOC_S_FMT: {
            auto* format = static_cast<v4l2_format*>(arg);
            m_format = format->fmt.pix;
            // Any format is accepted; only the sizes are derived. Packed 4:2:2 takes 2 bytes a
            // pixel, any other 4 with bytesperline 0: YUYV 640x480 gives 1280 and 614400.
            const bool packed422 = m_format.pixelformat == V4L2_PIX_FMT_YUYV || m_format.pixelformat == V4L2_PIX_FMT_UYVY;
            m_format.bytesperline = packed422 ? m_format.width * 2 : 0;
            m_format.sizeimage = m_format.width * m_format.height * (packed422 ? 2 : 4);
            format->fmt.pix = m_format;
            return 0;
        }
        case VIDIOC_REQBUFS: {
            auto* request = static_cast<v4l2_requestbuffers*>(arg);
            // Buffers take the current sizeimage; clearing m_filled makes every new buffer get
            // copied into on its first dequeue.
            m_buffers.clear();
            for (uint32_t i = 0; i < request->count; ++i)
                m_buffers.emplace_back(new uint8_t[m_format.sizeimage]);  // untouched until a picture lands
            m_filled.clear();
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto* buffer = static_cast<v4l2_buffer*>(arg);
            buffer->length = m_format.sizeimage;
            buffer->m.offset = buffer->index;
            return 0;
        }
        case VIDIOC_QBUF:
            // Queued even after the device vanished, though the call still reports ENODEV.
            m_queued.push_back(static_cast<v4l2_buffer*>(arg)->index);
            return m_vanished ? fail(ENODEV) : 0;
        case VIDIOC_DQBUF: return dequeue(static_cast<v4l2_buffer*>(arg));
        case VIDIOC_STREAMON: return 0;
        // Pictures reported by poll but not yet dequeued stay in the script and are offered again
        // after a restart.
        case VIDIOC_STREAMOFF: m_queued.clear(); m_ready = 0; return 0;
        default: return fail(ENOTTY);
        }
    }

    void* mmap(size_t, int, int, int, int64_t offset) override
    {
        // Hands back the buffer's memory itself; an offset past the buffers gives MAP_FAILED.
        return size_t(offset) < m_buffers.size() ? m_buffers[size_t(offset)].get() : MAP_FAILED;
    }
    int munmap(void*, size_t) override { return 0; }

    int poll(pollfd* fds, nfds_t count, int) override
    {
        for (nfds_t i = 0; i < count; ++i)
            fds[i].revents = 0;
        // The second descriptor is polled for real without waiting, so a wake-up there ends the
        // wait before the script is looked at.
        if (count > 1 && ::poll(&fds[1], 1, 0) > 0)
            return 1;  // woken
        // Pictures already reported stay readable until dequeued, without consuming further
        // events.
        if (m_ready > 0) {
            fds[0].revents = POLLIN;
            return 1;
        }
        // An empty script answers like a time-out unless repeatLastPicture has a last picture to
        // offer again.
        if (script.empty() && !(repeatLastPicture && !m_last.bytes.isEmpty()))
            return 0;
        const Event::Kind kind = script.empty() ? Event::Picture : script.front().kind;
        switch (kind) {
        case Event::Timeout: script.pop_front(); return 0;
        case Event::Interrupted: script.pop_front(); return fail(EINTR);
        case Event::Vanished: fds[0].revents = POLLERR; return 1;
        case Event::Picture:
            m_ready = 1;
            // Counts the run joined by withPrevious: addPictures of three gives 3, two addPicture
            // calls give 1 at each poll.
            while (m_ready < script.size() && script[m_ready].kind == Event::Picture && script[m_ready].withPrevious)
                ++m_ready;
            fds[0].revents = POLLIN;
            return 1;
        }
        return 0;
    }
    // Pictures come only through the streaming buffers.
    ssize_t read(int, void*, size_t) override { return fail(EINVAL); }

private:
    int fail(int error)
    {
        errno = error;
        return -1;
    }

    std::vector<uint32_t> distinctFormats() const
    {
        std::vector<uint32_t> formats;
        for (const auto& offer : m_node.offers) {
            if (std::find(formats.begin(), formats.end(), offer.first) == formats.end())
                formats.push_back(offer.first);
        }
        return formats;
    }

    int dequeue(v4l2_buffer* buffer)
    {
        // Left at the front; m_vanished also makes later QBUF calls fail.
        if (!script.empty() && script.front().kind == Event::Vanished) {
            m_vanished = true;
            return fail(ENODEV);
        }
        // EAGAIN until poll has reported a picture and a buffer is queued.
        if (m_queued.empty() || m_ready == 0)
            return fail(EAGAIN);
        --m_ready;
        // With the script empty only repeatLastPicture made a picture ready; it is delivered again
        // under the same generation.
        if (!script.empty()) {
            m_last = script.front();
            script.pop_front();
            ++m_generation;
        }
        const uint32_t index = m_queued.front();
        m_queued.pop_front();
        uint8_t* memory = m_buffers[index].get();
        // A picture longer than sizeimage is cut; a shorter one leaves the rest of the buffer as
        // it was.
        const size_t bytes = std::min(size_t(m_format.sizeimage), size_t(m_last.bytes.size()));
        // Like DMA from the device, not a copy the capture code makes; done once per picture.
        if (m_filled.size() != m_buffers.size())
            m_filled.assign(m_buffers.size(), -1);
        // A buffer already holding this generation is not copied again, so a repeated picture
        // costs no copy.
        if (m_filled[index] != m_generation) {
            std::memcpy(memory, m_last.bytes.constData(), bytes);
            m_filled[index] = m_generation;
        }
        buffer->index = index;
        buffer->bytesused = uint32_t(bytes);
        buffer->flags = m_last.flaggedBroken ? V4L2_BUF_FLAG_ERROR : 0;
        return 0;
    }

    Node m_node;
    v4l2_pix_format m_format{};
    std::vector<std::unique_ptr<uint8_t[]>> m_buffers;
    std::deque<uint32_t> m_queued;
    size_t m_ready = 0;  // filled pictures waiting to be dequeued
    Event m_last;
    // Raised once per picture taken from the script; tells which picture a buffer holds.
    int m_generation = 0;
    // Per buffer, the generation last copied into it, or -1 if none yet.
    std::vector<int> m_filled;
    bool m_vanished = false;
};
