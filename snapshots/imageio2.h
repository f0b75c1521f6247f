#pragma once

#include "core/filemoves.h"
#include "snapshots/imageformat.h"
#include "snapshots/imagequality.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QIODevice;
class QImage;

// Writes one or more pictures into a file of one ImageFormat.
//
// Call order: create(), setQuality(), begin(path), addPage() once or more, then end() to keep
// the file or reject() to drop it.
//
// Results: begin(), addPage() and end() return false when that step failed, and
// errorString() says why (the failure is logged too). A failed writer has already removed
// what it wrote and stays failed until the next begin(): later addPage() and end() calls write
// nothing and return false, so a caller that checks end() alone never announces a file that
// was not written. A multi-page writer whose page fails after complete pages keeps those:
// keptPageCount() says how many, and end() completes the file with them and returns true.
// A file appears under its final name only once complete: it is written under a hidden
// temporary name beside it and moved into place. A tagged file (setTemporaryTag) whose move
// fails stays under its temporary name instead, complete: keptFileName() says where.
class ImageIO2 {
public:
    explicit ImageIO2(const ImageFormat& format);
    virtual ~ImageIO2();
    ImageIO2(const ImageIO2&) = delete;
    ImageIO2& operator=(const ImageIO2&) = delete;

    // Tiff with multiPage gives the multi-page TIFF writer; Pdf, and the undefined format with
    // multiPage, the PDF writer; Jpg, Bmp, Png, Tiff and the undefined format without multiPage
    // the single-picture writer; anything else null.
    static std::unique_ptr<ImageIO2> create(const ImageFormat& format, bool multiPage);

    const ImageQuality& quality() const { return m_quality; }
    // Medium until set; set it before begin().
    void setQuality(const ImageQuality& quality) { m_quality = quality; }
    const ImageFormat& format() const { return m_format; }
    // The path being written; empty while no file is open. Moved to a free name when its own
    // was taken (setFreeNameWhenTaken), it is that name from then on.
    const QString& fileName() const { return m_fileName; }
    // The file the last end() kept; empty when it kept none. Stays until the next begin().
    const QString& savedFileName() const { return m_savedFileName; }
    // What went wrong in the last failed step; empty while nothing failed.
    const QString& errorString() const { return m_errorString; }
    // After a failed page: how many complete pages before it the file keeps (0: none, the
    // file is gone).
    int keptPageCount() const { return m_keptPages; }
    // After an end() whose move into place failed: the complete tagged file, left under its
    // temporary name and still recorded by the temporary file observer; empty otherwise. Stays
    // until the next begin().
    const QString& keptFileName() const { return m_keptFileName; }

    // Sees every write to the output with the position it goes to, before it is made.
    using WriteObserver = std::function<void(qint64 position, const char* data, qint64 size)>;

    // Writes into `device` instead of a file (a test's failing device); the device must be
    // open for reading and writing and stays the caller's. Nothing is renamed or removed.
    void setOutputDevice(QIODevice* device) { m_outputDevice = device; }
    // Ends the name of the temporary file with `tag` (".name.XXXXXX<tag>") and holds an
    // exclusive flock() on it while it is written, so that a file a crash left behind can be
    // told from one still growing. Set it before begin().
    void setTemporaryTag(const QString& tag) { m_temporaryTag = tag; }
    const QString& temporaryTag() const { return m_temporaryTag; }
    // Told of each tagged temporary file once it exists and is locked (`exists` true), and once
    // it has been renamed into place or removed (false). Set it before begin().
    using TemporaryFileObserver = std::function<void(const QString& path, bool exists)>;
    void setTemporaryFileObserver(TemporaryFileObserver observer) { m_temporaryFileObserver = std::move(observer); }
    const TemporaryFileObserver& temporaryFileObserver() const { return m_temporaryFileObserver; }

    // Unset (the default), the finished file replaces whatever is under its name by then: an
    // empty file its caller created for it, or one the user chose to replace. Set, it replaces
    // no file but its own: when the name is taken by then, the file goes to the name `freeName`
    // gives, asked again while other programs take each first. Set it before begin().
    using FreeName = std::function<QString()>;
    void setFreeNameWhenTaken(FreeName freeName) { m_freeNameWhenTaken = std::move(freeName); }
    const FreeName& freeNameWhenTaken() const { return m_freeNameWhenTaken; }
    // The system calls that put the finished file under a name that must not be replaced; a
    // test replaces them. Set them before end().
    void setFileCalls(const filemoves::FileCalls& calls) { m_fileCalls = calls; }
    const filemoves::FileCalls& fileCalls() const { return m_fileCalls; }

