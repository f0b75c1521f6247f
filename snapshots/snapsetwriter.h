#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QImage;
class QSettings;
class SnapshotManager;

// Where the pages of one snap set go. Lives as long as the set: the manager hands it every
// page with takeSnapshot(), then calls end() to keep the result or reject() to drop it.
// Settings are read once, in the constructor. Main thread only.
class SnapSetWriter : public QObject
{
    Q_OBJECT

public:
    // `manager` is the Qt parent and asks the questions; `settings` is read in the constructor.
    SnapSetWriter(SnapshotManager* manager, QSettings* settings);

    // True once something went wrong; errorString() then says what, in a sentence for the user.
    bool hasFailed() const { return !m_errorString.isEmpty(); }
    const QString& errorString() const { return m_errorString; }

    // Whether end() asks the user for the file's name.
    virtual bool asksForName() const { return false; }
    // Whether the last end() stopped at its name question, which the program ended unanswered
    // (the window was closed meanwhile): the pages stay until end() or reject() is called again.
    virtual bool waitsForName() const { return false; }

    // The stored "saveToDir" of `group` when it is an absolute path, else the Pictures folder.
    static QString targetDir(const QSettings* settings, const QString& group);

public slots:
    // Finishes the set; the absolute path of every file that stays on disk, empty when none.
    virtual QStringList end() = 0;
    // Removes what was written; does nothing after end().
    virtual void reject() = 0;
    // Finishes the set where nobody can be asked anything (the program ends unasked): keeps
    // every page; the files that stay where the user sees them.
    virtual QStringList endUnasked() { return end(); }
    // Adds one page; false when it could not be written (the pages before it stay).
    virtual bool takeSnapshot(const QImage& img) = 0;

protected:
    // Keeps the first failure; the later ones follow from it.
    void setError(const QString& text);
    // Adds a failure that does not follow from an earlier one.
    void addError(const QString& text);
    // Says the failure anew, once what it told the user to do no longer holds.
    void replaceError(const QString& text);
    SnapshotManager* manager() const { return m_manager; }

private:
    SnapshotManager* m_manager;
    QString m_errorString;
};
