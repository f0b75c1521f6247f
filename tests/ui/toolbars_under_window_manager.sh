#!/usr/bin/env bash
# The floating tool toolbars after a restart, under a real window manager (Xvfb with openbox):
# a toolbar stored as visible comes back viewable, stacked above the main window, taking the
# pointer, at its stored place; a drag by the user is stored, the window manager's own placing
# is not. The offscreen tests cannot see any of this, as there the window system obeys at once.
#
#   toolbars_under_window_manager.sh <program>
#
# Exits 0 on success, 1 on a failure and 77 (skipped) when Xvfb, openbox or the X tools are
# missing. It starts its own X server on a free display and its own window manager, gives the
# program a home of its own, and ends everything it started.
set -uo pipefail

program=${1:?usage: $0 <program>}
for tool in Xvfb openbox xdotool xwininfo xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/lumora-wm.XXXXXX") || exit 1
xvfb_pid=
wm_pid=
app_pid=

stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null
            return 0
        fi
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

cleanup() {
    stop "$app_pid"
    stop "$wm_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    if [ -n "$app_pid" ] && [ -s "$work/program.log" ]; then
        echo "--- program output ---"
        tail -n 40 "$work/program.log"
    fi
    exit 1
}

# Polls `$@` every 0.1 s until it succeeds or `seconds` have passed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# --- X server and window manager ---------------------------------------------------------

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { [ -s "$work/display" ] || { kill -0 "$xvfb_pid" 2>/dev/null || return 2; return 1; }; }
wait_for 30 display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

mkdir -p "$work/home/.config" "$work/home/.cache" "$work/home/.local/share" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
unset SESSION_MANAGER

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 30 wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"

# --- the program's settings --------------------------------------------------------------

config="$XDG_CONFIG_HOME/CorvantaUSA/Lumora HD Viewer/config2.ini"
mkdir -p "$(dirname "$config")"
# The virtual camera, no what's-new dialog, and both toolbars on at places of their own, over
# the middle of the screen, where the main window (placed in the centre) lies under them.
annotation_place="820 420"
presenter_place="820 620"
cat >"$config" <<EOF
[AnnotationToolsToolBar_annotationToolsToolBar]
floatingPosition=@Point($annotation_place)
visible=true

[PresenterToolsToolBar_presenterToolsToolBar]
floatingPosition=@Point($presenter_place)
visible=true

[mainCamera]
identifier=lumora-virtual-document-camera
name=Virtual Document Camera
resolution=@Size(1280 720)

[update]
whatsNewVersion=1
EOF

# The stored place of a toolbar group as "x y".
stored_place() {
    sed -n "/^\[$1\]/,/^\[/p" "$config" | sed -n 's/^floatingPosition=@Point(\(-\?[0-9]*\) \(-\?[0-9]*\))/\1 \2/p'
}

# --- looking at the windows --------------------------------------------------------------

main_title='CorvantaUSA Lumora HD Viewer'

# The window of the program titled exactly $1 that is viewable, or nothing.
viewable_window() {
    xdotool search --all --onlyvisible --pid "$app_pid" --name "^$1\$" 2>/dev/null | head -n 1
}

# "x y width height" of a window on the screen.
geometry_of() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 }
        END { print x, y, w, h }'
}

