#pragma once

#include <QImage>
#include <QObject>

// The engine-side recording controller. Only the frame hand-over is here so far; the encoder,
// its start, stop and status come with the recording.
class RecordHelper : public QObject
{
    Q_OBJECT
public:
    explicit RecordHelper(QObject* parent = nullptr);
    ~RecordHelper() override;

public slots:
    // A composed frame, held by value: the scene never paints into it again.
    void addVideoFrame(QImage frame);
};
