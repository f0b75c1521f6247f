#pragma once

#include "snapshots/imageio2.h"

#include <memory>

class QPainter;
class QPdfWriter;

// One picture per Letter page of a PDF document, as large as the page allows without
// distortion and centred; the page resolution follows the quality (75, 150 or 300 dpi).
// Destroying a writer that was begun and not ended ends it and keeps the file.
class PdfImageIO : public ImageIO2 {
public:
    PdfImageIO();
    ~PdfImageIO() override;

    bool begin(const QString& path) override;
    bool addPage(const QImage& image) override;
    bool end() override;
    void reject() override;

private:
    // Ends the painter, which writes the rest of the document; false when that failed.
    bool closeDocument();

    std::unique_ptr<QPdfWriter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_pageCount = 0;
};
