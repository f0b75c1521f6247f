#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <Qt>

class QSettings;

// The main window's place as the user left it, kept apart from a place a screen forced on it
// (maximised, shrunk or moved because the user's place, or the form's size, did not fit). While
// the window stays as it was forced, the user's own geometry is stored beside the one Qt saves
// (an empty one: the form's size), so that a screen where it fits brings it back; a "geometry"
// written since by another version of the program wins. Whatever the user changes on that
// screen (un-maximising, maximising, moving, resizing, full screen) is a new choice of theirs.
class UserWindowGeometry
{
public:
    // The geometry the window opens with: the user's own where it stands in for "geometry".
    static QByteArray stored(const QSettings* settings);

    // The window was placed from `user` (empty: from the form's size); `forced`: the screen made
    // it take the normal geometry `normal` and the states `states` instead.
    void placed(const QByteArray& user, bool forced, const QRect& normal, Qt::WindowStates states);

    // Stores `geometry`, saveGeometry() of the window now at `normal` in `states`, as
    // "geometry"; while the window is as it was forced, the user's own is kept beside it.
    void save(QSettings* settings, const QByteArray& geometry, const QRect& normal, Qt::WindowStates states) const;

private:
    bool isAsForced(const QRect& normal, Qt::WindowStates states) const;

    bool _forced = false;
    QByteArray _user;
    QRect _forcedNormal;
    Qt::WindowStates _forcedStates;
};
