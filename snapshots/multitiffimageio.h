#pragma once

#include "snapshots/imageio2.h"

#include <memory>

// Several pictures as the pages of one TIFF file. Each page goes into the file as it is
// added; end() completes the file, reject() removes it. Destroying a writer that was begun
// and neither ended nor rejected removes the file as well.
class MultiTiffImageIO : public ImageIO2 {
public:
    // Does the writing for a multi-page TIFF writer (format Tiff); see tiffpagewriter.h.
    class Implementation : public ImageIO2 {
    public:
        Implementation();
    };

    MultiTiffImageIO();
    ~MultiTiffImageIO() override;

    bool begin(const QString& path) override;
    bool addPage(const QImage& image) override;
    bool end() override;
    void reject() override;

private:
    static std::unique_ptr<Implementation> constructImplementation();

    std::unique_ptr<Implementation> m_implementation;
};