    virtual bool begin(const QString& path);
    virtual bool addPage(const QImage& image) = 0;
    virtual bool end();
    virtual void reject();

protected:
    // `image` seen as RGB32 when it has an alpha channel that is opaque everywhere (the usual
    // camera snapshot), so that no alpha is stored; else `image` itself. The view shares
    // `image`'s pixels without a reference: keep `image` alive while using it.
    static QImage withoutOpaqueAlpha(const QImage& image);

    // Opens a new output for the file name: a temporary file beside it, or the device of
    // setOutputDevice(). Null after a failure, which is already recorded.
    QIODevice* openOutput();
    // Whether replaceOutput() can work: a file output and no failure.
    bool canReplaceOutput() const;
    // Opens a new output beside the current one and lets `fill` write it from the current one
    // (positioned at its start); on success the new output takes the place of the old, which
    // is removed, else the old one stays as it was. Needs canReplaceOutput().
    bool replaceOutput(const std::function<bool(QIODevice* previous, QIODevice* next)>& fill);
    // Checks that everything reached the output and moves it into place under the file name,
    // or beside it (see setFreeNameWhenTaken).
    bool commitOutput();
    // Closes the output and removes what this writer wrote: the temporary file and a file it
    // has already moved into place.
    void discardOutput();
    // False, recording the failure and discarding the output, when the output has refused data.
    bool checkOutput();
    // Records a failure of `what` (only the first counts), logs it and discards the output.
    // Returns false.
    bool fail(const QString& what);
    // Takes over the failure of a writer this one delegates to, without logging it again.
    bool adoptFailure(const ImageIO2& other);
    // Takes over the saved or kept file of a writer this one delegates to; with a kept file, why
    // it could not be moved into place.
    void adoptSavedFileName(const ImageIO2& other)
    {
        m_savedFileName = other.m_savedFileName;
        m_keptFileName = other.m_keptFileName;
        if (!m_keptFileName.isEmpty())
            m_errorString = other.m_errorString;
    }
    bool failed() const { return m_failed; }
    // Whether the output has refused data, without failing the writer as checkOutput() does.
    bool outputRefused() const;

    // Marks the output written so far as holding `pages` complete pages, which a later failed
    // page keeps. Only a file output can be cut back; on a given device this does nothing.
    void markKeptPages(int pages);
    // Refuses every later write to the output, so that an encoder dropped after a failure
    // cannot finish its file.
    void stopOutput();
    // Takes writes again after stopOutput(), where the output then ends.
    void resumeOutput();
    // Cuts the output back to the last mark, undoing later writes into the part before it,
    // and takes writes again. False when there is no mark with pages or the cut failed.
    bool rollBackToMark();
    // Makes a file output at least `size` bytes long with its room taken on disk, so that no
    // later write below `size` can find the disk full; the new bytes read as zeros. A failure
    // counts as refused data. A given device other than a file needs nothing.
    bool reserveOutput(qint64 size);
    // Ends a file output at `size`, giving back the room reserved beyond it.
    bool truncateOutput(qint64 size);
    // Records a failure of `what` like fail(), but keeps the output, which rollBackToMark()
    // has cut back to the marked pages; end() completes it. Returns false.
    bool failKeepingPages(const QString& what);
    // Records a failed move into place like fail(): `what` for the log. A tagged output is kept
    // under its temporary name (keptFileName()), with `reason` as errorString() even after an
    // earlier failure; any other output is discarded.
    bool failMove(const QString& what, const QString& reason);
    void observeWrites(WriteObserver observer);
    QIODevice* outputDevice() const { return m_outputDevice; }

private:
    struct Output;
    std::unique_ptr<Output> createOutput(QString* error) const;

    ImageQuality m_quality;
    ImageFormat m_format;
    QString m_fileName;
    QString m_errorString;
    bool m_failed = false;
    int m_markedPages = 0;
    int m_keptPages = 0;
    QString m_refusedBeforeRollBack;
    QIODevice* m_outputDevice = nullptr;
    QString m_temporaryTag;
    TemporaryFileObserver m_temporaryFileObserver;
    std::unique_ptr<Output> m_output;
    // A file this writer has moved into place since begin(); removed again on failure.
    QString m_committedFile;
    QString m_savedFileName;
    QString m_keptFileName;
    FreeName m_freeNameWhenTaken;
    filemoves::FileCalls m_fileCalls = filemoves::FileCalls::system();
};
