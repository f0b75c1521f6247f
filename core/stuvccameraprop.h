#pragma once

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QSize>
#include <QString>

inline uint qHash(const QSize& size, uint seed = 0) noexcept
{
    return ::qHash(qMakePair(size.width(), size.height()), seed);
}

namespace nsVideoLM {

// One camera found on the system, with the pixel formats it offers per picture size.
struct stUVCCameraProp {
    QString devName;
    QString devModelID;
    QString devUniqueID;  // compared with CameraCfg::devUniqueID
    QHash<QSize, QSet<QString>> formats;

    bool operator==(const stUVCCameraProp& other) const;
    bool operator!=(const stUVCCameraProp& other) const { return !(*this == other); }
};

}  // namespace nsVideoLM

Q_DECLARE_METATYPE(nsVideoLM::stUVCCameraProp)
