#!/usr/bin/env bash
# Prepares a Wine prefix for the window tests: Wine draws the windows'
# frames itself, as Windows does (Xvfb has no window manager to draw them),
# and the screen has the given dots per inch (96, or 192 for a screen
# scaled twice).
#   wine_prefix.sh PREFIX DPI
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null
wineserver -w
