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

        // Pages the caller expects to add; 0 when unknown. Decides whether the file needs the
        // large (BigTIFF) layout.
        void setExpectedPageCount(int pages) { m_expectedPageCount = pages; }
        int expectedPageCount() const { return m_expectedPageCount; }
        // The size a classic file may reach before the file changes to BigTIFF; lowered by
        // tests, which cannot write gigabytes.
        void setClassicSizeLimit(qint64 bytes) { m_classicSizeLimit = bytes; }
        qint64 classicSizeLimit() const { return m_classicSizeLimit; }

        // 4 GiB, less room for directories and strip tables.
        static constexpr qint64 DefaultClassicSizeLimit = (qint64(1) << 32) - (qint64(64) << 20);

    private:
        int m_expectedPageCount = 0;
        qint64 m_classicSizeLimit = DefaultClassicSizeLimit;
    };

    MultiTiffImageIO();
    ~MultiTiffImageIO() override;

    // Pages the caller expects to add (0, the default: unknown). A file whose estimated size
    // may pass the 4 GiB limit of classic TIFF is written as BigTIFF from the start; one that
    // grows towards the limit unexpectedly changes to BigTIFF before the page that would pass
    // it. Set it before begin().
    void setExpectedPageCount(int pages) { m_implementation->setExpectedPageCount(pages); }
    void setClassicSizeLimit(qint64 bytes) { m_implementation->setClassicSizeLimit(bytes); }

    bool begin(const QString& path) override;
    bool addPage(const QImage& image) override;
    bool end() override;
    void reject() override;

private:
    static std::unique_ptr<Implementation> constructImplementation();

    std::unique_ptr<Implementation> m_implementation;
};
