/*
 * Exercises the audio capture path: the audioDataContainer queue driven through pushAudioChunk,
 * popAudioChunk and clearAudioChunks, the SamplesBuffer FIFO that regroups incoming samples into
 * fixed-size quanta, and AudioCaptureClock, which turns arrival times and stream timestamps into
 * capture times. Queue cases first record a format and enable accepting, because pushes made
 * before both are expected to be discarded. They then check ordering, overflow dropping, stopping
 * and a producer/consumer run across two threads. FIFO cases feed mono int32 counting values so
 * each sample's position can be checked after regrouping, and clock cases build nanosecond arrival
 * times and compare the returned first-sample times.
 */
#include "capture/audiocaptureclock.h"
#include "capture/audiodatacontainer.h"
#include "capture/samplesbuffer.h"

#include "support/testmain.h"

#include <cstring>
#include <thread>

namespace {
// 1024-frame stereo float blocks at 48 kHz; bytesPerSample 8 covers both 4-byte channels of one
// frame, which is why the overflow case multiplies 48000 by 8 to get bytes per second.
audioSampleParams stereoFloat48k()
{
    audioSampleParams format;
    format.samplesCount = 1024;
    format.sampleRate = 48000;
    format.channels = 2;
    format.layout = AudioLayoutStereo;
    format.sampleFormat = AudioSampleFloat;
    format.bytesPerSample = 8;
    return format;
}

// Timestamps are in 48 kHz ticks, so ptsSeconds follows from ptsValue: for example, pts 24000
// gives 0.5 s.
audioDataParams blockParams(quint64 bytes, qint64 pts)
{
    audioDataParams params;
    params.byteLength = bytes;
    params.ptsValue = pts;
    params.ptsTimescale = 48000;
    params.ptsSeconds = pts / 48000.0;
    return params;
}

// Interleaved mono int32 samples counting up from `first`.
std::vector<int32_t> counting(int first, int count)
{
    std::vector<int32_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = first + i;
    return samples;
}

// The vector is taken by value so its storage lives through addSamples; it is passed as the single
// plane of a mono buffer, and the count is in samples, not bytes.
void add(SamplesBuffer& buffer, std::vector<int32_t> samples)
{
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    buffer.addSamples(planes, int(samples.size()));
}
}  // namespace

class AudioQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void popNeedsFormatAndAccept();
    void popsInOrderAndKeepsLastBlock();
    void clearForgetsFormatButKeepsPoppedBlock();
    void zeroRateLeavesFormatUnknown();
    void fullQueueDropsOldestAndCounts();
    void stopEmptiesQueue();
    void pushAndPopAcrossThreads();

    void fifoCapacity_data();
    void fifoCapacity();
    void fifoQuantaKeepArrivalOrder();
    void fifoZeroQuantumFallsBack();
    void fifoFailedAllocationDropsEverything();
    void captureTimesOfLateAndRestartedBlocks();
    void captureTimesFollowADriftingMicrophone();
};

void AudioQueueTest::popNeedsFormatAndAccept()
{
    audioDataContainer container;
    const float samples[4] = {};
    audioDataParams out;

    // Nothing is queued before the format is known, even while accepting.
    container.setAccept(true);
    // Accepting alone is not enough: with no recorded format the push is expected to queue
    // nothing.
    pushAudioChunk(container, samples, blockParams(sizeof samples, 0));
    QCOMPARE(container.queuedChunks(), 0);

    // While another thread holds the lock: without a format the pop does not even try it;
    // with one it gives up after its wait.
    std::mutex gate;
    // The gate is locked before the holder starts, so the holder takes container.mutex and then
    // blocks on the gate, keeping the container locked until the gate is released.
    gate.lock();
    std::thread holder([&] {
        std::lock_guard<TimedMutex> lock(container.mutex);
        std::lock_guard<std::mutex> wait(gate);
    });
    // Spins until try_lock fails, meaning the holder now owns the lock; without this the pops
    // below could run before the holder locks and would not test contention.
    while (container.mutex.try_lock()) {  // until the holder has it
        container.mutex.unlock();
        std::this_thread::yield();
    }
    QElapsedTimer clock;
    clock.start();
    // With no format the pop is expected to return at once despite the 10000 timeout, so it must
    // finish well under 5000 ms of elapsed time.
    QVERIFY(!popAudioChunk(container, out, 10000));
    QVERIFY(clock.elapsed() < 5000);
    container.recordFormat(stereoFloat48k());
    // With a format the pop does try the lock, cannot get it, and returns null after its short
    // wait.
    QVERIFY(!popAudioChunk(container, out, 5));
    // Releasing the gate lets the holder drop the container lock, so the push below is not
    // blocked.
    gate.unlock();
    holder.join();

    pushAudioChunk(container, samples, blockParams(sizeof samples, 0));
    QCOMPARE(container.queuedChunks(), 1);
    QVERIFY(popAudioChunk(container, out, 1));
}

