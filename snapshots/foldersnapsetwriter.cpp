#include "snapshots/foldersnapsetwriter.h"

#include "core/settingskeys.h"
#include "core/systemerror.h"
#include "snapshots/imageio2.h"
#include "snapshots/snapshotmanager.h"

#include <QImage>
#include <QSettings>

FolderSnapSetWriter::FolderSnapSetWriter(SnapshotManager* manager, QSettings* settings, const filemoves::FileCalls& calls)
    : SnapSetWriter(manager, settings)
{
    const QString name = SnapshotManager::cleanPrefix(
        settings->value(SGroup::SnapSetSession + QLatin1Char('/') + SKey::FilesFolderName).toString());
    const bool named = !name.isEmpty();
    m_baseName = named ? name : QStringLiteral("SnapSet");

    // An id no longer registered would give files without a suffix; the group's default serves.
    const QString group = SGroup::SnapSetFolder + QLatin1Char('/');
    const ImageFormat format =
        imageFormatFromVariant(settings->value(group + SKey::ImageFormat), ImageFormat::defaultFor(SGroup::SnapSetFolder));
    m_imageWriter = ImageIO2::create(format, false);
    m_imageWriter->setQuality(imageQualityFromVariant(settings->value(group + SKey::ImageQuality)));
    m_imageWriter->setFileCalls(calls);
    m_imageWriter->setFreeNameWhenTaken([this] {
        return SnapshotManager::generateFileName(m_folder, m_baseName, m_imageWriter->format().suffix(), true);
    });

    // Another copy of the program may start a set of the same name in the same second: each
    // set gets a folder that did not exist, so that no two mix their pages.
    const QDir parent(targetDir(settings, SGroup::SnapSetFolder));
    QString path;
    int error = 0;
    if (!filemoves::createFreeFolder([&] { return SnapshotManager::generateFileName(parent, m_baseName, QString(), !named); },
            &path, &error, calls)) {
        setError(tr("Could not create the folder %1: %2.").arg(QDir::toNativeSeparators(path), systemErrorText(error)));
        return;
    }
    m_folder = QDir(path);
    m_hasFolder = true;
}

FolderSnapSetWriter::~FolderSnapSetWriter() = default;

bool FolderSnapSetWriter::takeSnapshot(const QImage& img)
{
    if (!m_hasFolder || hasFailed())
        return false;
    const QString path = SnapshotManager::generateFileName(m_folder, m_baseName, m_imageWriter->format().suffix(), true);
    if (!m_imageWriter->begin(path) || !m_imageWriter->addPage(img) || !m_imageWriter->end()) {
        setError(tr("Could not save page %1 as %2: %3")
                     .arg(m_writtenFiles.size() + 1)
                     .arg(QDir::toNativeSeparators(path), m_imageWriter->errorString()));
        m_imageWriter->reject();
        return false;
    }
    m_writtenFiles.append(m_imageWriter->savedFileName());
    return true;
}

QStringList FolderSnapSetWriter::end()
{
    if (!m_hasFolder)
        return {};
    if (m_writtenFiles.isEmpty())
        m_folder.removeRecursively();
    m_hasFolder = false;
    return std::exchange(m_writtenFiles, QStringList());
}

void FolderSnapSetWriter::reject()
{
    if (!m_hasFolder)
        return;
    m_folder.removeRecursively();
    m_hasFolder = false;
    m_writtenFiles.clear();
}
