#!/usr/bin/env bash
# The floating tool toolbars across restarts, under a real window manager (Xvfb with openbox),
# as a teacher meets them: on the first start, turned on from the right-click menu, they land
# under the main window's top-left corner, one below the other; a toolbar stored as visible
# comes back viewable, stacked above the main window, taking the pointer, at its stored place;
# one stored as hidden stays hidden and unticked; one docked in the main window comes back
# docked; on a smaller screen than the one the places were stored on, the toolbars come back
# wholly on the screen and the maximised window stays maximised, while the stored places stay
# as they were. A drag by the user is stored, the window manager's own placing is not. A place
# that lies on the screen comes back unmoved, and so does the main window's own place, also
# when it was closed over the options dialog or after a session on a smaller screen, where it
# opened maximised; a flyout opens beside its button on first use; a close over a snap set's
# name dialog asks about the set once and ends as answered, also under the gtk3 platform theme,
# where the file dialogs are Qt's own, and so does a close over a snapshot's "Save As"; under a
# timer snap set's flash a drag on the view draws and the close button asks about the set; a
# termination signal ends the program within seconds and asks nothing, whether it comes while
# the close's question is open or alone, over a running timer snap set, a running recording or
# a manual set's name dialog, keeping the set's pages, the recording and the window's place; a
# set so ended before its first page leaves no file, not even after the next start; one that comes
# while the user drags the live view's picture out ends the drag and the program at once, and so
# does one in the first moments of a start. With the debug console shown the program still ends
# with its main window. A start leaves alone what a listed partial set's name links to, by a
# symbolic or a hard link, and forgets the name.
# The offscreen tests cannot see any of this, as there the window system obeys at once.
#
#   [LUMORA_WM_RUNS="<groups>"] toolbars_under_window_manager.sh <program>
#
# LUMORA_WM_RUNS picks groups of runs (all by default): toolbars, places, closes, flash, signals,
# recovery, or single runs of the last two groups by their numbers.
#
# Exits 0 on success, 1 on a failure and 77 (skipped) when Xvfb, openbox or the X tools are
# missing. It starts its own X server on a free display and its own window manager, gives the
# program a home of its own, and ends everything it started.
#
# Every X tool runs under `timeout`, nothing waits for an event without a bound or for a fixed
# time in its stead (a sleep only gives a window a second to move when it must not), and no
# pipeline has a reader that stops early (which fails the pipeline under pipefail). The bounds
# are those of a machine busy with other builds and tests: a start of the program can take
# minutes there.
set -uo pipefail

program=${1:?usage: $0 <program>}
# The groups of runs: toolbars (runs 1 to 7), places (8 to 11), closes (12, 13), flash (14),
# signals (15 to 21 and 23 to 26), recovery (22 and 27); a run of the last two also alone, by its
# number.
runs=${LUMORA_WM_RUNS:-toolbars places closes flash signals recovery}
for group in $runs; do
    case "$group" in
        toolbars | places | closes | flash | signals | recovery | 1[5-9] | 2[0-7]) ;;
        *)
            echo "LUMORA_WM_RUNS names no group of runs: $group"
            exit 1
            ;;
    esac
done
selected() {
    [[ " $runs " == *" $1 "* ]]
}
for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo timeout; do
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
    # A program still running: which of its windows are mapped, and where its threads are.
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        echo "--- windows of the program ---"
        for window in $(x xdotool search --all --pid "$app_pid" 2>/dev/null); do
            x xwininfo -id "$window" 2>/dev/null | grep -E "xwininfo|Map State"
        done
        if command -v gdb >/dev/null 2>&1; then
            echo "--- threads of the program ---"
            timeout -k 2 60 gdb -p "$app_pid" -batch -ex "thread apply all bt" 2>&1 | grep -E "^Thread|^#"
        fi
    fi
    if [ -s "$work/program.log" ]; then
        echo "--- program output ---"
        tail -n 40 "$work/program.log"
    fi
    exit 1
}