void AudioQueueTest::popsInOrderAndKeepsLastBlock()
{
    audioDataContainer container;
    container.recordFormat(stereoFloat48k());
    container.setAccept(true);
    const float first[2] = {1.0f, 2.0f};
    const float second[2] = {3.0f, 4.0f};
    pushAudioChunk(container, first, blockParams(sizeof first, 10));
    pushAudioChunk(container, second, blockParams(sizeof second, 11));

    audioDataParams out;
    auto* a = reinterpret_cast<float*>(popAudioChunk(container, out, 1));
    QVERIFY(a);
    QCOMPARE(out.ptsValue, qint64(10));
    QCOMPARE(out.byteLength, quint64(sizeof first));
    QCOMPARE(a[1], 2.0f);
    auto* b = reinterpret_cast<float*>(popAudioChunk(container, out, 1));
    QVERIFY(b);
    QCOMPARE(out.ptsValue, qint64(11));
    QCOMPARE(b[0], 3.0f);
    // An empty queue yields null and resets byteLength to 0, so callers cannot reuse stale params.
    QVERIFY(!popAudioChunk(container, out, 1));
    QCOMPARE(out.byteLength, quint64(0));
}

void AudioQueueTest::clearForgetsFormatButKeepsPoppedBlock()
{
    audioDataContainer container;
    container.recordFormat(stereoFloat48k());
    container.setAccept(true);
    const float samples[2] = {5.0f, 6.0f};
    pushAudioChunk(container, samples, blockParams(sizeof samples, 0));
    pushAudioChunk(container, samples, blockParams(sizeof samples, 1));
    audioDataParams out;
    auto* popped = reinterpret_cast<float*>(popAudioChunk(container, out, 1));
    QVERIFY(popped);

    // Clearing drops queued blocks and the format but keeps the accept flag, and the block already
    // returned by a pop stays readable.
    clearAudioChunks(container);
    QVERIFY(!container.isFormatKnown());
    QCOMPARE(container.queuedChunks(), 0);
    QVERIFY(container.accepts());
    QCOMPARE(popped[1], 6.0f);  // still valid
    QVERIFY(!popAudioChunk(container, out, 1));
}

void AudioQueueTest::zeroRateLeavesFormatUnknown()
{
    audioDataContainer container;
    audioSampleParams format = stereoFloat48k();
    // A zero sample rate, or zero samplesCount below, leaves the format unknown; only a complete
    // format is taken.
    format.sampleRate = 0;
    container.recordFormat(format);
    QVERIFY(!container.isFormatKnown());
    format = stereoFloat48k();
    format.samplesCount = 0;
    container.recordFormat(format);
    QVERIFY(!container.isFormatKnown());
    container.recordFormat(stereoFloat48k());
    QVERIFY(container.isFormatKnown());
    QCOMPARE(container.format().bytesPerSample, 8);
    QCOMPARE(container.format().layout, AudioLayoutStereo);
}

void AudioQueueTest::fullQueueDropsOldestAndCounts()
{
    audioDataContainer container;
    container.recordFormat(stereoFloat48k());
    container.setAccept(true);
    // 48 kHz stereo float: 384000 bytes per second, 3.84 MB for the whole queue.
    std::vector<float> block(1024 * 2, 0.0f);
    const quint64 bytes = block.size() * sizeof(float);
    // Each block is 1024 × 2 × 4 = 8192 bytes; with the 3.84 MB named above, 3840000 / 8192
    // truncates to 468 blocks. Pushing five more drops the five oldest, so the first pop has pts
    // 5.
    const int capacity = int(48000 * 8 * audioDataContainer::MaxQueuedSeconds / bytes);
    for (int i = 0; i < capacity + 5; ++i) {
        block[0] = float(i);
        pushAudioChunk(container, block.data(), blockParams(bytes, i));
    }
    QCOMPARE(container.queuedChunks(), capacity);
    QCOMPARE(container.droppedChunks(), quint64(5));
    audioDataParams out;
    auto* oldest = reinterpret_cast<float*>(popAudioChunk(container, out, 1));
    QVERIFY(oldest);
    QCOMPARE(out.ptsValue, qint64(5));
    QCOMPARE(oldest[0], 5.0f);
}

