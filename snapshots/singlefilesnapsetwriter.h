#pragma once

#include "core/filemoves.h"
#include "snapshots/imageformat.h"
#include "snapshots/snapsetwriter.h"

#include <QPointer>
#include <QSettings>
#include <QWidget>

#include <memory>

class ImageIO2;

// Writes every page of a snap set into one multi-page PDF or TIFF file in the snap-set file
// directory ("snapSetFile"). The file grows under a hidden partial name there, which a crash
// leaves for SnapSetRecovery; with "promptName" it is moved to the name the user gives at the end.
class SingleFileSnapSetWriter : public SnapSetWriter
{
    Q_OBJECT

public:
    // Opens the output file at once; hasFailed() tells when that was not possible.
    // `expectedPages` (0: unknown) lets a TIFF file take the large layout when it may need it.
    SingleFileSnapSetWriter(SnapshotManager* manager, QSettings* settings, int expectedPages = 0);
    ~SingleFileSnapSetWriter() override;

    // Parent of the name prompt at the end.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }
    const ImageFormat& format() const { return m_format; }
    // The file being written; empty after end() or reject().
    QString outputPath() const;
    bool asksForName() const override { return m_promptName; }
    // The system calls that put the finished file under its name; a test replaces them.
    void setFileCalls(const filemoves::FileCalls& calls);
    bool waitsForName() const override { return m_waitingForName; }

    // What moveIntoPlace() does with a file that exists under the target name.
    enum class ExistingFile {
        Replace,  // the user chose the name and confirmed replacing it
        Keep,  // the name is the program's: the file goes to a free name beside it
    };
    // Moves `from` to `to`, across file systems by a copy completed beside `to` first; the name
    // used. On failure it is empty, `from` stays where it was and `error` says why. `calls` lets
    // a test play another program that takes `to` just before the move.
    static QString moveIntoPlace(const QString& from, const QString& to, ExistingFile existing, QString* error,
        const filemoves::FileCalls& calls = filemoves::FileCalls::system());

public slots:
    QStringList end() override;
    void reject() override;
    // A set to be named is finished under its hidden name and stays recorded, so that the next
    // start puts it where the user sees it.
    QStringList endUnasked() override;
    bool takeSnapshot(const QImage& img) override;

private:
    // What the user is told when the finished file could not get its name: where the pages are.
    static QString pagesKeptText(const QString& target, const QString& reason, const QString& keptIn);
    // What the user is told when the program ended without asking for the name of a set whose
    // page failed: where its `pages` pages wait in the hidden file `staged`, and the name the
    // next start gives them.
    static QString keptUntilNextStartText(int pages, const QString& staged);
    // Whether the set has no page to keep: none was added, or the first one failed.
    bool keepsNoPage() const;
    // Completes the file of a set to be named under the hidden name it was written to, and
    // returns that name; empty when that failed, told as a failure to save `target`.
    QString completeFile(const QString& target);

    std::unique_ptr<ImageIO2> m_imageWriter;
    ImageFormat m_format;
    QString m_targetDir;
    bool m_promptName = true;
    bool m_waitingForName = false;
    int m_pageCount = 0;  // pages added, the failed one among them
    QString m_pageFailure;  // why the failed page could not be added
    int m_keptAfterFailure = 0;  // the complete pages before it
    QPointer<QWidget> m_dialogParent;
    QPointer<QSettings> m_settings;
    filemoves::FileCalls m_fileCalls = filemoves::FileCalls::system();
};