# An X tool call, ended when it has not returned within 20 s (a lost event, a dead server).
x() {
    timeout -k 2 20 "$@"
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

# Xvfb picks a free display itself (under its lock file) and writes its number once it
# listens; the display counts as started once a client has been answered on it.
display_reported() {
    [[ "$(cat "$work/display" 2>/dev/null)" =~ ^[0-9]+$ ]] && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || return 2
    return 1
}
display_answers() {
    kill -0 "$xvfb_pid" 2>/dev/null || return 2
    x xdpyinfo >/dev/null 2>&1
}
wm_running() {
    local check
    kill -0 "$wm_pid" 2>/dev/null || return 2
    check=$(x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    [[ "$check" == *"window id"* ]]
}

# Starts Xvfb with a screen of $1 (WIDTHxHEIGHT) and openbox on it; a server or window
# manager that does not come up is started again, twice at most.
start_display() {
    local size=$1 attempt
    for attempt in 1 2 3; do
        : >"$work/display"
        # -noreset: the server resets when its last client leaves, as xdpyinfo below does,
        # and refuses connections meanwhile, which on a busy machine can be openbox's.
        Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        if wait_for 60 display_reported; then
            export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
            if wait_for 60 display_answers; then
                openbox --sm-disable >"$work/openbox.log" 2>&1 &
                wm_pid=$!
                if wait_for 60 wm_running; then
                    screen_size=${size/x/ }
                    return 0
                fi
                echo "attempt $attempt: openbox did not start on $DISPLAY: $(cat "$work/openbox.log")"
                stop "$wm_pid"
                wm_pid=
            else
                echo "attempt $attempt: display $DISPLAY does not answer: $(cat "$work/xvfb.log")"
            fi
        else
            echo "attempt $attempt: Xvfb did not report a display: $(cat "$work/xvfb.log")"
        fi
        stop "$xvfb_pid"
        xvfb_pid=
    done
    fail "no X server with a window manager could be started"
}

stop_display() {
    stop "$wm_pid"
    wm_pid=
    stop "$xvfb_pid"
    xvfb_pid=
}

mkdir -p "$work/home/.config" "$work/home/.cache" "$work/home/.local/share" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
unset SESSION_MANAGER

# --- the program's settings --------------------------------------------------------------

config="$XDG_CONFIG_HOME/CorvantaUSA/Lumora HD Viewer/config2.ini"
mkdir -p "$(dirname "$config")"
annotation_group=AnnotationToolsToolBar_annotationToolsToolBar
presenter_group=PresenterToolsToolBar_presenterToolsToolBar

# The virtual camera and no what's-new dialog; nothing about the toolbars.
first_start_config() {
    cat >"$config" <<EOF
[mainCamera]
identifier=lumora-virtual-document-camera
name=Virtual Document Camera
resolution=@Size(1280 720)

[update]
whatsNewVersion=1
EOF
}

# The value of key $2 in group $1 of the stored settings.
stored_value() {
    sed -n "/^\[$1\]/,/^\[/p" "$config" | sed -n "s/^$2=//p"
}

# The stored place of a toolbar group as "x y".
stored_place() {
    stored_value "$1" floatingPosition | sed -n 's/^@Point(\(-\?[0-9]*\) \(-\?[0-9]*\))$/\1 \2/p'
}

# Replaces the groups of both toolbars by these places and visibilities.
store_toolbars() {
    local annotation=$1 annotation_visible=$2 presenter=$3 presenter_visible=$4
    local kept
    kept=$(awk -v a="[$annotation_group]" -v p="[$presenter_group]" '
        /^\[/ { skip = ($0 == a || $0 == p) } !skip' "$config")
    printf '%s\n\n[%s]\nfloatingPosition=@Point(%s)\nvisible=%s\n\n[%s]\nfloatingPosition=@Point(%s)\nvisible=%s\n' \
        "$kept" "$annotation_group" "$annotation" "$annotation_visible" \
        "$presenter_group" "$presenter" "$presenter_visible" >"$config"
}

expect_stored() {
    local run=$1 group=$2 place=$3 visible=$4
    [ "$(stored_place "$group")" = "$place" ] ||
        fail "run $run stored $group at $(stored_place "$group"), not at $place"
    [ "$(stored_value "$group" visible)" = "$visible" ] ||
        fail "run $run stored $group as visible=$(stored_value "$group" visible), not $visible"
}

# --- looking at the windows --------------------------------------------------------------

main_title='CorvantaUSA Lumora HD Viewer'

# Sets `window_id` to the window of the program titled exactly $1 that is viewable. xdotool
# gives up a whole search with an X error when any window goes away while it looks at it,
# which says nothing about the window wanted: such a search is made again, and a window found
# before under that title is asked directly. Fails with `problem` set when the window is really
# not viewable. Runs in the calling shell (not in $(...)), which keeps what it found.
declare -A known_window=()
window_id=
viewable_window() {
    local title=$1 found try state
    for try in 1 2 3 4 5; do
        found=$(x xdotool search --all --onlyvisible --pid "$app_pid" --name "^$title\$" 2>"$work/search.err")
        if [ -n "$found" ]; then
            known_window[$title]=${found%%$'\n'*}
            window_id=${known_window[$title]}
            return 0
        fi
        [ -s "$work/search.err" ] || break
        echo "search $try for \"$title\" broke off: $(tr '\n' ' ' <"$work/search.err")" >>"$work/search-misses"
    done
    if [ -n "${known_window[$title]:-}" ]; then
        state=$(map_state "${known_window[$title]}")
        if [ "$state" = IsViewable ]; then
            echo "window ${known_window[$title]} of \"$title\" is viewable, the search did not find it" >>"$work/search-misses"
            window_id=${known_window[$title]}
            return 0
        fi
        problem="\"$title\" is not viewable: window ${known_window[$title]} is ${state:-destroyed}"
    else
        problem="\"$title\" is not viewable (no window of that title was ever found)"
    fi
    return 1
}

# IsViewable, IsUnviewable or IsUnMapped; nothing when the window does not exist.
map_state() {
    local info
    info=$(x xwininfo -id "$1" 2>/dev/null) || return 0
    sed -n 's/^ *Map State: *//p' <<<"$info"
}

# Whether no window of the program is viewable under title $1, by a search that went through.
not_viewable() {
    local found try
    for try in 1 2 3 4 5; do
        found=$(x xdotool search --all --onlyvisible --pid "$app_pid" --name "^$1\$" 2>"$work/search.err")
        [ -z "$found" ] || return 1
        [ -s "$work/search.err" ] || return 0
    done
    return 1
}

# "x y width height" of a window on the screen.
geometry_of() {
    local info line gx= gy= gw= gh=
    info=$(x xwininfo -id "$1" 2>/dev/null) || return 1
    while read -r line; do
        case "$line" in
            "Absolute upper-left X:"*) gx=${line##* } ;;
            "Absolute upper-left Y:"*) gy=${line##* } ;;
            "Width:"*) gw=${line##* } ;;
            "Height:"*) gh=${line##* } ;;
        esac
    done <<<"$info"
    echo "$gx $gy $gw $gh"
}

# Position of the window in the window manager's stacking order, bottom first; -1 if absent.
stacking_index() {
    local wanted i=0 id list
    wanted=$(($1))
    list=$(x xprop -root -notype _NET_CLIENT_LIST_STACKING 2>/dev/null)
    list=${list#*# }
    for id in ${list//,/ }; do
        if [ "$((id))" = "$wanted" ]; then
            echo "$i"
            return
        fi
        i=$((i + 1))
    done
    echo -1
}

# Puts the pointer at x y and waits until the server reports it there (at once when it
# already was); then says where it is as "X Y WINDOW", WINDOW being the top-level window
# under it (the window manager's frame around a client).
pointer_to() {
    local deadline=$((SECONDS + 30)) location px py window line
    while :; do
        x xdotool mousemove "$1" "$2" >/dev/null 2>&1
        location=$(x xdotool getmouselocation --shell 2>/dev/null)
        px= py= window=
        while read -r line; do
            case "$line" in
                X=*) px=${line#X=} ;;
                Y=*) py=${line#Y=} ;;
                WINDOW=*) window=${line#WINDOW=} ;;
            esac
        done <<<"$location"
        if [ "$px" = "$1" ] && [ "$py" = "$2" ]; then
            echo "$window"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Whether window $2 is window $1 or lies inside it.
holds_window() {
    [ "$1" = "$2" ] && return 0
    local tree
    tree=$(x xwininfo -tree -id "$1" 2>/dev/null) || return 1
    [[ "${tree,,}" == *"$(printf '0x%x ' "$2")"* ]]
}

problem=
# Checks the toolbar titled $1 against the place "$2"; sets `problem` and fails when it is not
# viewable, not at that place, not wholly on the screen, below the main window or not the
# window under the pointer.
toolbar_ok() {
    local title=$1 place=$2 main toolbar x y w h mx my mw mh sw sh
    viewable_window "$main_title" && main=$window_id || return 1
    viewable_window "$title" && toolbar=$window_id || return 1
    read -r x y w h <<<"$(geometry_of "$toolbar")"
    [ -n "$h" ] || { problem="the toolbar \"$title\" went away while it was looked at"; return 1; }
    if [ "$x $y" != "$place" ]; then
        problem="the toolbar \"$title\" is at $x $y, not at its place $place"
        return 1
    fi
    read -r sw sh <<<"$screen_size"
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$sw" ] || [ $((y + h)) -gt "$sh" ]; then
        problem="the toolbar \"$title\" ($x $y ${w}x$h) is not wholly on the ${sw}x$sh screen"
        return 1
    fi
    read -r mx my mw mh <<<"$(geometry_of "$main")"
    [ -n "$mh" ] || { problem="the main window went away while it was looked at"; return 1; }
    if [ $((x + w)) -le "$mx" ] || [ "$x" -ge $((mx + mw)) ] || [ $((y + h)) -le "$my" ] || [ "$y" -ge $((my + mh)) ]; then
        problem="the main window ($mx $my ${mw}x$mh) does not lie under the toolbar \"$title\" ($x $y ${w}x$h)"
        return 1
    fi
    if [ "$(stacking_index "$toolbar")" -le "$(stacking_index "$main")" ]; then
        problem="the toolbar \"$title\" is stacked below the main window"
        return 1
    fi
    local under
    under=$(pointer_to $((x + w / 2)) $((y + h / 2))) || {
        problem="the pointer did not reach the toolbar \"$title\""
        return 1
    }
    if [ -z "$under" ] || ! holds_window "$under" "$toolbar"; then
        problem="the pointer over the toolbar \"$title\" is over window $under, which is not the toolbar ($toolbar)"
        return 1
    fi
    problem=
}

# Checks each "title|place" until all are right, then once more a second later: a window
# manager that places a window late must not have moved it meanwhile.
check_toolbars() {
    local run=$1 item
    shift
    all_ok() {
        for item in "$@"; do
            toolbar_ok "${item%%|*}" "${item#*|}" || return 1
        done
    }
    wait_for 120 all_ok "$@" || fail "run $run: $problem"
    sleep 1
    all_ok "$@" || fail "run $run, a second later: $problem"
    echo "[${SECONDS}s] run $run: ${#@} toolbar(s) viewable above the main window at their places"
}

# Checks that no top-level toolbar titled $2 shows, now and a second later.
check_not_shown() {
    local run=$1 title=$2
    not_viewable "$title" || fail "run $run: the toolbar \"$title\" shows as a window of its own"
    sleep 1
    not_viewable "$title" || fail "run $run, a second later: the toolbar \"$title\" shows as a window of its own"
}

start_program() {
    : >"$work/program.log"
    known_window=()
    # program_theme: the platform theme Qt loads, as a desktop session sets it (gtk3 for GNOME,
    # Xfce, Cinnamon, MATE); none by default.
    env LUMORA_VIRTUAL_DEVICES=1 QT_QPA_PLATFORM=xcb ${program_theme:+QT_QPA_PLATFORMTHEME=$program_theme} \
        "$program" >>"$work/program.log" 2>&1 &
    app_pid=$!
    main_shown() { kill -0 "$app_pid" 2>/dev/null && viewable_window "$main_title"; }
    wait_for 300 main_shown || fail "the main window did not show"
    echo "[${SECONDS}s] the program shows its window"
}

active_is() {
    local active
    active=$(x xdotool getactivewindow 2>/dev/null) || return 1
    [ "$active" = "$1" ]
}

# Makes the window titled $1 the active one, asking the window manager again until it is.
activate_window() {
    local window deadline=$((SECONDS + 90))
    viewable_window "$1" && window=$window_id || fail "$problem"
    until active_is "$window"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "\"$1\" did not become the active window"
        x xdotool windowactivate "$window" >/dev/null 2>&1
        wait_for 2 active_is "$window" && break
    done
}

activate_main() {
    activate_window "$main_title"
}

# Presses Alt+F4 on the active window and waits for the program to end; $1 says how it was closed.
press_alt_f4_until_end() {
    x xdotool key --clearmodifiers alt+F4
    ended() { ! kill -0 "$app_pid" 2>/dev/null; }
    wait_for 120 ended || fail "the program did not end after its window was closed$1"
    wait "$app_pid" 2>/dev/null
    app_pid=
    echo "[${SECONDS}s] the program ended$1"
}

# Whether the program ended with status 0 within $2 seconds (120 unless given); $1 says which run.
expect_end() {
    local status limit=${2:-120}
    ended() { ! kill -0 "$app_pid" 2>/dev/null; }
    wait_for "$limit" ended || fail "run $1: the program did not end within $limit s"
    wait "$app_pid" 2>/dev/null
    status=$?
    app_pid=
    [ "$status" = 0 ] || fail "run $1: the program ended with status $status"
}

# Closes the main window as the user does (through the window manager) and waits for the end.
close_program() {
    activate_main
    press_alt_f4_until_end ""
}

# Presses button 1 at x y, moves the pointer over dx dy in steps and lets go, as the user
# drags.
drag_from() {
    local px=$1 py=$2 dx=$3 dy=$4 step
    pointer_to "$px" "$py" >/dev/null || fail "the pointer did not reach $px $py"
    x xdotool mousedown 1
    for step in 1 2 3 4 5; do
        pointer_to $((px + dx * step / 5)) $((py + dy * step / 5)) >/dev/null || fail "the pointer did not follow the drag"
    done
    x xdotool mouseup 1
}

# Drags the toolbar titled $1 by its handle at its left end over dx dy, as the user does.
drag_toolbar() {
    local toolbar x y w h
    viewable_window "$1" && toolbar=$window_id || fail "$problem"
    read -r x y w h <<<"$(geometry_of "$toolbar")"
    drag_from $((x + 4)) $((y + h / 2)) "$2" "$3"
}

# Whether window $1 is a popup menu.
is_menu() {
    local type
    type=$(x xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null) || return 1
    [[ "$type" == *_NET_WM_WINDOW_TYPE_POPUP_MENU* ]]
}

# Whether a popup menu of the program shows; sets `menu_id` to it. The menu is told by its window
# type, not as the window that was not there before: a search that broke off (see
# viewable_window) would make any window of the program look new.
menu_id=
menu_open() {
    local id
    for id in $(x xdotool search --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
        if is_menu "$id"; then
            menu_id=$id
            return 0
        fi
    done
    return 1
}

# Opens the right-click menu over the live view and picks its entry number $1 (1 the
# presenter toolbar, 2 the annotation toolbar) with the keyboard.
toggle_from_menu() {
    local main mx my mw mh menu
    activate_main
    viewable_window "$main_title" && main=$window_id || fail "$problem"
    read -r mx my mw mh <<<"$(geometry_of "$main")"
    pointer_to $((mx + mw / 2)) $((my + mh / 3)) >/dev/null || fail "the pointer did not reach the live view"
    x xdotool click 3
    wait_for 60 menu_open || fail "the right-click menu did not open"
    menu=$menu_id
    local i
    for ((i = 0; i < $1; i++)); do
        x xdotool key Down
    done
    x xdotool key Return
    menu_closed() { [ "$(map_state "$menu")" != IsViewable ]; }
    wait_for 60 menu_closed || fail "the right-click menu (window $menu) did not close"
}

# Sets cx cy to the top-left corner of the main window (its client area, without the frame).
main_corner() {
    local main mw mh
    viewable_window "$main_title" && main=$window_id || fail "$problem"
    read -r cx cy mw mh <<<"$(geometry_of "$main")"
}

# Sets th to the height of the toolbar titled $1.
toolbar_height() {
    local toolbar tx ty tw
    viewable_window "$1" && toolbar=$window_id || fail "$problem"
    read -r tx ty tw th <<<"$(geometry_of "$toolbar")"
}

# Whether the main window is maximised.
maximized() {
    local state
    viewable_window "$main_title" || return 1
    state=$(x xprop -id "$window_id" _NET_WM_STATE 2>/dev/null) || return 1
    [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

# --- the runs on a 1920x1080 screen ------------------------------------------------------

if selected toolbars; then
    start_display 1920x1080

    # Run 1: the first start. No toolbar shows until the user turns both on from the right-click
    # menu, annotation first; they land under the main window's corner, one below the other.
    first_start_config
    start_program
    check_not_shown 1 'Annotation Tools'
    check_not_shown 1 'Presenter Tools'
    toggle_from_menu 2
    main_corner
    annotation_place="$((cx + 20)) $((cy + 20))"
    check_toolbars 1 "Annotation Tools|$annotation_place"
    toggle_from_menu 1
    toolbar_height 'Annotation Tools'
    presenter_place="$((cx + 20)) $((cy + 20 + th + 10))"
    check_toolbars 1 "Annotation Tools|$annotation_place" "Presenter Tools|$presenter_place"
    close_program
    expect_stored 1 "$annotation_group" "$annotation_place" true
    expect_stored 1 "$presenter_group" "$presenter_place" true

    # Run 2: both toolbars stored as visible at places of their own, over the middle of the
    # screen where the main window (placed in the centre) lies under them; then a drag by the user.
    annotation_place="820 420"
    presenter_place="820 620"
    store_toolbars "$annotation_place" true "$presenter_place" true
    start_program
    check_toolbars 2 "Annotation Tools|$annotation_place" "Presenter Tools|$presenter_place"
    read -r ax ay <<<"$annotation_place"
    drag_toolbar 'Annotation Tools' 150 60
    annotation_place="$((ax + 150)) $((ay + 60))"
    wait_for 60 toolbar_ok 'Annotation Tools' "$annotation_place" || fail "run 2, after the drag: $problem"
    close_program
    expect_stored 2 "$annotation_group" "$annotation_place" true
    expect_stored 2 "$presenter_group" "$presenter_place" true

    # Run 3: the restart brings them back where they were, and its close keeps those places.
    start_program
    check_toolbars 3 "Annotation Tools|$annotation_place" "Presenter Tools|$presenter_place"
    close_program
    expect_stored 3 "$annotation_group" "$annotation_place" true
    expect_stored 3 "$presenter_group" "$presenter_place" true

    # Run 4: the presenter toolbar stored as hidden stays hidden, and it is unticked: one pick
    # in the menu shows it at its place.
    store_toolbars "$annotation_place" true "$presenter_place" false
    start_program
    check_toolbars 4 "Annotation Tools|$annotation_place"
    check_not_shown 4 'Presenter Tools'
    close_program
    expect_stored 4 "$presenter_group" "$presenter_place" false
    start_program
    check_not_shown 4 'Presenter Tools'
    toggle_from_menu 1
    check_toolbars 4 "Annotation Tools|$annotation_place" "Presenter Tools|$presenter_place"

    # Run 5: the user docks the presenter toolbar in the main window (dragged by its handle to
    # the window's top edge); it comes back docked, and its floating place stays stored.
    main_corner
    viewable_window 'Presenter Tools' && presenter=$window_id || fail "run 5: $problem"
    read -r px py pw ph <<<"$(geometry_of "$presenter")"
    drag_from $((px + 4)) $((py + ph / 2)) $((cx + 300 - px - 4)) $((cy + 8 - py - ph / 2))
    wait_for 60 not_viewable 'Presenter Tools' || fail "run 5: the presenter toolbar did not dock"
    close_program
    [ "$(stored_value "$presenter_group" docked)" = true ] || fail "run 5 did not store the presenter toolbar as docked"
    # Its floating place is where the drag left it before it docked.
    presenter_place=$(stored_place "$presenter_group")
    [ -n "$presenter_place" ] || fail "run 5 stored no floating place for the docked presenter toolbar"
    start_program
    check_toolbars 5 "Annotation Tools|$annotation_place"
    check_not_shown 5 'Presenter Tools'
    close_program
    [ "$(stored_value "$presenter_group" docked)" = true ] || fail "run 5 did not keep the presenter toolbar docked"
    expect_stored 5 "$presenter_group" "$presenter_place" true

    # Run 6: both floating again, and the main window maximised by the user (a double click on
    # its title bar) before the close.
    store_toolbars "$annotation_place" true "$presenter_place" true
    start_program
    check_toolbars 6 "Annotation Tools|$annotation_place" "Presenter Tools|$presenter_place"
    main_corner
    activate_main
    pointer_to $((cx + 200)) $((cy - 8)) >/dev/null || fail "run 6: the pointer did not reach the title bar"
    x xdotool click --repeat 2 --delay 80 1
    wait_for 60 maximized || fail "run 6: the main window did not maximise"
    close_program
    stop_display

    # --- a restart on a 1280x720 screen ------------------------------------------------------

    # Run 7: places stored on the large screen, one wholly beyond the small one and one partly;
    # both come back wholly on the screen, the window stays maximised and takes the screen without
    # a word on the terminal, and the stored places stay as the user left them.
    annotation_place="1700 950"
    presenter_place="1100 600"
    store_toolbars "$annotation_place" true "$presenter_place" true
    start_display 1280x720
    start_program
    wait_for 120 maximized || fail "run 7: the main window did not open maximised"
    fitted_ok() {
        local title toolbar x y w h mx my mw mh
        viewable_window "$main_title" && main=$window_id || return 1
        read -r mx my mw mh <<<"$(geometry_of "$main")"
        if [ $((mx + mw)) -gt 1280 ] || [ $((my + mh)) -gt 720 ]; then
            problem="the main window ($mx $my ${mw}x$mh) does not fit the 1280x720 screen"
            return 1
        fi
        for title in 'Annotation Tools' 'Presenter Tools'; do
            viewable_window "$title" && toolbar=$window_id || return 1
            read -r x y w h <<<"$(geometry_of "$toolbar")"
            toolbar_ok "$title" "$x $y" || return 1
        done
    }
    wait_for 120 fitted_ok || fail "run 7: $problem"
    sleep 1
    fitted_ok || fail "run 7, a second later: $problem"
    echo "[${SECONDS}s] run 7: both toolbars viewable on the smaller screen, the window maximised"
    if grep -q 'window geometry' "$work/program.log"; then
        fail "run 7: the program wrote about the window geometry on the terminal"
    fi
    close_program
    expect_stored 7 "$annotation_group" "$annotation_place" true
    expect_stored 7 "$presenter_group" "$presenter_place" true
    stop_display
fi

# --- the window's own place, and a flyout, on a 1920x1080 screen again --------------------

start_display 1920x1080

# Checks that the main window is at "$1" (its own top-left corner, without the frame).
main_at() {
    local main x y w h
    viewable_window "$main_title" && main=$window_id || return 1
    read -r x y w h <<<"$(geometry_of "$main")"
    if [ "$x $y" != "$1" ]; then
        problem="the main window is at $x $y, not at $1"
        return 1
    fi
    problem=
}

# Checks the main window's place until it is right, then once more a second later.
check_main_place() {
    local run=$1 place=$2
    wait_for 120 main_at "$place" || fail "run $run: $problem"
    sleep 1
    main_at "$place" || fail "run $run, a second later: $problem"
    echo "[${SECONDS}s] run $run: the main window is at $place"
}

# Moves the main window (not maximised) to x y as the user does, and waits until it is there.
move_main() {
    local main
    viewable_window "$main_title" && main=$window_id || fail "$problem"
    x xdotool windowmove "$main" "$1" "$2" >/dev/null 2>&1
    wait_for 60 main_at "$1 $2" || fail "the main window did not move to $1 $2: $problem"
}

if selected places; then
    # Run 8: the window left where the user put it, not maximised and partly below the screen's
    # bottom, with both toolbars left over it near that bottom: across three restarts the window
    # does not move by a pixel and the toolbars stay at their places, over the main toolbar or not.
    first_start_config
    start_program
    move_main 850 380
    close_program
    annotation_place="1400 950"
    presenter_place="1450 1013"
    store_toolbars "$annotation_place" true "$presenter_place" true
    for restart in 1 2 3; do
        start_program
        check_main_place "8.$restart" "850 380"
        check_toolbars "8.$restart" "Annotation Tools|$annotation_place" "Presenter Tools|$presenter_place"
        close_program
        expect_stored "8.$restart" "$annotation_group" "$annotation_place" true
        expect_stored "8.$restart" "$presenter_group" "$presenter_place" true
    done

    # Run 9: the first use of the laser flyout in a fresh home: the presenter toolbar turned on
    # from the right-click menu, Laser pressed; the flyout opens beside the button, below or above
    # it, and not where the toolbar was before the program placed it.
    first_start_config
    start_program
    toggle_from_menu 1
    main_corner
    check_toolbars 9 "Presenter Tools|$((cx + 20)) $((cy + 20))"
    viewable_window 'Presenter Tools' && presenter=$window_id || fail "run 9: $problem"
    read -r px py pw ph <<<"$(geometry_of "$presenter")"
    # The fourth of the toolbar's buttons after its handle (Spotlight, Magnify, Mask, Laser).
    laser_x=$((px + 177))
    pointer_to "$laser_x" $((py + ph / 2)) >/dev/null || fail "run 9: the pointer did not reach the Laser button"
    x xdotool click 1
    flyout_beside_laser() {
        local flyout fx fy fw fh below above
        viewable_window Form && flyout=$window_id || return 1
        read -r fx fy fw fh <<<"$(geometry_of "$flyout")"
        [ -n "$fh" ] || { problem="the laser flyout went away while it was looked at"; return 1; }
        below=false
        above=false
        [ "$fy" -ge $((py + ph / 2)) ] && [ "$fy" -le $((py + ph + 10)) ] && below=true
        [ $((fy + fh)) -le $((py + ph / 2)) ] && [ $((fy + fh)) -ge $((py - 10)) ] && above=true
        if [ "$fx" -gt "$laser_x" ] || [ $((fx + fw)) -le "$laser_x" ] || { ! $below && ! $above; }; then
            problem="the laser flyout ($fx $fy ${fw}x$fh) is not beside the Laser button at $laser_x of the toolbar at $px $py"
            return 1
        fi
        problem=
    }
    wait_for 60 flyout_beside_laser || fail "run 9: $problem"
    sleep 1
    flyout_beside_laser || fail "run 9, a second later: $problem"
    echo "[${SECONDS}s] run 9: the laser flyout opens beside its button"
    close_program

    # Run 10: a home where no camera was chosen, so that the options open at every start; the
    # user moves the main window, clicks on it and closes it with Alt+F4 while the options are
    # still open. The program ends, and the window comes back where it was, each time.
    printf '[update]\nwhatsNewVersion=1\n' >"$config"
    # Closes the program with Alt+F4 on the main window while the options dialog is open.
    close_over_options() {
        local run=$1 main options mx my mw mh deadline
        wait_for 120 viewable_window Options || fail "run $run: the options did not open: $problem"
        options=$window_id
        viewable_window "$main_title" && main=$window_id || fail "run $run: $problem"
        # The options aside, so that a click reaches the main window.
        x xdotool windowmove "$options" 0 0 >/dev/null 2>&1
        read -r mx my mw mh <<<"$(geometry_of "$main")"
        deadline=$((SECONDS + 90))
        until active_is "$main"; do
            [ "$SECONDS" -lt "$deadline" ] || fail "run $run: a click did not make the main window the active one"
            pointer_to $((mx + mw - 200)) $((my + 200)) >/dev/null || fail "run $run: the pointer did not reach the main window"
            x xdotool click 1
            wait_for 2 active_is "$main" && break
        done
        press_alt_f4_until_end " over the options (run $run)"
    }
    start_program
    move_main 850 380
    close_over_options 10
    for restart in 1 2; do
        start_program
        check_main_place "10.$restart" "850 380"
        close_over_options "10.$restart"
    done

    # Run 11: the window's own place across a session on a smaller screen. Left not maximised at
    # 448 163 on 1920x1080, it opens maximised on 1280x720, where it does not fit, and is closed
    # there untouched; back on 1920x1080 it opens where and as the user left it, not maximised.
    window_place_across_a_smaller_screen() {
        local main x y w h
        first_start_config
        start_program
        move_main 448 163
        close_program
        stop_display
        start_display 1280x720
        start_program
        wait_for 120 maximized || fail "run 11: the main window did not open maximised on 1280x720"
        sleep 1
        maximized || fail "run 11: the main window did not stay maximised on 1280x720"
        close_program
        stop_display
        start_display 1920x1080
        start_program
        check_main_place 11 "448 163"
        viewable_window "$main_title" && main=$window_id || fail "run 11: $problem"
        read -r x y w h <<<"$(geometry_of "$main")"
        [ "${w}x$h" = 1024x768 ] || fail "run 11: the main window is ${w}x$h, not 1024x768"
        ! maximized || fail "run 11: the main window opened maximised"
        close_program
    }
    window_place_across_a_smaller_screen
fi

# Run 12: a snap set into one PDF that is named at its end: two pages, Done, and while its
# "Save As" is open the main window's close button is clicked. The question whether to save the
# set comes once that dialog has ended, once; Save asks the name again and keeps the set under
# it, No drops it, Cancel keeps the window open and asks the name again. The program never dies,
# and it keeps the window's place.
click_at() {
    pointer_to "$1" "$2" >/dev/null || fail "the pointer did not reach $1 $2"
    x xdotool click 1
}

# Whether the active window's _NET_WM_NAME is $1.
active_is_named() {
    local active name
    active=$(x xdotool getactivewindow 2>/dev/null) || return 1
    name=$(x xprop -id "$active" _NET_WM_NAME 2>/dev/null) || return 1
    [ "${name#*= }" = "\"$1\"" ]
}

# Types the name $1 into the "Save As" dialog and confirms it; $2 says which run.
name_the_set() {
    wait_for 120 viewable_window 'Save As' || fail "$2: the set's name was not asked: $problem"
    activate_window 'Save As'
    x xdotool type --delay 40 "$1"
    x xdotool key Return
}

# The pages the snap set files in folder $1 hold so far, hidden, partial or complete. QPdfWriter
# begins each page's object with a line of its own once the page's picture is in the file, and
# the program writes a page out whole before it handles anything else; a partial file has no
# page tree yet that pdfinfo could read.
pages_written() {
    local file count total=0
    for file in "$1"/.*.pdf* "$1"/*.pdf; do
        [ -f "$file" ] || continue
        count=$(grep -acx '/Type /Page' "$file")
        total=$((total + ${count:-0}))
    done
    echo "$total"
}

# Whether the snap set files in folder $1 hold $2 pages or more.
pages_at_least() {
    [ "$(pages_written "$1")" -ge "$2" ]
}

# Starts a manual snap set through its wizard, with the settings stored (the main window at $2 $3,
# height $4), takes $6 pages (two unless given) into folder $5, each once the page before is in
# the file (a click the set's window did not take is made again), and presses Done, which asks
# the set's name. With no page to take it leaves the set running, its window open, without Done.
# $1 names the run.
manual_set_up_to_its_name() {
    local run=$1 mx=$2 my=$3 mh=$4 sets=$5 pages=${6:-2} wx wy ww wh sx sy sw sh page tries
    # The snap set button, the third of the main toolbar.
    click_at $((mx + 283)) $((my + mh - 35))
    wait_for 120 viewable_window Dialog || fail "run $run: the snap set wizard did not open: $problem"
    read -r wx wy ww wh <<<"$(geometry_of "$window_id")"
    click_at $((wx + ww - 150)) $((wy + wh - 24))
    wait_for 120 viewable_window 'Manual SnapSet' || fail "run $run: the set's window did not open: $problem"
    read -r sx sy sw sh <<<"$(geometry_of "$window_id")"
    [ "$pages" -gt 0 ] || return 0
    for page in $(seq "$pages"); do
        for tries in 1 2 3; do
            click_at $((sx + 119)) $((sy + 40))
            wait_for 60 pages_at_least "$sets" "$page" && continue 2
        done
        fail "run $run: the manual set's file holds $(pages_written "$sets") pages after page $page was taken"
    done
    click_at $((sx + 170)) $((sy + 136))
    wait_for 120 viewable_window 'Save As' || fail "run $run: Done did not ask the set's name: $problem"
}

close_over_set_name() {
    local answer=$1 run="${2:-12} ($1)" main mx my mw mh qx qy qw qh question files
    local sets="$work/sets-$answer"
    first_start_config
    printf '\n[snapSetFile]\nimageFormat=text/pdf\npromptName=true\nsaveToDir=%s\n\n[snapSetSession]\nmanualMode=true\nsnapToSingleFile=true\n' \
        "$sets" >>"$config"
    start_program
    viewable_window "$main_title" && main=$window_id || fail "run $run: $problem"
    read -r mx my mw mh <<<"$(geometry_of "$main")"
    manual_set_up_to_its_name "$run" "$mx" "$my" "$mh" "$sets"
    # The close button of the main window's title bar.
    click_at $((mx + mw - 11)) $((my - 11))
    # The question has no title of its own, so only _NET_WM_NAME names it, where xdotool does not look.
    wait_for 120 active_is_named 'Lumora HD Viewer' || fail "run $run: the close did not ask about the set"
    not_viewable 'Save As' || fail "run $run: the set's name dialog stayed open under the question"
    question=$(x xdotool getactivewindow 2>/dev/null) || fail "run $run: the question went away"
    read -r qx qy qw qh <<<"$(geometry_of "$question")"
    # Its buttons: Save, No, Cancel.
    case "$answer" in
        Save) click_at $((qx + 82)) $((qy + 60)) ;;
        # By its key: the gtk3 theme orders the buttons as GTK does.
        No) x xdotool key --clearmodifiers alt+n ;;
        Cancel) click_at $((qx + 255)) $((qy + 60)) ;;
    esac
    [ "$answer" = No ] || name_the_set set1 "run $run"
    if [ "$answer" = Cancel ]; then
        saved() { [ -s "$sets/set1.pdf" ]; }
        wait_for 120 saved || fail "run $run: the set was not saved after its name was asked again"
        kill -0 "$app_pid" 2>/dev/null || fail "run $run: the program ended although the close was cancelled"
        close_program
    else
        expect_end "$run"
    fi
    files=$(ls -A "$sets" 2>/dev/null)
    if [ "$answer" = No ]; then
        [ -z "$files" ] || fail "run $run: the dropped set left $files"
    else
        [ "$files" = set1.pdf ] || fail "run $run: the set's folder holds \"$files\", not set1.pdf"
        if command -v pdfinfo >/dev/null 2>&1; then
            pdfinfo "$sets/set1.pdf" >/dev/null 2>&1 || fail "run $run: set1.pdf cannot be read"
        fi
    fi
    [ -n "$(stored_value mainWindow geometry)" ] || fail "run $run: the window's place was not kept"
    echo "[${SECONDS}s] run $run: the close over the set's name dialog asked once and ended as answered"
}
if selected closes; then
    for answer in Save No Cancel; do
        close_over_set_name "$answer"
    done
fi

# Whether the window $1 was made by Qt, as the main window was, and not by another toolkit
# (GTK's dialogs are classed after the program's file name alone).
made_by_qt() {
    local main class
    viewable_window "$main_title" && main=$window_id || return 1
    class=$(x xprop -id "$1" WM_CLASS 2>/dev/null) || return 1
    [ "$class" = "$(x xprop -id "$main" WM_CLASS 2>/dev/null)" ]
}

# Run 13: under the gtk3 platform theme of GNOME, Xfce, Cinnamon and MATE the file dialogs are
# Qt's own, which a close ends and awaits: the close over the set's name asks about the set
# once and, answered No, ends the program and keeps nothing; the close over a single
# snapshot's "Save As" ends the program.
close_under_gtk3() {
    if [ -z "$(find /usr/lib -path '*platformthemes/libqgtk3.so' -print -quit 2>/dev/null)" ]; then
        echo "run 13 left out: Qt's gtk3 platform theme (qt5-gtk-platformtheme) is not installed"
        return
    fi
    program_theme=gtk3
    close_over_set_name No 13
    first_start_config
    shots="$work/shots"
    printf '\n[snapshots]\npromptName=true\nsaveToDir=%s\n' "$shots" >>"$config"
    start_program
    viewable_window "$main_title" && main=$window_id || fail "run 13: $problem"
    read -r mx my mw mh <<<"$(geometry_of "$main")"
    # The snapshot button, the second of the main toolbar; its flyout's "Entire screen".
    click_at $((mx + 232)) $((my + mh - 35))
    flyout_open() {
        local id fx fy fw fh
        for id in $(x xdotool search --onlyvisible --pid "$app_pid" --name '^Lumora HD Viewer$' 2>/dev/null); do
            read -r fx fy fw fh <<<"$(geometry_of "$id")"
            [ -n "$fh" ] && [ "$fh" -lt 200 ] && return 0
        done
        return 1
    }
    wait_for 120 flyout_open || fail "run 13: the snapshot flyout did not open"
    click_at $((mx + 274)) $((my + mh - 104))
    wait_for 120 menu_open || fail "run 13: the snapshot was not asked about"
    # "Save as snapshot", the menu's first entry.
    x xdotool key Down Return
    wait_for 120 viewable_window 'Save As' || fail "run 13: the snapshot's name was not asked: $problem"
    made_by_qt "$window_id" || fail "run 13: the snapshot's \"Save As\" is not Qt's own dialog"
    click_at $((mx + mw - 11)) $((my - 11))
    expect_end "13 (snapshot)"
    [ -z "$(ls -A "$shots" 2>/dev/null)" ] || fail "run 13: the cancelled snapshot left $(ls -A "$shots")"
    echo "[${SECONDS}s] run 13: under gtk3 the close over a snapshot's \"Save As\" ended the program"
    program_theme=
}
if selected closes; then
    close_under_gtk3
fi

# Starts a snap set through its wizard, with the settings stored: the main toolbar's snap set
# button of the main window at $2 $3 (height $4), Next, then on the wizard's second page (its
# Back button shows) Start, at the same place. $1 names the run.
start_snap_set() {
    local run=$1 mx=$2 my=$3 mh=$4 wx wy ww wh
    click_at $((mx + 283)) $((my + mh - 35))
    wait_for 120 viewable_window Dialog || fail "run $run: the snap set wizard did not open: $problem"
    read -r wx wy ww wh <<<"$(geometry_of "$window_id")"
    pixel_at() { x import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p'; }
    # The Back button's place against the bare dialog left of the buttons, read at the same time
    # (a window mapped but not yet painted shows what lay below it, so a first reading is no
    # base): 0 when they differ, 1 when not, 2 when unread.
    back_differs() {
        local back bare
        back=$(pixel_at $((wx + 271)) $((wy + wh - 30)))
        bare=$(pixel_at $((wx + 20)) $((wy + wh - 30)))
        [ -n "$back" ] && [ -n "$bare" ] || return 2
        [ "$back" != "$bare" ]
    }
    first_page() {
        back_differs
        [ $? = 1 ]
    }
    wait_for 60 first_page || fail "run $run: the wizard did not show its first page"
    click_at $((wx + ww - 150)) $((wy + wh - 24))
    wait_for 60 back_differs || fail "run $run: the wizard did not turn to its second page"
    click_at $((wx + ww - 150)) $((wy + wh - 24))
}

# Run 14: a timer snap set with its flash: a press and drag on the live view while the flash is
# up draws (with the pen), and the title bar's close button clicked while the flash is up asks
# about the set; answered No, the program ends. The flash shows for 1.5 s of every 2 s page
# here, so that a busy machine still presses while it is up; each step is checked to have come
# while the flash was up, and made again under the next flash when it was not.
flash_run() {
    local run=14 main mx my mw mh flash= tries before after changed i px question
    local sets="$work/sets-flash"
    first_start_config
    printf '\n[snapshots]\nsnapshotFlashTime=1500\n\n[snapSetFile]\nimageFormat=text/pdf\npromptName=false\nsaveToDir=%s\n\n[snapSetSession]\nmanualMode=false\nsnapToSingleFile=true\ninterval=2\nintervalUnit=seconds\nuseCounter=true\nquantity=60\n' \
        "$sets" >>"$config"
    store_toolbars "820 420" true "820 620" false
    start_program
    check_toolbars "$run" "Annotation Tools|820 420"
    viewable_window "$main_title" && main=$window_id || fail "run $run: $problem"
    read -r mx my mw mh <<<"$(geometry_of "$main")"
    # The pen, the first button after the toolbar's handle.
    click_at 855 447
    # The stroke goes over the empty table right of the page.
    local sx=$((mx + 640)) sy=$((my + 140))
    # Five points along the stroke, every 30 pixels, read from one picture of the screen, so that
    # the flash cannot come up between them.
    pixels() {
        x import -window root -crop "121x1+$((sx + 10))+$sy" -depth 8 txt:- 2>/dev/null |
            sed -n 's/^\(0\|30\|60\|90\|120\),0: .*\(#[0-9A-F]\{6\}\).*/\2/p' | tr '\n' ' '
    }
    before=$(pixels)
    local screen_wide=" " id fx fy fw fh
    for id in $(x xdotool search --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
        read -r fx fy fw fh <<<"$(geometry_of "$id")"
        [ "$fx $fy $fw $fh" = "0 0 1920 1080" ] && screen_wide+="$id "
    done
    start_snap_set "$run" "$mx" "$my" "$mh"
    # The flash: the program's window over the whole screen that was not there before the set.
    flash_found() {
        local id fx fy fw fh
        for id in $(x xdotool search --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
            [[ " $screen_wide " == *" $id "* ]] && continue
            read -r fx fy fw fh <<<"$(geometry_of "$id")"
            if [ "$fx $fy $fw $fh" = "0 0 1920 1080" ]; then
                flash=$id
                return 0
            fi
        done
        return 1
    }
    wait_for 120 flash_found || fail "run $run: no flash showed"
    flash_up() { [ "$(map_state "$flash")" = IsViewable ]; }
    flash_down() { ! flash_up; }
    for tries in 1 2 3 4 5 6; do
        wait_for 60 flash_down || fail "run $run: the flash stays up"
        wait_for 60 flash_up || fail "run $run: the flash did not come back"
        pointer_to "$sx" "$sy" >/dev/null || fail "run $run: the pointer did not reach the view"
        x xdotool mousedown 1
        flash_up && pressed_under=true || pressed_under=false
        for i in 1 2 3 4 5; do
            pointer_to $((sx + i * 30)) "$sy" >/dev/null || fail "run $run: the pointer did not follow the drag"
        done
        x xdotool mouseup 1
        $pressed_under && break
    done
    $pressed_under || fail "run $run: no press came while the flash was up"
    # The view shows the stroke once the program has taken the drag and painted, which on a busy
    # machine can be after the flash went down. The screen is read in one piece, under the flash
    # or not: a point under it shows the flash's own colour (its style sheet's; opaque, as there is
    # no compositor), which is no stroke. Reading only between two flashes is no help: a busy
    # machine takes longer to read the screen than the flash stays down.
    local flash_colour='#BDC5D0'
    drawn() {
        local a b
        after=$(pixels)
        changed=0
        read -ra b <<<"$before"
        read -ra a <<<"$after"
        for i in 0 1 2 3 4; do
            [ "${a[$i]:-}" != "${b[$i]:-}" ] && [ "${a[$i]:-}" != "$flash_colour" ] && changed=$((changed + 1))
        done
        [ "$changed" -ge 4 ]
    }
    wait_for 60 drawn || fail "run $run: the drag under the flash drew nothing (before: $before, after: $after)"
    echo "[${SECONDS}s] run $run: the drag under the flash drew"
    for tries in 1 2 3 4 5 6; do
        wait_for 60 flash_down || fail "run $run: the flash stays up"
        wait_for 60 flash_up || fail "run $run: the flash did not come back"
        click_at $((mx + mw - 11)) $((my - 11))
        flash_up && clicked_under=true || clicked_under=false
        wait_for 120 active_is_named 'Lumora HD Viewer' || fail "run $run: the close did not ask about the set"
        question=$(x xdotool getactivewindow 2>/dev/null) || fail "run $run: the question went away"
        read -r qx qy qw qh <<<"$(geometry_of "$question")"
        if $clicked_under; then
            x xdotool key --clearmodifiers alt+n
            break
        fi
        # Not under the flash: Cancel, and the click again under the next one.
        x xdotool key Escape
        wait_for 60 active_is "$main" || activate_main
    done
    $clicked_under || fail "run $run: no click on the close button came while the flash was up"
    expect_end "$run"
    [ -z "$(ls -A "$sets" 2>/dev/null)" ] || fail "run $run: the dropped set left $(ls -A "$sets")"
    echo "[${SECONDS}s] run $run: the close button clicked under the flash asked about the set"
}
if selected flash; then
    flash_run
fi

# Whether the list of partial snap sets is empty: QSettings removes the key or writes an empty
# list as @Invalid().
no_partial_listed() {
    local listed
    listed=$(stored_value snapSetFile partialFiles)
    [ -z "$listed" ] || [ "$listed" = '@Invalid()' ]
}

# Fails unless the set's folder $2 holds no file at all, hidden or not, and no partial set is
# listed; $1 names the run, $3 when it is looked at.
no_set_left() {
    local run=$1 files
    files=$(ls -A "$2" 2>/dev/null)
    [ -z "$files" ] || fail "run $run: $3 the folder of a set without pages holds \"$files\""
    no_partial_listed || fail "run $run: $3 the settings list the partial set $(stored_value snapSetFile partialFiles)"
}

# Runs 15 to 20: a termination signal (what a shutdown or a logout sends) ends the program within
# 15 s with status 0 and asks nothing, keeping the running snap set (named by the program at once,
# or, when it was to be named at its end, put where the user sees it by the next start) or the
# running recording, and the window's place. In runs 15 to 17 the signal comes while the close's
# question is open; in runs 18 to 20 it comes alone, no close under way, over a running timer set,
# a running recording and a manual set whose "Save As" at its end is open. Runs 21 and 23: a
# manual set into one PDF ended by the signal before its first page, alone and over the close's
# question, leaves no file, not even after the next start, and no name in the list of partial sets.
# $1 the run; $2 what runs: set-named (a timer set the program names), set-to-name (a timer set
# named at its end), recording, manual-set (two pages, then Done) or empty-manual-set (a manual
# set without a page); $3 over-question when the close button is clicked first, unasked when not.
signal_run() {
    local run=$1 kind=$2 when=$3 main mx my mw mh files prompt=false manual=false
    local sets="$work/sets-signal-$run" videos="$work/videos-signal-$run"
    selected signals || selected "$run" || return 0
    case "$kind" in
        set-to-name) prompt=true ;;
        manual-set | empty-manual-set) prompt=true manual=true ;;
    esac
    first_start_config
    printf '\n[snapSetFile]\nimageFormat=text/pdf\npromptName=%s\nsaveToDir=%s\n\n[snapSetSession]\nmanualMode=%s\nsnapToSingleFile=true\ninterval=1\nintervalUnit=seconds\nuseCounter=true\nquantity=60\n\n[recording]\npromptName=false\nshowFlyout=false\nsaveToDir=%s\n' \
        "$prompt" "$sets" "$manual" "$videos" >>"$config"
    start_program
    viewable_window "$main_title" && main=$window_id || fail "run $run: $problem"
    read -r mx my mw mh <<<"$(geometry_of "$main")"
    case "$kind" in
        recording)
            click_at $((mx + 179)) $((my + mh - 37))
            # Past the countdown, and a few seconds into the file.
            recording_grows() {
                local size
                size=$(stat -c %s "$videos"/*.mp4 2>/dev/null) || return 1
                [ "${size:-0}" -gt 100000 ]
            }
            wait_for 120 recording_grows || fail "run $run: the recording did not start"
            ;;
        manual-set)
            manual_set_up_to_its_name "$run" "$mx" "$my" "$mh" "$sets"
            ;;
        empty-manual-set)
            manual_set_up_to_its_name "$run" "$mx" "$my" "$mh" "$sets" 0
            # The set has begun once its hidden file is there.
            set_begun() { compgen -G "$sets/.*.partial" >/dev/null; }
            wait_for 120 set_begun || fail "run $run: the manual set made no file to write its pages into"
            ;;
        *)
            start_snap_set "$run" "$mx" "$my" "$mh"
            wait_for 120 pages_at_least "$sets" 2 ||
                fail "run $run: the set's file holds $(pages_written "$sets") pages, not 2"
            ;;
    esac
    if [ "$when" = over-question ]; then
        click_at $((mx + mw - 11)) $((my - 11))
        wait_for 120 active_is_named 'Lumora HD Viewer' || fail "run $run: the close did not ask its question"
    fi
    kill -TERM "$app_pid"
    expect_end "$run (termination signal)" 15
    [ -n "$(stored_value mainWindow geometry)" ] || fail "run $run: the window's place was not kept"
    if [ "$kind" = recording ]; then
        files=$(ls -A "$videos")
        [ "$(echo "$files" | wc -l)" = 1 ] || fail "run $run: the recording folder holds \"$files\""
        if command -v ffprobe >/dev/null 2>&1; then
            ffprobe -v error -select_streams v -show_entries stream=codec_type -of csv=p=0 "$videos/$files" >"$work/probe" 2>&1 ||
                fail "run $run: the recording does not play: $(cat "$work/probe")"
            grep -q video "$work/probe" || fail "run $run: the recording has no picture"
        fi
        echo "[${SECONDS}s] run $run: a termination signal ($when) kept the recording"
        return
    fi
    if [ "$kind" = empty-manual-set ]; then
        no_set_left "$run" "$sets" "after the signal"
        start_program
        close_program
        no_set_left "$run" "$sets" "after the next start"
        echo "[${SECONDS}s] run $run: a termination signal ($when) left no file of a set without pages"
        return
    fi
    if [ "$prompt" = true ]; then
        # The next start puts the kept set where the user sees it.
        start_program
        close_program
    fi
    files=$(ls "$sets")
    [ "$(echo "$files" | wc -l)" = 1 ] && [ -n "$files" ] || fail "run $run: the set's folder shows \"$files\""
    if command -v pdfinfo >/dev/null 2>&1; then
        local pages
        pages=$(pdfinfo "$sets/$files" 2>/dev/null | sed -n 's/^Pages: *//p')
        [ "${pages:-0}" -ge 2 ] || fail "run $run: $files holds ${pages:-no} pages"
    fi
    echo "[${SECONDS}s] run $run: a termination signal ($when) kept the $kind snap set as $files"
}
signal_run 15 set-named over-question
signal_run 16 set-to-name over-question
signal_run 17 recording over-question
signal_run 18 set-named unasked
signal_run 19 recording unasked
signal_run 20 manual-set unasked
signal_run 21 empty-manual-set unasked
signal_run 23 empty-manual-set over-question

# Run 24: a termination signal while the user drags the live view's picture out (pressed with the
# middle button and moved past the drag distance, the button still down) ends the program within
# a few seconds with status 0: the program ends the drag's own event loop, which no dialog's end
# reaches, rather than waiting for it until it gives up after 5 s.
drag_signal_run() {
    local run=24 main mx my mw mh px py before start elapsed
    local dragout="$XDG_CACHE_HOME/CorvantaUSA/Lumora HD Viewer/drag-out"
    selected signals || selected "$run" || return 0
    first_start_config
    rm -rf "$dragout"
    start_program
    viewable_window "$main_title" && main=$window_id || fail "run $run: $problem"
    read -r mx my mw mh <<<"$(geometry_of "$main")"
    activate_main
    before=" $(x xdotool search --all --onlyvisible --pid "$app_pid" --name '' 2>/dev/null | tr '\n' ' ') "
    px=$((mx + mw / 2)) py=$((my + mh / 3))
    pointer_to "$px" "$py" >/dev/null || fail "run $run: the pointer did not reach the live view"
    x xdotool mousedown 2
    pointer_to $((px + 30)) $((py + 30)) >/dev/null || fail "run $run: the pointer did not follow the drag"
    # The drag starts once its picture is in the drag-out folder; then the picture's thumbnail
    # follows the pointer in a window of the program's own.
    picture_written() { compgen -G "$dragout/*" >/dev/null; }
    wait_for 120 picture_written || fail "run $run: the drag wrote no picture into $dragout"
    drag_shown() {
        local id
        pointer_to $((px + 40)) $((py + 40)) >/dev/null || return 1
        for id in $(x xdotool search --all --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
            [[ "$before" == *" $id "* ]] || return 0
        done
        return 1
    }
    wait_for 120 drag_shown || fail "run $run: no drag showed its picture under the pointer"
    start=$(date +%s%N)
    kill -TERM "$app_pid"
    expect_end "$run (termination signal during a drag)" 15
    elapsed=$((($(date +%s%N) - start) / 1000000))
    x xdotool mouseup 2
    [ "$elapsed" -lt 5000 ] || fail "run $run: the program took $elapsed ms to end, waiting for the drag"
    [ -n "$(stored_value mainWindow geometry)" ] || fail "run $run: the window's place was not kept"
    echo "[${SECONDS}s] run $run: a termination signal during a drag ended the program in $elapsed ms"
}
drag_signal_run

# Run 25: a termination signal in the first moments of a start, as a shutdown or a logout in the
# first second after a login sends it, ends the program within 15 s with status 0. It is sent the
# moment the program catches it, with the names of 2,000 partial sets that are gone for the
# start's recovery to forget; three times at once, and three times while the program is stopped
# there, as a busy machine may leave it.
catches_term() {
    local key mask
    # Not the shell's child before it runs the program: that one has the script's own traps.
    [[ /proc/$app_pid/exe -ef $program ]] || return 1
    while read -r key mask; do
        if [ "$key" = SigCgt: ]; then
            (((16#$mask >> 14) & 1))
            return
        fi
    done 2>/dev/null <"/proc/$app_pid/status"
    return 1
}
early_signal_run() {
    local run=25 try deadline early=0
    selected signals || selected "$run" || return 0
    for try in 1 2 3 4 5 6; do
        first_start_config
        {
            printf '\n[snapSetFile]\npartialFiles='
            for i in $(seq 2000); do
                printf '%s/gone/.Lesson-%d.pdf.Ab12Cd.partial, ' "$work" "$i"
            done
            printf '%s/gone/.Lesson-0.pdf.Ab12Cd.partial\n' "$work"
        } >>"$config"
        : >"$work/program.log"
        env LUMORA_VIRTUAL_DEVICES=1 QT_QPA_PLATFORM=xcb "$program" >>"$work/program.log" 2>&1 &
        app_pid=$!
        # Polled without a pause: the signal goes the moment the program can take it.
        deadline=$((SECONDS + 120))
        until catches_term; do
            kill -0 "$app_pid" 2>/dev/null || fail "run $run, try $try: the program ended before it caught SIGTERM"
            [ "$SECONDS" -lt "$deadline" ] || fail "run $run, try $try: the program did not catch SIGTERM"
        done
        if [ "$try" -gt 3 ]; then
            kill -STOP "$app_pid"
            kill -TERM "$app_pid"
            kill -CONT "$app_pid"
        else
            kill -TERM "$app_pid"
        fi
        expect_end "$run, try $try (termination signal at the start)" 15
        grep -q 'came before the window showed' "$work/program.log" && early=$((early + 1))
    done
    echo "[${SECONDS}s] run $run: six termination signals at the start each ended it, $early of them before the window showed"
}
early_signal_run

# Run 26: the debug console (the side bar's Help menu opened with Control and Alt held) shown
# beside the main window does not keep the program running: closed by the window manager, or by
# a termination signal, the program ends with status 0.
console_run() {
    local run=26 ending main mx my mw mh
    selected signals || selected "$run" || return 0
    for ending in close signal; do
        first_start_config
        start_program
        viewable_window "$main_title" && main=$window_id || fail "run $run: $problem"
        read -r mx my mw mh <<<"$(geometry_of "$main")"
        activate_main
        # The console's entry shows only while both keys are held as the menu opens; it is the
        # menu's last, where Up lands first.
        x xdotool keydown ctrl alt
        click_at $((mx + mw - 29)) $((my + 20))
        x xdotool keyup ctrl alt
        wait_for 60 menu_open || fail "run $run: the side bar's Help menu did not open"
        x xdotool key Up Return
        wait_for 60 viewable_window Dialog || fail "run $run: the debug console did not show: $problem"
        if [ "$ending" = close ]; then
            activate_main
            x xdotool key --clearmodifiers alt+F4
            expect_end "$run (closed with the console shown)" 60
        else
            kill -TERM "$app_pid"
            expect_end "$run (termination signal with the console shown)" 15
        fi
    done
    echo "[${SECONDS}s] run $run: with the debug console shown the program ended by its window's close and by a signal"
}
console_run

# Run 22: the list of partial snap sets names a symbolic link, under a partial set's name, to the
# user's own PDF beside it (one the program wrote, with the user's bytes after its end). The start
# leaves that PDF byte for byte as it was and the link as it is, makes no set of them, says so in
# one warning and forgets the name.
linked_partial_run() {
    local run=22 sets="$work/sets-linked" made="$work/sets-for-link" pdf= file link sum count files
    local main mx my mw mh
    selected recovery || selected "$run" || return 0
    for file in "$work"/sets-*/*.pdf; do
        [ -f "$file" ] && pdf=$file && break
    done
    if [ -z "$pdf" ]; then
        # No earlier run left a set: a timer set of two pages, which ends by itself, makes one.
        first_start_config
        printf '\n[snapSetFile]\nimageFormat=text/pdf\npromptName=false\nsaveToDir=%s\n\n[snapSetSession]\nmanualMode=false\nsnapToSingleFile=true\ninterval=1\nintervalUnit=seconds\nuseCounter=true\nquantity=2\n' \
            "$made" >>"$config"
        start_program
        viewable_window "$main_title" && main=$window_id || fail "run $run: $problem"
        read -r mx my mw mh <<<"$(geometry_of "$main")"
        start_snap_set "$run" "$mx" "$my" "$mh"
        set_made() {
            compgen -G "$made/.*.partial" >/dev/null && return 1
            for file in "$made"/*.pdf; do
                [ -f "$file" ] && pdf=$file && return 0
            done
            return 1
        }
        wait_for 120 set_made || fail "run $run: the timer set of two pages made no PDF"
        close_program
    fi
    mkdir -p "$sets"
    cp "$pdf" "$sets/Notes.pdf" || fail "run $run: could not copy $pdf"
    printf 'user bytes after the end\n' >>"$sets/Notes.pdf"
    sum=$(sha256sum "$sets/Notes.pdf")
    link="$sets/.Lesson.pdf.Ab12Cd.partial"
    ln -s "$sets/Notes.pdf" "$link" || fail "run $run: could not make the link $link"
    first_start_config
    # A list of one name, as QSettings writes it.
    printf '\n[snapSetFile]\nimageFormat=text/pdf\nsaveToDir=%s\npartialFiles=%s\n' \
        "$sets" "$link" >>"$config"
    start_program
    close_program
    [ "$(sha256sum "$sets/Notes.pdf")" = "$sum" ] || fail "run $run: the start changed the user's PDF the link leads to"
    [ -L "$link" ] && [ "$(readlink "$link")" = "$sets/Notes.pdf" ] ||
        fail "run $run: the link is not left as it was: $(ls -l "$link" 2>&1)"
    files=$(LC_ALL=C ls -A "$sets")
    [ "$files" = $'.Lesson.pdf.Ab12Cd.partial\nNotes.pdf' ] ||
        fail "run $run: the set's folder holds \"${files//$'\n'/ }\" after the start"
    count=$(grep -c 'names no regular file' "$work/program.log")
    [ "$count" = 1 ] || fail "run $run: $count warnings about the linked partial name, not one"
    no_partial_listed || fail "run $run: the settings still list $(stored_value snapSetFile partialFiles)"
    echo "[${SECONDS}s] run $run: a listed partial name that links to the user's PDF was forgotten, the PDF and the link left as they were"
}
linked_partial_run

# Run 27: the list of partial snap sets names hard links, under partial sets' names, to the user's
# own files: a PDF and a TIFF the program wrote, each with the user's bytes after its end; the
# PDF's other name lies in another folder, the TIFF's is a hidden name of the user's beside the
# partial one. The start leaves every byte and every name as it was, makes no set of them, says
# so in one warning each and forgets both names.
hard_linked_partial_run() {
    local run=27 sets="$work/sets-hard-linked" elsewhere="$work/user-documents" made format file
    local main mx my mw mh pdf= tiff= before after count
    selected recovery || selected "$run" || return 0
    # Two timer sets of two pages, which end by themselves: a PDF and a TIFF of the program's.
    for format in text/pdf image/tiff; do
        made="$work/sets-for-hard-links-${format#*/}"
        first_start_config
        printf '\n[snapSetFile]\nimageFormat=%s\npromptName=false\nsaveToDir=%s\n\n[snapSetSession]\nmanualMode=false\nsnapToSingleFile=true\ninterval=1\nintervalUnit=seconds\nuseCounter=true\nquantity=2\n' \
            "$format" "$made" >>"$config"
        start_program
        viewable_window "$main_title" && main=$window_id || fail "run $run: $problem"
        read -r mx my mw mh <<<"$(geometry_of "$main")"
        start_snap_set "$run" "$mx" "$my" "$mh"
        hard_link_source_made() {
            compgen -G "$made/.*.partial" >/dev/null && return 1
            for file in "$made"/*.pdf "$made"/*.tif; do
                [ -f "$file" ] && return 0
            done
            return 1
        }
        wait_for 120 hard_link_source_made || fail "run $run: the timer set of two pages made no ${format#*/} file"
        close_program
        for file in "$made"/*.pdf "$made"/*.tif; do
            [ -f "$file" ] || continue
            case "$file" in
                *.pdf) pdf=$file ;;
                *.tif) tiff=$file ;;
            esac
        done
    done
    [ -n "$pdf" ] && [ -n "$tiff" ] || fail "run $run: the sets made no PDF and TIFF to link to"
    mkdir -p "$sets" "$elsewhere"
    cp "$pdf" "$elsewhere/Notes.pdf" && cp "$tiff" "$sets/.scan.tif" || fail "run $run: could not copy the sets"
    printf 'user bytes after the end\n' >>"$elsewhere/Notes.pdf"
    printf 'user bytes after the end\n' >>"$sets/.scan.tif"
    ln "$elsewhere/Notes.pdf" "$sets/.Lesson.pdf.Ab12Cd.partial" &&
        ln "$sets/.scan.tif" "$sets/.Scan.tif.Ef34Gh.partial" || fail "run $run: could not make the hard links"
    # Every name with its inode, link count and content, in both folders.
    listing() {
        local name
        for name in "$sets"/.[!.]* "$sets"/* "$elsewhere"/.[!.]* "$elsewhere"/*; do
            [ -e "$name" ] || continue
            printf '%s %s %s\n' "$name" "$(stat -c '%i %h' "$name")" "$(sha256sum <"$name")"
        done
    }
    before=$(listing)
    first_start_config
    # A list of two names, as QSettings writes it.
    printf '\n[snapSetFile]\nimageFormat=text/pdf\nsaveToDir=%s\npartialFiles=%s, %s\n' \
        "$sets" "$sets/.Lesson.pdf.Ab12Cd.partial" "$sets/.Scan.tif.Ef34Gh.partial" >>"$config"
    start_program
    close_program
    after=$(listing)
    [ "$after" = "$before" ] || fail "run $run: the start changed the user's files or their names:
before:
$before
after:
$after"
    for file in .Lesson.pdf.Ab12Cd.partial .Scan.tif.Ef34Gh.partial; do
        count=$(grep -c -F "$sets/$file" "$work/program.log")
        [ "$count" = 1 ] || fail "run $run: $count warnings name $file, not one"
    done
    no_partial_listed || fail "run $run: the settings still list $(stored_value snapSetFile partialFiles)"
    echo "[${SECONDS}s] run $run: listed partial names hard-linked to the user's PDF and TIFF were forgotten, every name and byte left as it was"
}
hard_linked_partial_run

if [ -s "$work/search-misses" ]; then
    cat "$work/search-misses"
fi
echo "[${SECONDS}s] PASS"
