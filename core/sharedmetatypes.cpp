/*
 * Registers the program's shared value types with Qt's meta-type system and gives most of them
 * equality comparators. registerSharedMetaTypes calls qRegisterMetaType for each type, container
 * and enum that crosses threads or is boxed in a QVariant. It then passes a subset of those types
 * to registerEquality, whose fold expression registers each type's operator== in turn, left to
 * right.
 */
#include "core/sharedmetatypes.h"

#include "core/annotationtextproperties.h"
#include "core/audiocodecparam.h"
#include "core/cameracfg.h"
#include "core/cameratype.h"
#include "core/cursortypes.h"
#include "core/devicestatus.h"
#include "core/infomedia.h"
#include "core/laserproperties.h"
#include "core/magnifyproperties.h"
#include "core/miccfg.h"
#include "core/objectposition.h"
#include "core/orthogonalrotation.h"
#include "core/pipgeometry.h"
#include "core/recordoptions.h"
#include "core/recordstatus.h"
#include "core/snapshotproperties.h"
#include "core/spotlightproperties.h"
#include "core/stuvccameraprop.h"
#include "core/textmirrorwritemode.h"
#include "core/timestampproperties.h"
#include "core/transformparameter.h"
#include "core/videorotationmode.h"

#include <QList>
#include <QObject>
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
    // A queued connection copies its arguments into the receiver's thread. It can only do that for
    // types that have a meta-type id by the time the signal is emitted, which is why these
    // registrations come first.
    qRegisterMetaType<nsVideoLM::CameraCfg>();
    qRegisterMetaType<nsVideoLM::MicCfg>();
    qRegisterMetaType<nsVideoLM::PipGeometry>();
    qRegisterMetaType<nsVideoLM::stUVCCameraProp>();
    qRegisterMetaType<nsVideoLM::CameraType>();
    qRegisterMetaType<nsVideoLM::DeviceKind>();
    qRegisterMetaType<nsVideoLM::DeviceStatus>();
    qRegisterMetaType<QVector<nsVideoLM::stUVCCameraProp>>();
    qRegisterMetaType<QVector<nsVideoLM::MicCfg>>();
    qRegisterMetaType<OrthogonalRotation>();
    qRegisterMetaType<VideoRotationMode>();

    qRegisterMetaType<record::RecordOptions>();
    qRegisterMetaType<record::RecordStatus>();
    qRegisterMetaType<record::InfoMedia>();
    qRegisterMetaType<QList<record::InfoMedia>>();
    qRegisterMetaType<record::audioCodecParam>();
    // The explicit name also registers the spelling record::audioCodecParamList. A queued
    // connection matches a signal's parameter type by its text, so a signature written with this
    // name finds the type.
    qRegisterMetaType<record::audioCodecParamList>("record::audioCodecParamList");
    qRegisterMetaType<std::chrono::seconds>();

    qRegisterMetaType<CursorTypes>();
    qRegisterMetaType<LaserProperties>();
    qRegisterMetaType<SpotLightProperties>();
    qRegisterMetaType<MagnifyProperties>();
    qRegisterMetaType<TimeStampProperties>();
    qRegisterMetaType<TimeStampProperties::ShowMode>();

    qRegisterMetaType<TransformParameter>();
    qRegisterMetaType<AnnotationTextProperties>();
    qRegisterMetaType<ObjectPosition>();
    qRegisterMetaType<TextMirrorWriteMode>();

    qRegisterMetaType<SnapShotProperties>();

    qRegisterMetaType<QList<QUuid>>();
    qRegisterMetaType<Qt::Edges>();
    qRegisterMetaType<Qt::MouseButtons>();
    qRegisterMetaType<Qt::KeyboardModifiers>();

    // registerEqualsComparator needs an operator== for every type listed, or this call does not
    // compile. Some types registered above are left out and get no comparator here: DeviceKind,
    // DeviceStatus, the QVector lists, std::chrono::seconds, QList<QUuid> and the Qt flag types.
    __internal::registerEquality<nsVideoLM::CameraCfg, nsVideoLM::MicCfg, nsVideoLM::PipGeometry,
        nsVideoLM::stUVCCameraProp, nsVideoLM::CameraType, OrthogonalRotation, VideoRotationMode, record::RecordOptions,
        record::RecordStatus, record::InfoMedia, QList<record::InfoMedia>, record::audioCodecParam,
        record::audioCodecParamList, CursorTypes, LaserProperties, SpotLightProperties, MagnifyProperties,
        TimeStampProperties, TimeStampProperties::ShowMode, TransformParameter, AnnotationTextProperties,
        ObjectPosition, TextMirrorWriteMode, SnapShotProperties>();
}
