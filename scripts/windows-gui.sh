# Sourced by scripts/test-windows: the window and the installer tried under Wine as a person
# would, on the windows platform in a virtual X server (Xvfb), driven by xdotool. Wine's own
# dialogs speak French (a French locale made for Wine alone, LOCPATH).
#   start_display        Xvfb on a free display; DISPLAY and XVFB_PID set
#   window_smoke_test    korvane.exe from the deploy folder: two real files, merge, save, close
#   installer_test       silent install, both programs run from it, silent uninstall

# Seconds given to each step of the window to show its effect.
STEP_TIMEOUT=60

start_display() {
    local fd_file="$WIN_DIR/xvfb-display"
    rm -f "$fd_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    local waited=0
    while [ ! -s "$fd_file" ]; do
        sleep 0.2
        waited=$((waited + 1))
        if [ "$waited" -gt 150 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
            echo "✕ Xvfb ne démarre pas"
            return 1
        fi
    done
    export DISPLAY=":$(head -n 1 "$fd_file")"
    prepare_french_locale
}

# fr_FR.UTF-8 compiled into build-windows/locale when the machine has no such locale; Wine
# takes its language from it.
FRENCH=(LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8)
prepare_french_locale() {
    if locale -a 2>/dev/null | grep -qix 'fr_FR.utf-\?8'; then
        return 0
    fi
    local dir="$WIN_DIR/locale"
    if [ ! -d "$dir/fr_FR.UTF-8" ]; then
        mkdir -p "$dir"
        localedef -i fr_FR -f UTF-8 "$dir/fr_FR.UTF-8" >/dev/null 2>&1 || true
    fi
    FRENCH+=(LOCPATH="$dir")
}

# Runs a Windows program as a person would start it: French, on the windows platform, with
# nothing but the system on Wine's search path.
run_as_user() {
    env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_QPA_FONTDIR "${FRENCH[@]}" \
        QT_QPA_PLATFORM=windows timeout "$WINE_TIMEOUT" "$WINE" "$@"
}

# Waits until the command succeeds (tried every half second) or STEP_TIMEOUT seconds pass.
wait_for() {
    local until=$((SECONDS + STEP_TIMEOUT))
    while ! "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.5
    done
}

# The visible top-level window whose title is exactly the one given: its X id.
window_named() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

has_window() {
    [ -n "$(window_named "$1")" ]
}

# The visible windows of Wine's programs, one X id a line (by class: the save dialog of Wine
# has no title the X server sees).
titled_windows() {
    xdotool search --onlyvisible --classname '.' 2>/dev/null | sort
}

# A titled window that was not in the list given (the ids before): the dialog just opened.
NEW_WINDOW=""
new_window_since() {
    NEW_WINDOW="$(comm -13 <(printf '%s\n' "$1") <(titled_windows) | head -n 1)"
    [ -n "$NEW_WINDOW" ]
}

# Keys typed into a window as a person would: the window given the keyboard focus, then the
# keys through the X server (Wine ignores events sent to a window directly).
keys_to() {
    local window="$1"
    shift
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    xdotool key --clearmodifiers "$@"
}

# The exit status of a program started in the background, once it has ended by itself within
# STEP_TIMEOUT; 124 when it had to be stopped.
wait_exit() {
    local pid="$1"
    if ! wait_for eval "! kill -0 $pid"; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        return 124
    fi
    wait "$pid"
}

shoot() {
    import -window root "$1" 2>/dev/null || true
}

# Closes a program's windows as Windows does when a person closes them: WM_CLOSE to each of
# its top-level windows (Wine's taskkill without /F), which needs no window manager.
close_program() {
    run_as_user taskkill /IM "$1" >/dev/null 2>&1 </dev/null
}

# Whether the window shows an area of the given colour at least min_area pixels large (a
# fresh picture each time).
shows_colour() {
    local shot="$1" colour="$2" min_area="$3"
    shoot "$shot"
    [ -n "$(centre_of_colour "$shot" "$colour" "$min_area")" ]
}

# The centre of the largest area of the given colour in the picture: a button of the window
# (the primary button is the only large area of the accent colour). Empty when none is at
# least min_area pixels large.
centre_of_colour() {
    local picture="$1" colour="$2" min_area="$3"
    convert "$picture" -fill black +opaque "$colour" -fill white -opaque "$colour" \
        -define connected-components:verbose=true -connected-components 4 null: 2>/dev/null |
        awk -v min="$min_area" '$NF == "srgb(255,255,255)" || $NF == "gray(255)" || $NF == "white" {
                split($2, g, /[x+]/); area = $4 + 0
                if (area >= min && area > best) { best = area; x = g[3] + int(g[1] / 2); y = g[4] + int(g[2] / 2) }
            }
            END { if (best) print x, y }'
}

