/*
 * stored() opens with the user's geometry only while the ForcedGeometry saved beside it still
 * equals Geometry. placed() records what the screen forced; save() writes Geometry and, through
 * isAsForced(), keeps or removes the user/forced pair.
 */
#include "ui/userwindowgeometry.h"

#include "core/settingskeys.h"

#include <QSettings>

namespace {

// What a window manager or the user changes that tells one place of the window from another.
constexpr Qt::WindowStates PlacingStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

QByteArray UserWindowGeometry::stored(const QSettings* settings)
{
    const QByteArray geometry = readSetting(settings, SGroup::MainWindow, SKey::Geometry).toByteArray();
    // A missing UserGeometry, empty Geometry, or a Geometry changed since the pair was written
    // returns Geometry itself.
    if (!settings || geometry.isEmpty() || !settings->contains(settingsKey(SGroup::MainWindow, SKey::UserGeometry))
        || readSetting(settings, SGroup::MainWindow, SKey::ForcedGeometry).toByteArray() != geometry)
        return geometry;
    return readSetting(settings, SGroup::MainWindow, SKey::UserGeometry).toByteArray();
}

void UserWindowGeometry::placed(const QByteArray& user, bool forced, const QRect& normal, Qt::WindowStates states)
{
    _forced = forced;
    // The user's geometry is kept only when the place was forced.
    _user = forced ? user : QByteArray();
    _forcedNormal = normal;
    // Only the maximised and full-screen bits count, so other state flags never break the match.
    _forcedStates = states & PlacingStates;
}

void UserWindowGeometry::save(QSettings* settings, const QByteArray& geometry, const QRect& normal,
                              Qt::WindowStates states) const
{
    if (!settings)
        return;
    writeSetting(settings, SGroup::MainWindow, SKey::Geometry, geometry);
    // Any change by the user drops the pair, so the new place becomes the one opened with.
    if (isAsForced(normal, states)) {
        writeSetting(settings, SGroup::MainWindow, SKey::UserGeometry, _user);
        writeSetting(settings, SGroup::MainWindow, SKey::ForcedGeometry, geometry);
    } else {
        settings->remove(settingsKey(SGroup::MainWindow, SKey::UserGeometry));
        settings->remove(settingsKey(SGroup::MainWindow, SKey::ForcedGeometry));
    }
}

bool UserWindowGeometry::isAsForced(const QRect& normal, Qt::WindowStates states) const
{
    if (!_forced || (states & PlacingStates) != _forcedStates)
        return false;
    // The form's size has no place of its own: where the window manager put it is no choice.
    return _user.isEmpty() ? normal.size() == _forcedNormal.size() : normal == _forcedNormal;
}