void AudioQueueTest::stopEmptiesQueue()
{
    audioDataContainer container;
    container.recordFormat(stereoFloat48k());
    container.setAccept(true);
    const float samples[2] = {};
    pushAudioChunk(container, samples, blockParams(sizeof samples, 0));
    // Turning accepting off empties the queue, and later pushes are ignored.
    container.setAccept(false);
    QCOMPARE(container.queuedChunks(), 0);
    pushAudioChunk(container, samples, blockParams(sizeof samples, 1));
    QCOMPARE(container.queuedChunks(), 0);
    audioDataParams out;
    QVERIFY(!popAudioChunk(container, out, 1));
}

void AudioQueueTest::pushAndPopAcrossThreads()
{
    audioDataContainer container;
    container.recordFormat(stereoFloat48k());
    container.setAccept(true);
    constexpr int blocks = 2000;
    // Each block carries its index both as data and as pts, so the consumer can confirm FIFO order
    // with nothing lost while pushes and pops race; the 5000 ms deadline stops the loop if blocks
    // go missing.
    std::thread producer([&] {
        for (int i = 0; i < blocks; ++i) {
            const int64_t value = i;
            pushAudioChunk(container, &value, blockParams(sizeof value, i));
        }
    });
    int popped = 0;
    int64_t expected = 0;
    const QDeadlineTimer deadline(5000);
    while (popped < blocks && !deadline.hasExpired()) {
        audioDataParams out;
        if (auto* data = popAudioChunk(container, out, 1)) {
            int64_t value = 0;
            std::memcpy(&value, data, sizeof value);
            QCOMPARE(value, expected);
            QCOMPARE(out.ptsValue, expected);
            ++expected;
            ++popped;
        }
    }
    producer.join();
    QCOMPARE(popped, blocks);
}

void AudioQueueTest::fifoCapacity_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("stored");
    // Capacity is 5120 samples here, five 1024-sample quanta: 5000 + 200 overflows and the second
    // block is dropped whole rather than cut, while 5000 + 120 fills it exactly.
    QTest::newRow("overflow drops the whole block") << 5000 << 200 << 5000;
    QTest::newRow("filling exactly is accepted") << 5000 << 120 << 5120;
}

void AudioQueueTest::fifoCapacity()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, stored);
    SamplesBuffer buffer;
    QVERIFY(buffer.init(1, 1024, AV_SAMPLE_FMT_S32));
    add(buffer, counting(0, first));
    add(buffer, counting(first, second));
    QCOMPARE(buffer.storedSamples(), stored);
}

void AudioQueueTest::fifoQuantaKeepArrivalOrder()
{
    SamplesBuffer buffer;
    QVERIFY(buffer.init(1, 1024, AV_SAMPLE_FMT_S32));
    int count = -1;
    // An empty buffer yields null and leaves the count untouched.
    QVERIFY(!buffer.getSamplesQuantum(&count));
    QCOMPARE(count, -1);

    // Five blocks of 300 give 1500 samples; taking one 1024 quantum leaves 476, below a quantum,
    // so nothing is accumulated.
    for (int start = 0; start < 1500; start += 300)  // several small blocks
        add(buffer, counting(start, 300));
    QVERIFY(buffer.isSamplesAccumulated());
    uint8_t** quantum = buffer.getSamplesQuantum(&count);
    QVERIFY(quantum);
    QCOMPARE(count, 1024);
    const auto* samples = reinterpret_cast<const int32_t*>(quantum[0]);
    for (int i = 0; i < 1024; ++i)
        QCOMPARE(samples[i], i);
    QCOMPARE(buffer.storedSamples(), 476);
    QVERIFY(!buffer.isSamplesAccumulated());

    // 476 + 600 = 1076 stored, so the next quantum runs from value 1024 to 2047 and 52 remain.
    add(buffer, counting(1500, 600));
    quantum = buffer.getSamplesQuantum(&count);
    QVERIFY(quantum);
    samples = reinterpret_cast<const int32_t*>(quantum[0]);
    QCOMPARE(samples[0], 1024);  // the first sample left over from before
    QCOMPARE(samples[1023], 2047);
}

