#pragma once

#include "snapshots/imageio2.h"

// One picture per file through Qt's image writer. Every addPage() writes the whole file
// again, so the last page is what remains; end() fails when no page was written. reject()
// removes the file it wrote.
class SimpleImageIO : public ImageIO2 {
public:
    explicit SimpleImageIO(const ImageFormat& format);

    bool begin(const QString& path) override;
    bool addPage(const QImage& image) override;
    bool end() override;

private:
    bool encode(QIODevice* device, const QByteArray& writerFormat, int writerQuality, const QImage& image);

    bool m_written = false;
};
