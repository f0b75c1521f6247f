/*
 * Registers the known containers with RuntimeEnum during static initialisation, and forwards
 * suffix lookup and dialog filters to it. Each static reference refers to the value that
 * RuntimeEnum registered.
 */
#include "recording/recordformat.h"

RecordFormat::RecordFormat(const QString& id, const QString& name, const QString& suffix, const QString& upperSuffix)
    : m_id(id)
    , m_name(name)
    , m_suffix(suffix)
    , m_upperSuffix(upperSuffix)
{
}

namespace {
const RecordFormat& registerFormat(const char* id, const char* name, const char* suffix)
{
    // The upper-case suffix is derived from the lower one: "mp4" also gets "MP4".
    const QString lower = QString::fromLatin1(suffix);
    return RuntimeEnum<RecordFormat>::registerValue(
        RecordFormat(QString::fromLatin1(id), QString::fromLatin1(name), lower, lower.toUpper()));
}
}  // namespace

const RecordFormat& RecordFormat::Wmw = registerFormat("video/wmv", "Wmv", "wmv");
const RecordFormat& RecordFormat::Avi = registerFormat("video/avi", "Avi", "avi");
const RecordFormat& RecordFormat::Mov = registerFormat("video/mov", "Mov", "mov");
const RecordFormat& RecordFormat::Mp4 = registerFormat("video/mp4", "Mp4", "mp4");
const RecordFormat& RecordFormat::Flv = registerFormat("video/flv", "Flv", "flv");
const RecordFormat& RecordFormat::Mpeg = registerFormat("video/mpeg", "Mpeg", "mpeg");

const RecordFormat& RecordFormat::fromSuffix(const QString& suffix, const RecordFormat& fallback)
{
    return RuntimeEnum<RecordFormat>::fromSuffix(suffix, fallback);
}

QString RecordFormat::createFileDialogFilterFor(const QList<RecordFormat>& formats)
{
    return RuntimeEnum<RecordFormat>::fileDialogFilter(formats);
}

QList<RecordFormat> allRecordFormats()
{
    // The order here differs from the registration order. The list holds copies, which still
    // compare equal to the statics because equality falls back to the id.
    return {RecordFormat::Avi, RecordFormat::Mov, RecordFormat::Wmw, RecordFormat::Flv, RecordFormat::Mp4, RecordFormat::Mpeg};
}
