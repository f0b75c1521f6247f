#include "snapshots/foldersnapsetwriter.h"

#include "core/settingskeys.h"
#include "snapshots/imageio2.h"
#include "snapshots/snapshotmanager.h"

#include <QImage>
#include <QSettings>

FolderSnapSetWriter::FolderSnapSetWriter(SnapshotManager* manager, QSettings* settings)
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

    const QDir parent(targetDir(settings, SGroup::SnapSetFolder));
    const QString path = SnapshotManager::generateFileName(parent, m_baseName, QString(), !named);
    m_folder = QDir(path);
    if (!m_folder.mkpath(QStringLiteral(".")))
        setError(tr("Could not create the folder %1.").arg(QDir::toNativeSeparators(path)));
    else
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
    m_writtenFiles.append(path);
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