# Clicks the window's primary button once its accent colour shows: it shows only while the
# button is enabled, and the button is at the foot of the column, which the wheel scrolls
# (the pointer on the column's left margin, where no inner list takes the wheel).
click_primary_button() {
    local shot="$1" window="$2" point=""
    local tries=$((STEP_TIMEOUT / 2))
    eval "$(xdotool getwindowgeometry --shell "$window")"
    while [ -z "$point" ]; do
        xdotool mousemove $((X + 12)) $((Y + HEIGHT / 2)) click --repeat 10 5
        sleep 1
        shoot "$shot"
        point="$(centre_of_colour "$shot" '#4f8cff' 400)"
        [ -n "$point" ] && break
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
    done
    # Further down, until the button is in the upper part of the window (or the column ends):
    # the lines the button writes under it are then in view too.
    local previous="" y
    tries=10
    while y="${point#* }"; [ "$y" -gt $((Y + HEIGHT / 2)) ] && [ "$point" != "$previous" ] && [ "$tries" -gt 0 ]; do
        previous="$point"
        tries=$((tries - 1))
        xdotool mousemove $((X + 12)) $((Y + HEIGHT / 2)) click --repeat 2 5
        sleep 1
        shoot "$shot"
        point="$(centre_of_colour "$shot" '#4f8cff' 400)"
        [ -n "$point" ] || point="$previous"
    done
    # shellcheck disable=SC2086 # x and y
    xdotool mousemove $point click 1
}

# korvane.exe from the deploy folder, with two real files of one profile on its command line:
# it shows both, "Fusionner" merges them into one bar, "Enregistrer le .nc1" asks where to save
# it (Wine's own save dialog, in French) and the save command writes it through the Windows
# backend; the window is closed (WM_CLOSE) and the program ends by itself. The bar must be the bytes
# that korvane-merge writes on Linux for the same files and parameters.
window_smoke_test() {
    local work="$WIN_DIR/fenetre"
    rm -rf "$work"
    mkdir -p "$work/linux" "$work/windows" "$work/images"
    local corpus="$ROOT/tests/data/corpus/szaldivar__dstv_matcher"
    local first="$corpus/ncfiles__pt36.nc1" second="$corpus/ncfiles__pc25.nc1"
    "$(linux_merge)" "$first" "$second" --out "$work/linux" >/dev/null
    local bar
    bar="$(basename "$(compgen -G "$work/linux/*.nc1" | head -n 1)")"

    run_as_user "$WIN_DIR/deploy/bin/korvane.exe" "$(windows_path "$first")" "$(windows_path "$second")" \
        >"$work/korvane.log" 2>&1 </dev/null &
    local pid=$! status=0
    if ! wait_for has_window Korvane; then
        echo "✕ La fenêtre de korvane.exe ne s'ouvre pas sous Wine"
        status=1
    fi
    local window
    window="$(window_named Korvane)"
    if [ "$status" = 0 ] && ! click_primary_button "$work/images/1-fichiers.png" "$window"; then
        echo "✕ Le bouton « Fusionner » ne s'active pas : les deux fichiers ne sont pas dans la liste"
        status=1
    fi
    if [ "$status" = 0 ] && ! wait_for shows_colour "$work/images/2-fusion.png" '#122a20' 2000; then
        # The merge's outcome shows in a green box under the buttons.
        echo "✕ La fusion ne montre pas son résultat"
        status=1
    fi
    if [ "$status" = 0 ]; then
        # Focus is on "Fusionner"; the next control is the save button.
        local before
        before="$(titled_windows)"
        keys_to "$window" Tab space
        if ! wait_for new_window_since "$before"; then
            echo "✕ Le dialogue d'enregistrement ne s'ouvre pas"
            shoot "$work/images/echec.png"
            status=1
        fi
    fi
    if [ "$status" = 0 ]; then
        local dialog="$NEW_WINDOW" attempt saved=""
        echo "Dialogue d'enregistrement : « $(xdotool getwindowname "$dialog") »"
        shoot "$work/images/3-enregistrer-sous.png"
        # The name typed over the proposed one; typed again while the dialog is still there
        # (keys that came before its name field took the focus are lost).
        for attempt in 1 2 3; do
            # The proposed name selected whole (Windows' name field takes no Ctrl+A).
            keys_to "$dialog" Home shift+End
            xdotool type --delay 20 "$(windows_path "$work/windows/$bar")"
            xdotool key Return
            if STEP_TIMEOUT=$((STEP_TIMEOUT / 3)) wait_for test -s "$work/windows/$bar"; then
                saved=1
                break
            fi
            xdotool getwindowname "$dialog" >/dev/null 2>&1 || break
        done
        if [ -z "$saved" ]; then
            echo "✕ La barre n'est pas enregistrée par la fenêtre ($work/windows/$bar)"
            shoot "$work/images/echec.png"
            status=1
        fi
        wait_for shows_colour "$work/images/4-enregistree.png" '#122a20' 2000 || true
    fi
    close_program korvane.exe || true
    local exit_status=0
    wait_exit "$pid" || exit_status=$?
    if [ "$exit_status" != 0 ]; then
        echo "✕ korvane.exe se termine avec le code $exit_status"
        tail -n 20 "$work/korvane.log"
        status=1
    fi
    if [ "$status" = 0 ] && ! diff -r "$work/linux" "$work/windows" >"$work/diff.txt"; then
        echo "✕ La barre enregistrée par la fenêtre sous Wine diffère de celle de Linux :"
        head -n 20 "$work/diff.txt"
        status=1
    fi
    [ "$status" = 0 ] && echo "Fenêtre sous Wine : deux fichiers ouverts, fusionnés, $bar enregistré, identique à Linux"
    return $status
}

