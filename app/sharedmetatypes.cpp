/*
 * Registers the program's value types with Qt's meta-type system, so that they can be carried in
 * QVariant and through queued signal connections, and adds operator==-based comparisons for most
 * of them. registerSharedMetaTypes has to run before a queued connection or a QVariant comparison
 * first uses one of these types.
 */
#include "app/sharedmetatypes.h"

#include "capture/cameracfg.h"
#include "capture/cameratype.h"
#include "capture/miccfg.h"
#include "capture/orthogonalrotation.h"
#include "capture/pipgeometry.h"
#include "capture/stuvccameraprop.h"
#include "capture/videorotationmode.h"
#include "engine/annotationtextproperties.h"
#include "engine/objectposition.h"
#include "engine/textmirrorwritemode.h"
#include "engine/transformparameter.h"
#include "recording/audiocodecparam.h"
#include "recording/infomedia.h"
#include "recording/recordoptions.h"
#include "recording/recordstatus.h"
#include "snapshots/snapshotproperties.h"
#include "view/cursortypes.h"
#include "view/laserproperties.h"
#include "view/magnifyproperties.h"
#include "view/spotlightproperties.h"
#include "view/timestampproperties.h"

#include <QList>
#include <QUuid>
#include <QVector>

namespace __internal {
namespace {

// QVariant comparisons of the types (in tests and wherever values are kept as QVariant) use
// their own operator==.
template <typename... T>
void registerEquality()
{
    (QMetaType::registerEqualsComparator<T>(), ...);
}

}  // namespace
}  // namespace __internal

void registerSharedMetaTypes()
{
    qRegisterMetaType<nsVideoLM::CameraCfg>();
    qRegisterMetaType<nsVideoLM::MicCfg>();
    qRegisterMetaType<nsVideoLM::PipGeometry>();
    qRegisterMetaType<nsVideoLM::stUVCCameraProp>();
    qRegisterMetaType<nsVideoLM::CameraType>();
    // Containers need their own registration, because a QVector of a registered type is a separate
    // meta-type.
    qRegisterMetaType<QVector<nsVideoLM::stUVCCameraProp>>();
    qRegisterMetaType<QVector<nsVideoLM::MicCfg>>();
    qRegisterMetaType<OrthogonalRotation>();
    qRegisterMetaType<VideoRotationMode>();

    qRegisterMetaType<record::RecordOptions>();
    qRegisterMetaType<record::RecordStatus>();
    qRegisterMetaType<record::InfoMedia>();
    qRegisterMetaType<QList<record::InfoMedia>>();
    qRegisterMetaType<record::audioCodecParam>();
    // Also registered under the alias's written name, so that queued connections can match signals
    // and slots whose signatures spell it as record::audioCodecParamList.
    qRegisterMetaType<record::audioCodecParamList>("record::audioCodecParamList");
    // std::chrono::seconds gets no comparator below and is registered only so that it can be
    // transported.
    qRegisterMetaType<std::chrono::seconds>();

    qRegisterMetaType<CursorTypes>();
    qRegisterMetaType<LaserProperties>();
    qRegisterMetaType<SpotLightProperties>();
    qRegisterMetaType<MagnifyProperties>();
    qRegisterMetaType<TimeStampProperties>();
    // The nested ShowMode enum needs a registration of its own, separate from TimeStampProperties.
    qRegisterMetaType<TimeStampProperties::ShowMode>();

    qRegisterMetaType<TransformParameter>();
    qRegisterMetaType<AnnotationTextProperties>();
    qRegisterMetaType<ObjectPosition>();
    qRegisterMetaType<TextMirrorWriteMode>();

    qRegisterMetaType<SnapShotProperties>();

    qRegisterMetaType<QList<QUuid>>();
    // Qt's flag types are registered so that QFlags values can pass through queued connections as
    // well.
    qRegisterMetaType<Qt::Edges>();
    qRegisterMetaType<Qt::MouseButtons>();
    qRegisterMetaType<Qt::KeyboardModifiers>();

    // Each type listed here must have an operator==; the fold expression in registerEquality calls
    // registerEqualsComparator once for each type.
    __internal::registerEquality<nsVideoLM::CameraCfg, nsVideoLM::MicCfg, nsVideoLM::PipGeometry,
        nsVideoLM::stUVCCameraProp, nsVideoLM::CameraType, OrthogonalRotation, VideoRotationMode, record::RecordOptions,
        record::RecordStatus, record::InfoMedia, QList<record::InfoMedia>, record::audioCodecParam,
        record::audioCodecParamList, CursorTypes, LaserProperties, SpotLightProperties, MagnifyProperties,
        TimeStampProperties, TimeStampProperties::ShowMode, TransformParameter, AnnotationTextProperties,
        ObjectPosition, TextMirrorWriteMode, SnapShotProperties>();
}