void AudioQueueTest::fifoZeroQuantumFallsBack()
{
    SamplesBuffer buffer;
    // A zero quantum falls back to FallbackQuantum; planar float keeps one plane per channel, so
    // quantum[1] is the right channel, and a null count pointer is allowed.
    QVERIFY(buffer.init(2, 0, AV_SAMPLE_FMT_FLTP));
    QCOMPARE(buffer.quantum(), SamplesBuffer::FallbackQuantum);
    std::vector<float> left(SamplesBuffer::FallbackQuantum, 0.5f);
    std::vector<float> right(SamplesBuffer::FallbackQuantum, -0.5f);
    uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(left.data()), reinterpret_cast<uint8_t*>(right.data())};
    buffer.addSamples(planes, SamplesBuffer::FallbackQuantum);
    uint8_t** quantum = buffer.getSamplesQuantum(nullptr);
    QVERIFY(quantum);
    QCOMPARE(reinterpret_cast<const float*>(quantum[1])[7], -0.5f);
    QCOMPARE(buffer.storedSamples(), 0);
}

void AudioQueueTest::fifoFailedAllocationDropsEverything()
{
    SamplesBuffer buffer;
    // Once init fails the buffer stays invalid and every later call is expected to store and
    // return nothing.
    QVERIFY(!buffer.init(1, 1024, AV_SAMPLE_FMT_NONE));  // no such format: allocation fails
    QVERIFY(!buffer.isValid());
    add(buffer, counting(0, 2048));
    QCOMPARE(buffer.storedSamples(), 0);
    QVERIFY(!buffer.isSamplesAccumulated());
    QVERIFY(!buffer.getSamplesQuantum(nullptr));
}

void AudioQueueTest::captureTimesOfLateAndRestartedBlocks()
{
    // 20 ms blocks at 48 kHz of a stream that began at 5 s, each handed over 1 ms after its end:
    // that millisecond nothing can tell, every time is 1 ms late.
    constexpr std::int64_t Ms = 1000000;
    constexpr int Frames = 960;
    constexpr std::int64_t StreamStart = 5000 * Ms;
    AudioCaptureClock clock;
    std::int64_t pts = 0;
    const auto blockStart = [&] { return StreamStart + pts * 1000000000 / 48000; };
    for (int i = 0; i < 50; ++i, pts += Frames)
        QCOMPARE(clock.firstSampleNs(blockStart() + 21 * Ms, pts, 48000, Frames, 48000), blockStart() + Ms);

    // The capture thread was held up for 200 ms: its next ten blocks come at once, late, as soon
    // as the last of them is captured.
    const std::int64_t burstArrival = blockStart() + 10 * 20 * Ms + Ms;
    for (int i = 0; i < 10; ++i, pts += Frames)
        QCOMPARE(clock.firstSampleNs(burstArrival, pts, 48000, Frames, 48000), blockStart() + Ms);

    // A restarted stream counts from 0 again; its first block ends at its arrival.
    QCOMPARE(clock.firstSampleNs(9000 * Ms, 0, 48000, Frames, 48000), 8980 * Ms);
    QCOMPARE(clock.firstSampleNs(9030 * Ms, Frames, 48000, Frames, 48000), 9000 * Ms);

    // Without a stream time a block is taken to end as it arrives.
    AudioCaptureClock untimed;
    // With a zero third argument the time comes from arrival alone: 4800 frames at 48000 Hz are
    // 100 ms, so 700 ms becomes 600 ms.
    QCOMPARE(untimed.firstSampleNs(700 * Ms, 0, 0, 4800, 48000), 600 * Ms);
}

void AudioQueueTest::captureTimesFollowADriftingMicrophone()
{
    // A microphone whose 48 kHz is 0.1 % slow: its stream time falls 1 ms behind per second.
    // After a minute the times are those of the real clock, not of the stream's first block.
    constexpr std::int64_t Ms = 1000000;
    // 47952 is 48000 × 0.999, the microphone's real rate. realStart is where each block truly
    // began, and arrival adds one block at that rate plus 1 ms. Over 60 s stream time alone would
    // lag by about 60 ms, while each result must stay within 4 ms.
    constexpr int Frames = 480;
    AudioCaptureClock clock;
    std::int64_t captured = 0;
    for (std::int64_t pts = 0; pts < 48000 * 60; pts += Frames) {
        const std::int64_t realStart = pts * 1000000000 / 47952;
        captured = clock.firstSampleNs(realStart + Frames * 1000000000LL / 47952 + Ms, pts, 48000, Frames, 48000);
        QVERIFY2(std::abs(captured - realStart) < 4 * Ms,
                 qPrintable(QString("%1 ms off at %2 s").arg((captured - realStart) / 1e6).arg(pts / 48000)));
    }
}

LUMORA_TEST_MAIN(AudioQueueTest)
#include "tst_audioqueue.moc"