# The installer under Wine: a silent install into a temporary folder, the Start-menu entry and
# the installed programs' entry made; korvane-merge.exe run from there (its bars compared with
# Linux's) and korvane.exe started from there and closed; then a silent uninstall, after which
# neither the folder, nor the entry, nor the registry key is left.
installer_test() {
    local work="$WIN_DIR/installation"
    rm -rf "$work"
    mkdir -p "$work/linux" "$work/windows"
    local dir="$work/Korvane-essai" # no space: Wine would quote the argument, and NSIS reads /D= unquoted
    local menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Korvane.lnk"
    local key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane'
    local status=0
    if ! run_as_user "$INSTALLER" /S "/D=$(windows_path "$dir")" >/dev/null 2>&1 </dev/null; then
        echo "✕ L'installation silencieuse échoue"
        return 1
    fi
    local f
    for f in bin/korvane.exe bin/korvane-merge.exe bin/Qt6Core.dll bin/qt.conf plugins/platforms/qwindows.dll \
        plugins/styles/qwindowsvistastyle.dll translations/qtbase_fr.qm desinstaller.exe; do
        [ -f "$dir/$f" ] || { echo "✕ Installation incomplète : $f manque"; status=1; }
    done
    [ -f "$menu" ] || { echo "✕ Pas d'entrée « Korvane » dans le menu Démarrer"; status=1; }
    run_as_user reg query "$key" >/dev/null 2>&1 </dev/null \
        || { echo "✕ Korvane n'est pas dans la liste des programmes installés"; status=1; }

    local corpus="$ROOT/tests/data/corpus/Baseflow__DSTV.Net"
    local files=("$corpus"/DSTV.Net.Test__Data__E1.nc "$corpus"/DSTV.Net.Test__Data__E2.nc)
    "$(linux_merge)" --auto --stock 12000 "${files[@]}" --out "$work/linux" >/dev/null
    run_as_user "$dir/bin/korvane-merge.exe" --auto --stock 12000 "$(windows_path "${files[0]}")" \
        "$(windows_path "${files[1]}")" --out "$(windows_path "$work/windows")" >/dev/null 2>&1 </dev/null \
        || { echo "✕ korvane-merge.exe installé échoue"; status=1; }
    if ! diff -r "$work/linux" "$work/windows" >/dev/null || [ -z "$(ls "$work/windows")" ]; then
        echo "✕ korvane-merge.exe installé n'écrit pas les barres de Linux"
        status=1
    fi

    run_as_user "$dir/bin/korvane.exe" >"$work/korvane.log" 2>&1 </dev/null &
    local pid=$!
    if wait_for has_window Korvane; then
        shoot "$work/korvane.png"
        close_program korvane.exe || true
        wait_exit "$pid" || { echo "✕ korvane.exe installé ne se ferme pas proprement"; status=1; }
    else
        echo "✕ korvane.exe installé n'ouvre pas sa fenêtre"
        kill "$pid" 2>/dev/null || true
        status=1
    fi

    # The uninstaller copies itself out of the folder and works from there: its end is seen
    # when the folder is gone.
    run_as_user "$dir/desinstaller.exe" /S >/dev/null 2>&1 </dev/null || true
    if ! wait_for test ! -e "$dir"; then
        echo "✕ La désinstallation silencieuse laisse le dossier :"
        find "$dir" | head -n 20
        status=1
    fi
    [ ! -e "$menu" ] || { echo "✕ L'entrée du menu Démarrer reste après la désinstallation"; status=1; }
    if run_as_user reg query "$key" >/dev/null 2>&1 </dev/null; then
        echo "✕ La clé de désinstallation reste dans le registre"
        status=1
    fi
    [ "$status" = 0 ] && echo "Installateur sous Wine : installé sans question, les deux programmes lancés depuis l'installation, désinstallé sans reste"
    return $status
}
