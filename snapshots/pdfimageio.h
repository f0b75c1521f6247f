#pragma once

#include "snapshots/imageio2.h"

#include <QMap>
#include <QVector>

#include <memory>

class QPainter;
class QPdfWriter;

// One picture per Letter page of a PDF document, as large as the page allows without
// distortion and centred; the page resolution follows the quality (75, 150 or 300 dpi).
// Every page added is complete in the file at once, followed by room taken on disk for the
// document's ending (page tree, cross-reference table, trailer), which is written only when the
// document ends. Destroying a writer that was begun and not ended ends it and keeps the file. A
// page that cannot be written leaves the document with the pages before it, on a full disk too.
// A document ended, or dropped, without a page leaves no file: end() fails.
class PdfImageIO : public ImageIO2 {
public:
    PdfImageIO();
    ~PdfImageIO() override;

    bool begin(const QString& path) override;
    bool addPage(const QImage& image) override;
    bool end() override;
    void reject() override;

    // Ends a document this writer left unfinished (a crash) after its last complete page, in
    // place: the file open read-write on `descriptor` is cut there and given its page tree,
    // cross-reference table and trailer. The number of pages it keeps; 0, leaving the file as it
    // was, when there is none, and -1 when the file could not be read or written (`error` says
    // why). The descriptor stays open.
    static int repairFile(int descriptor, QString* error);

private:
    // Where the objects of the document start in the file, as QPdfWriter writes them.
    struct ObjectIndex {
        QMap<int, qint64> offsets;
        QVector<int> pages;
        int catalog = -1;
        int pageRoot = -1;
        int info = -1;
        int lastStarted = -1;  // the object whose first write comes next, else -1
        int highest = 0;
        qint64 kidsSize = 0;  // of the page tree's list of pages

        void see(qint64 position, const char* data, qint64 size);
        // At least the size of tailFor() for any end.
        qint64 endingSizeBound() const;
    };

    // Ends the painter, which writes the rest of the document; false when that failed.
    bool closeDocument();
    // Ends the painter without letting it write anything more into the output, which then
    // refuses writes until resumeOutput().
    void abandonDocument();
    // Makes sure the file has room for the ending of the pages that end at `pagesEnd`; false when
    // the disk has none.
    bool reserveRoomForEnding(qint64 pagesEnd);
    // Writes the page tree, cross-reference table and trailer of the pages that end at
    // `pagesEnd` there, and ends the file after them. False when the output refused them.
    bool writeEnding(qint64 pagesEnd);
    // Ends the document after the pages added, which are all in the file, and moves it into place.
    bool endAfterLastPage();
    // Drops the document and ends the file after the last complete page when there is one.
    bool failPage(const QString& what);
    // The page tree, cross-reference table and trailer for the objects of `objects` before `end`.
    static QByteArray tailFor(const ObjectIndex& objects, qint64 end);

    std::unique_ptr<QPdfWriter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_pageCount = 0;
    qint64 m_pagesEnd = 0;  // where the last complete page ends
    QIODevice* m_output = nullptr;
    ObjectIndex m_objects;
};