# Position of the window in the window manager's stacking order, bottom first; -1 if absent.
stacking_index() {
    local wanted i=0 id
    wanted=$(printf '%d' "$1")
    for id in $(xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/^.*# *//; s/,/ /g'); do
        if [ "$(printf '%d' "$id")" = "$wanted" ]; then
            echo "$i"
            return
        fi
        i=$((i + 1))
    done
    echo -1
}

# The top-level window under the pointer after moving it to x y: the window manager's frame
# around a client.
window_under() {
    xdotool mousemove --sync "$1" "$2"
    xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}

# Whether window $2 is window $1 or lies inside it.
holds_window() {
    [ "$1" = "$2" ] && return 0
    xwininfo -tree -id "$1" 2>/dev/null | grep -qi "$(printf '0x%x ' "$2")"
}

problem=
# Checks the toolbar titled $1 against the place "$2"; sets `problem` and fails when it is not
# viewable, not at that place, below the main window or not the window under the pointer.
toolbar_ok() {
    local title=$1 place=$2 main toolbar x y w h mx my mw mh
    main=$(viewable_window "$main_title")
    [ -n "$main" ] || { problem="the main window is not viewable"; return 1; }
    toolbar=$(viewable_window "$title")
    [ -n "$toolbar" ] || { problem="the toolbar \"$title\" is not viewable"; return 1; }
    read -r x y w h <<<"$(geometry_of "$toolbar")"
    if [ "$x $y" != "$place" ]; then
        problem="the toolbar \"$title\" is at $x $y, not at its stored place $place"
        return 1
    fi
    read -r mx my mw mh <<<"$(geometry_of "$main")"
    if [ $((x + w)) -le "$mx" ] || [ "$x" -ge $((mx + mw)) ] || [ $((y + h)) -le "$my" ] || [ "$y" -ge $((my + mh)) ]; then
        problem="the main window ($mx $my ${mw}x$mh) does not lie under the toolbar \"$title\" ($x $y ${w}x$h)"
        return 1
    fi
    if [ "$(stacking_index "$toolbar")" -le "$(stacking_index "$main")" ]; then
        problem="the toolbar \"$title\" is stacked below the main window"
        return 1
    fi
    local under
    under=$(window_under $((x + w / 2)) $((y + h / 2)))
    if [ -z "$under" ] || ! holds_window "$under" "$toolbar"; then
        problem="the pointer over the toolbar \"$title\" is over window $under, which is not the toolbar ($toolbar)"
        return 1
    fi
    problem=
}

both_toolbars_ok() {
    toolbar_ok 'Annotation Tools' "$annotation_place" && toolbar_ok 'Presenter Tools' "$presenter_place"
}

# Checks both toolbars until they are right, then once more a second later: a window manager
# that places a window late must not have moved it meanwhile.
check_toolbars() {
    local run=$1
    wait_for 30 both_toolbars_ok || fail "run $run: $problem"
    sleep 1
    both_toolbars_ok || fail "run $run, a second later: $problem"
    echo "run $run: both toolbars viewable above the main window at their places"
}

start_program() {
    : >"$work/program.log"
    LUMORA_VIRTUAL_DEVICES=1 QT_QPA_PLATFORM=xcb "$program" >>"$work/program.log" 2>&1 &
    app_pid=$!
    main_shown() { kill -0 "$app_pid" 2>/dev/null && [ -n "$(viewable_window "$main_title")" ]; }
    wait_for 60 main_shown || fail "the main window did not show"
}

# Closes the main window as the user does (through the window manager) and waits for the end.
close_program() {
    local main
    main=$(viewable_window "$main_title")
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key --clearmodifiers alt+F4
    ended() { ! kill -0 "$app_pid" 2>/dev/null; }
    wait_for 30 ended || fail "the program did not end after its window was closed"
    wait "$app_pid" 2>/dev/null
    app_pid=
}

# Drags the toolbar titled $1 by its handle at its left end over dx dy, as the user does.
drag_toolbar() {
    local toolbar x y w h
    toolbar=$(viewable_window "$1")
    read -r x y w h <<<"$(geometry_of "$toolbar")"
    local px=$((x + 4)) py=$((y + h / 2))
    xdotool mousemove --sync "$px" "$py" mousedown 1
    for step in 1 2 3 4 5; do
        xdotool mousemove --sync $((px + $2 * step / 5)) $((py + $3 * step / 5))
    done
    xdotool mouseup 1
}

# --- the runs ----------------------------------------------------------------------------

# Run 1: a start with both toolbars stored as visible at their places, then a drag by the user.
start_program
check_toolbars 1
read -r ax ay <<<"$annotation_place"
drag_toolbar 'Annotation Tools' 150 60
annotation_place="$((ax + 150)) $((ay + 60))"
wait_for 10 toolbar_ok 'Annotation Tools' "$annotation_place" || fail "run 1, after the drag: $problem"
close_program
[ "$(stored_place AnnotationToolsToolBar_annotationToolsToolBar)" = "$annotation_place" ] ||
    fail "run 1 stored the annotation toolbar at $(stored_place AnnotationToolsToolBar_annotationToolsToolBar), not at $annotation_place where the user dragged it"
[ "$(stored_place PresenterToolsToolBar_presenterToolsToolBar)" = "$presenter_place" ] ||
    fail "run 1 stored the presenter toolbar at $(stored_place PresenterToolsToolBar_presenterToolsToolBar), not at $presenter_place"

# Run 2: the restart brings them back where they were, and its close keeps those places.
start_program
check_toolbars 2
close_program
for group in "AnnotationToolsToolBar_annotationToolsToolBar $annotation_place" \
    "PresenterToolsToolBar_presenterToolsToolBar $presenter_place"; do
    read -r name px py <<<"$group"
    [ "$(stored_place "$name")" = "$px $py" ] || fail "run 2 stored $name at $(stored_place "$name"), not at $px $py"
done
echo "PASS"
